#include "PageFacts.h"

#include "Text.h"

#include <gumbo.h>

#include <memory>

namespace {

constexpr std::string_view HTMLSpace = " \t\n\f\r";

std::string_view AttributeOf(const GumboElement &Element, const char *Name)
{
    const GumboAttribute *Attribute = gumbo_get_attribute(&Element.attributes, Name);
    return Attribute ? std::string_view(Attribute->value) : std::string_view();
}

// Whether the space-separated list of tokens Tokens (a rel) holds Token in any case.
bool HoldsToken(std::string_view Tokens, std::string_view Token)
{
    while (!Tokens.empty()) {
        const std::size_t Start = std::min(Tokens.find_first_not_of(HTMLSpace), Tokens.size());
        Tokens.remove_prefix(Start);
        const std::size_t End = std::min(Tokens.find_first_of(HTMLSpace), Tokens.size());
        if (End > 0 && EqualsIgnoringCase(Tokens.substr(0, End), Token))
            return true;
        Tokens.remove_prefix(End);
    }
    return false;
}

// The character set named by a Content-Type value such as "text/html; charset=utf-8", read
// the way a browser reads it from a meta element: the word charset in any case, an "=", then
// a quoted value (nothing when its quote is not closed) or one that ends at a space or ";".
std::string CharsetOfContentType(std::string_view Content)
{
    const std::string Lower = LowerCase(Content);
    for (std::size_t At = Lower.find("charset"); At != std::string::npos;
         At = Lower.find("charset", At + 1)) {
        std::size_t I = Lower.find_first_not_of(HTMLSpace, At + 7);
        if (I == std::string::npos || Content[I] != '=')
            continue;
        I = Lower.find_first_not_of(HTMLSpace, I + 1);
        if (I == std::string::npos)
            return {};
        if (Content[I] == '"' || Content[I] == '\'') {
            const std::size_t Close = Content.find(Content[I], I + 1);
            return Close == std::string_view::npos
                       ? std::string()
                       : std::string(Content.substr(I + 1, Close - I - 1));
        }
        const std::size_t End = std::min(Content.find_first_of(" \t\n\f\r;", I), Content.size());
        return std::string(Content.substr(I, End - I));
    }
    return {};
}

// The text of Element's text children with runs of white space made one blank and none at
// either end, as a browser gives a document's title.
std::string CollapsedText(const GumboElement &Element)
{
    std::string Text;
    for (unsigned I = 0; I < Element.children.length; ++I) {
        const auto *Child = static_cast<const GumboNode *>(Element.children.data[I]);
        if (Child->type == GUMBO_NODE_TEXT || Child->type == GUMBO_NODE_WHITESPACE)
            Text += Child->v.text.text;
    }
    std::string Collapsed;
    for (std::size_t At = Text.find_first_not_of(HTMLSpace); At != std::string::npos;) {
        const std::size_t End = std::min(Text.find_first_of(HTMLSpace, At), Text.size());
        if (!Collapsed.empty())
            Collapsed += ' ';
        Collapsed.append(Text, At, End - At);
        At = Text.find_first_not_of(HTMLSpace, End);
    }
    return Collapsed;
}

void SetOnce(std::string &Fact, std::string_view Value, bool &Seen)
{
    if (!Seen)
        Fact = Value;
    Seen = true;
}

class TFactReader
{
public:
    void Read(const GumboElement &Element)
    {
        switch (Element.tag) {
        case GUMBO_TAG_TITLE:
            if (!FSeenTitle)
                FFacts.Title = CollapsedText(Element);
            FSeenTitle = true;
            break;
        case GUMBO_TAG_META:
            ReadMeta(Element);
            break;
        case GUMBO_TAG_LINK:
            ReadLink(Element);
            break;
        case GUMBO_TAG_H1:
            ++FFacts.H1Count;
            break;
        default:
            break;
        }
    }

    TPageFacts Take() { return std::move(FFacts); }

private:
    void ReadMeta(const GumboElement &Element)
    {
        TMetaTag Tag{std::string(AttributeOf(Element, "name")),
                     std::string(AttributeOf(Element, "property")),
                     std::string(AttributeOf(Element, "http-equiv")),
                     std::string(AttributeOf(Element, "charset")),
                     std::string(AttributeOf(Element, "itemprop")),
                     std::string(AttributeOf(Element, "content"))};
        if (EqualsIgnoringCase(Tag.Name, "description"))
            SetOnce(FFacts.Description, Tag.Content, FSeenDescription);
        else if (EqualsIgnoringCase(Tag.Name, "keywords"))
            SetOnce(FFacts.Keywords, Tag.Content, FSeenKeywords);
        else if (EqualsIgnoringCase(Tag.Name, "robots"))
            SetOnce(FFacts.Robots, Tag.Content, FSeenRobots);
        if (EqualsIgnoringCase(Tag.Property, "og:title"))
            SetOnce(FFacts.OGTitle, Tag.Content, FSeenOGTitle);
        else if (EqualsIgnoringCase(Tag.Property, "og:description"))
            SetOnce(FFacts.OGDescription, Tag.Content, FSeenOGDescription);
        const std::string Charset = !Tag.Charset.empty() ? Tag.Charset
                                    : EqualsIgnoringCase(Tag.HTTPEquiv, "content-type")
                                        ? CharsetOfContentType(Tag.Content)
                                        : std::string();
        if (!Charset.empty())
            SetOnce(FFacts.Charset, Charset, FSeenCharset);
        FFacts.MetaTags.push_back(std::move(Tag));
    }

    void ReadLink(const GumboElement &Element)
    {
        const std::string_view Rel = AttributeOf(Element, "rel");
        if (HoldsToken(Rel, "canonical"))
            SetOnce(FFacts.Canonical, AttributeOf(Element, "href"), FSeenCanonical);
        if (HoldsToken(Rel, "alternate") && gumbo_get_attribute(&Element.attributes, "hreflang"))
            FFacts.HrefLang.emplace_back(AttributeOf(Element, "hreflang"),
                                         AttributeOf(Element, "href"));
    }

    TPageFacts FFacts;
    bool FSeenTitle = false;
    bool FSeenDescription = false;
    bool FSeenKeywords = false;
    bool FSeenRobots = false;
    bool FSeenOGTitle = false;
    bool FSeenOGDescription = false;
    bool FSeenCharset = false;
    bool FSeenCanonical = false;
};

struct TGumboOutputDeleter
{
    void operator()(GumboOutput *Output) const
    {
        gumbo_destroy_output(&kGumboDefaultOptions, Output);
    }
};

} // namespace

TPageFacts ReadPageFacts(std::string_view HTML)
{
    const std::unique_ptr<GumboOutput, TGumboOutputDeleter> Output(
        gumbo_parse_with_options(&kGumboDefaultOptions, HTML.data(), HTML.size()));
    TFactReader Reader;
    // Depth first in page order, with a stack of its own: a page may nest elements deeper than
    // a thread's stack would hold calls. Template contents and foreign elements are skipped:
    // neither is part of the page's own document.
    std::vector<const GumboNode *> Pending{Output->root};
    while (!Pending.empty()) {
        const GumboNode *Node = Pending.back();
        Pending.pop_back();
        if (Node->type != GUMBO_NODE_ELEMENT ||
            Node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
            continue;
        Reader.Read(Node->v.element);
        const GumboVector &Children = Node->v.element.children;
        for (unsigned I = Children.length; I > 0; --I)
            Pending.push_back(static_cast<const GumboNode *>(Children.data[I - 1]));
    }
    return Reader.Take();
}
