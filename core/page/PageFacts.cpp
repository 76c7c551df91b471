#include "PageFacts.h"

#include "Text.h"

#include <gumbo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <optional>
#include <tuple>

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

bool IsText(const GumboNode &Node)
{
    return Node.type == GUMBO_NODE_TEXT || Node.type == GUMBO_NODE_WHITESPACE ||
           Node.type == GUMBO_NODE_CDATA;
}

// Text with runs of white space made one blank and none at either end.
std::string Collapsed(std::string_view Text)
{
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

// The text of Element's text children, collapsed, as a browser gives a document's title.
std::string ChildText(const GumboElement &Element)
{
    std::string Text;
    for (unsigned I = 0; I < Element.children.length; ++I) {
        const auto *Child = static_cast<const GumboNode *>(Element.children.data[I]);
        if (IsText(*Child))
            Text += Child->v.text.text;
    }
    return Collapsed(Text);
}

// The text of everything inside Element, collapsed and cut after about Limit bytes (at a
// character's start), as a heading shows it.
std::string InnerText(const GumboElement &Element, std::size_t Limit)
{
    std::string Text;
    std::vector<const GumboNode *> Pending;
    const auto PushChildren = [&Pending](const GumboVector &Children) {
        for (unsigned I = Children.length; I > 0; --I)
            Pending.push_back(static_cast<const GumboNode *>(Children.data[I - 1]));
    };
    PushChildren(Element.children);
    while (!Pending.empty() && Text.size() <= 2 * Limit) {
        const GumboNode *Node = Pending.back();
        Pending.pop_back();
        if (IsText(*Node))
            Text += Node->v.text.text;
        else if (Node->type == GUMBO_NODE_ELEMENT)
            PushChildren(Node->v.element.children);
    }
    Text = Collapsed(Text);
    if (Text.size() > Limit) {
        std::size_t Cut = Limit;
        while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80)
            --Cut;
        Text.resize(Cut);
    }
    return Text;
}

// The value of a Link header split into its links, each with its rel and hreflang
// parameters: `<https://a.example/>; rel="canonical", </de>; rel=alternate; hreflang=de`.
struct TLinkValue
{
    std::string_view URL, Rel, HrefLang;
};

std::string_view WithoutBlanks(std::string_view Text)
{
    Text.remove_prefix(std::min(Text.find_first_not_of(" \t"), Text.size()));
    return Text.substr(0, Text.find_last_not_of(" \t") + 1);
}

std::vector<TLinkValue> LinksOf(std::string_view Value)
{
    std::vector<TLinkValue> Links;
    for (std::size_t At = Value.find('<'); At != std::string_view::npos; At = Value.find('<', At)) {
        const std::size_t Close = Value.find('>', At + 1);
        if (Close == std::string_view::npos)
            break;
        TLinkValue Link{Value.substr(At + 1, Close - At - 1), {}, {}};
        // Its parameters, each ";name", ";name=token" or ";name="quoted"", up to the "," that
        // ends it; a quoted value may hold either.
        At = Close + 1;
        for (;;) {
            At = std::min(Value.find_first_not_of(" \t", At), Value.size());
            if (At == Value.size() || Value[At] != ';')
                break;
            const std::size_t NameEnd = std::min(Value.find_first_of("=;,", At + 1), Value.size());
            const std::string_view Name = WithoutBlanks(Value.substr(At + 1, NameEnd - At - 1));
            At = NameEnd;
            std::string_view Parameter;
            if (At < Value.size() && Value[At] == '=') {
                At = std::min(Value.find_first_not_of(" \t", At + 1), Value.size());
                if (At < Value.size() && Value[At] == '"') {
                    const std::size_t Quote = std::min(Value.find('"', At + 1), Value.size());
                    Parameter = Value.substr(At + 1, Quote - At - 1);
                    At = std::min(Quote + 1, Value.size());
                } else {
                    const std::size_t End = std::min(Value.find_first_of(";,", At), Value.size());
                    Parameter = WithoutBlanks(Value.substr(At, End - At));
                    At = End;
                }
            }
            if (EqualsIgnoringCase(Name, "rel"))
                Link.Rel = Parameter;
            else if (EqualsIgnoringCase(Name, "hreflang"))
                Link.HrefLang = Parameter;
        }
        Links.push_back(Link);
    }
    return Links;
}

bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() &&
           EqualsIgnoringCase(Text.substr(0, Prefix.size()), Prefix);
}

// The @type values of one JSON-LD document: of its top-level items (the document, or each
// element of a top-level array) and of every item of an @graph among them.
void AddTypes(const nlohmann::json &Document, std::vector<std::string> &Types)
{
    const auto Add = [&Types](const std::string &Type) {
        if (std::find(Types.begin(), Types.end(), Type) == Types.end())
            Types.push_back(Type);
    };
    std::vector<const nlohmann::json *> Items{&Document};
    while (!Items.empty()) {
        const nlohmann::json &Item = *Items.back();
        Items.pop_back();
        if (Item.is_array()) {
            for (auto Element = Item.rbegin(); Element != Item.rend(); ++Element)
                Items.push_back(&*Element);
            continue;
        }
        if (!Item.is_object())
            continue;
        if (const auto Type = Item.find("@type"); Type != Item.end()) {
            if (Type->is_string())
                Add(Type->get<std::string>());
            else if (Type->is_array())
                for (const nlohmann::json &Each : *Type)
                    if (Each.is_string())
                        Add(Each.get<std::string>());
        }
        if (const auto Graph = Item.find("@graph"); Graph != Item.end())
            Items.push_back(&*Graph);
    }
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
    // InHead: whether Element lies inside the head element.
    void Read(const GumboElement &Element, bool InHead)
    {
        switch (Element.tag) {
        case GUMBO_TAG_TITLE:
            if (!FSeenTitle)
                FFacts.Title = ChildText(Element);
            FSeenTitle = true;
            break;
        case GUMBO_TAG_META:
            ReadMeta(Element);
            break;
        case GUMBO_TAG_LINK:
            if (InHead)
                ReadLink(AttributeOf(Element, "rel"), AttributeOf(Element, "href"),
                         gumbo_get_attribute(&Element.attributes, "hreflang")
                             ? std::optional(AttributeOf(Element, "hreflang"))
                             : std::nullopt);
            break;
        case GUMBO_TAG_H1:
            if (FFacts.H1Count++ == 0)
                FFacts.FirstH1 = InnerText(Element, HeadingTextLimit);
            ReadHeading(Element, 1);
            break;
        case GUMBO_TAG_H2:
            ReadHeading(Element, 2);
            break;
        case GUMBO_TAG_H3:
            ReadHeading(Element, 3);
            break;
        case GUMBO_TAG_SCRIPT:
            ReadScript(Element);
            break;
        default:
            break;
        }
    }

    void ReadLinkHeader(std::string_view Value)
    {
        for (const TLinkValue &Link : LinksOf(Value))
            ReadLink(Link.Rel, Link.URL,
                     Link.HrefLang.empty() ? std::nullopt : std::optional(Link.HrefLang));
    }

    TPageFacts Take()
    {
        for (auto &ByName : FOpenGraphByName) {
            const std::string &Property = ByName.first;
            const bool Given =
                std::any_of(FFacts.OpenGraph.begin(), FFacts.OpenGraph.end(), [&](const auto &Tag) {
                    return EqualsIgnoringCase(Tag.first, Property);
                });
            if (!Given)
                FFacts.OpenGraph.push_back(std::move(ByName));
        }
        for (const auto &[Property, Content] : FFacts.OpenGraph)
            for (auto [Name, Fact, Seen] :
                 {std::tuple{"og:title", &FFacts.OGTitle, &FSeenOGTitle},
                  {"og:description", &FFacts.OGDescription, &FSeenOGDescription},
                  {"og:image", &FFacts.OGImage, &FSeenOGImage}})
                if (EqualsIgnoringCase(Property, Name))
                    SetOnce(*Fact, Content, *Seen);
        return std::move(FFacts);
    }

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
        if (StartsWithIgnoringCase(Tag.Property, "og:"))
            FFacts.OpenGraph.emplace_back(Tag.Property, Tag.Content);
        else if (StartsWithIgnoringCase(Tag.Name, "og:"))
            FOpenGraphByName.emplace_back(Tag.Name, Tag.Content);
        if (StartsWithIgnoringCase(Tag.Name, "twitter:"))
            FFacts.TwitterCard.emplace_back(Tag.Name, Tag.Content);
        else if (StartsWithIgnoringCase(Tag.Property, "twitter:"))
            FFacts.TwitterCard.emplace_back(Tag.Property, Tag.Content);
        const std::string Charset = !Tag.Charset.empty() ? Tag.Charset
                                    : EqualsIgnoringCase(Tag.HTTPEquiv, "content-type")
                                        ? CharsetOfContentType(Tag.Content)
                                        : std::string();
        if (!Charset.empty())
            SetOnce(FFacts.Charset, Charset, FSeenCharset);
        FFacts.MetaTags.push_back(std::move(Tag));
    }

    void ReadLink(std::string_view Rel, std::string_view Href,
                  std::optional<std::string_view> HrefLang)
    {
        if (HoldsToken(Rel, "canonical"))
            SetOnce(FFacts.Canonical, Href, FSeenCanonical);
        if (HoldsToken(Rel, "alternate") && HrefLang)
            FFacts.HrefLang.emplace_back(*HrefLang, Href);
    }

    void ReadHeading(const GumboElement &Element, int Level)
    {
        if (FFacts.Headings.size() < HeadingLimit)
            FFacts.Headings.push_back({Level, InnerText(Element, HeadingTextLimit)});
    }

    void ReadScript(const GumboElement &Element)
    {
        std::string_view Type = AttributeOf(Element, "type");
        Type.remove_prefix(std::min(Type.find_first_not_of(HTMLSpace), Type.size()));
        Type = Type.substr(0, Type.find_last_not_of(HTMLSpace) + 1);
        if (!EqualsIgnoringCase(Type, "application/ld+json"))
            return;
        ++FJSONLDScripts;
        std::string Text;
        for (unsigned I = 0; I < Element.children.length; ++I) {
            const auto *Child = static_cast<const GumboNode *>(Element.children.data[I]);
            if (IsText(*Child))
                Text += Child->v.text.text;
        }
        const nlohmann::json Document = nlohmann::json::parse(Text, nullptr, false);
        if (Document.is_discarded())
            FFacts.StructuredDataErrors.push_back("JSON-LD script " +
                                                  std::to_string(FJSONLDScripts) +
                                                  " is not JSON and gives no type");
        else
            AddTypes(Document, FFacts.StructuredDataTypes);
    }

    TPageFacts FFacts;
    std::vector<std::pair<std::string, std::string>> FOpenGraphByName;
    std::size_t FJSONLDScripts = 0;
    bool FSeenTitle = false;
    bool FSeenDescription = false;
    bool FSeenKeywords = false;
    bool FSeenRobots = false;
    bool FSeenOGTitle = false;
    bool FSeenOGDescription = false;
    bool FSeenOGImage = false;
    bool FSeenCharset = false;
    bool FSeenCanonical = false;
};

// The memory of one parse: every block that gumbo takes, in a list, so that a budget holds for
// the bytes it keeps and the whole tree goes at once, also after a parse that ended early.
// gumbo does not check its allocations, so a block it cannot have must never come back as
// null: past the budget (or when malloc fails) the allocator jumps back out of the parse.
class TParseMemory
{
public:
    TParseMemory() = default;
    TParseMemory(const TParseMemory &) = delete;
    TParseMemory &operator=(const TParseMemory &) = delete;
    ~TParseMemory()
    {
        while (FBlocks) {
            TBlock *Next = FBlocks->Next;
            std::free(FBlocks);
            FBlocks = Next;
        }
    }

    GumboOptions Options()
    {
        GumboOptions Options = kGumboDefaultOptions;
        Options.allocator = Allocate;
        Options.deallocator = Deallocate;
        Options.userdata = this;
        // gumbo keeps every parse error with a copy of the stack of open elements, and the facts
        // read none: a page cut inside thousands of open elements would cost seconds and
        // hundreds of megabytes for them.
        Options.max_errors = 0;
        return Options;
    }

    std::jmp_buf OutOfBudget;

private:
    struct alignas(std::max_align_t) TBlock
    {
        TBlock *Previous;
        TBlock *Next;
        std::size_t Size;
    };

    // Only objects without destructors live here: the jump passes over this frame.
    static void *Allocate(void *Self, std::size_t Size)
    {
        auto &Memory = *static_cast<TParseMemory *>(Self);
        const std::size_t Bytes = sizeof(TBlock) + Size;
        auto *Block = Bytes > PageFactsMemoryLimit - Memory.FBytes
                          ? nullptr
                          : static_cast<TBlock *>(std::malloc(Bytes));
        if (!Block)
            std::longjmp(Memory.OutOfBudget, 1);
        *Block = {nullptr, Memory.FBlocks, Bytes};
        if (Memory.FBlocks)
            Memory.FBlocks->Previous = Block;
        Memory.FBlocks = Block;
        Memory.FBytes += Bytes;
        return Block + 1;
    }

    static void Deallocate(void *Self, void *Pointer)
    {
        if (!Pointer)
            return;
        auto &Memory = *static_cast<TParseMemory *>(Self);
        TBlock *Block = static_cast<TBlock *>(Pointer) - 1;
        (Block->Previous ? Block->Previous->Next : Memory.FBlocks) = Block->Next;
        if (Block->Next)
            Block->Next->Previous = Block->Previous;
        Memory.FBytes -= Block->Size;
        std::free(Block);
    }

    TBlock *FBlocks = nullptr;
    std::size_t FBytes = 0;
};

// The tree of HTML, or null when the parse ran out of Memory's budget. gumbo is C and keeps
// nothing outside the blocks it allocated, and no object with a destructor lives between this
// frame and the allocator's: the jump back here leaves nothing but blocks that Memory frees.
GumboOutput *Parse(TParseMemory &Memory, const GumboOptions &Options, std::string_view HTML)
{
    if (setjmp(Memory.OutOfBudget) != 0)
        return nullptr;
    return gumbo_parse_with_options(&Options, HTML.data(), HTML.size());
}

} // namespace

TPageFacts ReadPageFacts(std::string_view HTML, THeaderFields Headers)
{
    TParseMemory Memory;
    const GumboOptions Options = Memory.Options();
    const GumboOutput *Output = Parse(Memory, Options, HTML);
    if (!Output)
        throw TPageFactsError("the page is too deeply nested to read");
    TFactReader Reader;
    for (const auto &[Name, Value] : Headers)
        if (Name == "link")
            Reader.ReadLinkHeader(Value);
    // Depth first in page order, with a stack of its own: a page may nest elements deeper than
    // a thread's stack would hold calls. Template contents and foreign elements are skipped:
    // neither is part of the page's own document.
    std::vector<std::pair<const GumboNode *, bool>> Pending{{Output->root, false}};
    while (!Pending.empty()) {
        const auto [Node, InHead] = Pending.back();
        Pending.pop_back();
        if (Node->type != GUMBO_NODE_ELEMENT ||
            Node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
            continue;
        Reader.Read(Node->v.element, InHead);
        const bool ChildrenInHead = InHead || Node->v.element.tag == GUMBO_TAG_HEAD;
        const GumboVector &Children = Node->v.element.children;
        for (unsigned I = Children.length; I > 0; --I)
            Pending.emplace_back(static_cast<const GumboNode *>(Children.data[I - 1]),
                                 ChildrenInHead);
    }
    return Reader.Take();
}
