// vxHTMLParser: a reusable HTML scanner. It reads HTML held as lines, reports runs of text,
// tags and comments through events, and fills a parse result with the page title, the meta
// keyword and description, the picture and frame sources and every link, each link also
// filed by its scheme and by the type of file it names.
//
// Use: fill HTML (one entry per line), call Parse(), read Parsed. Parse resets Parsed first;
// only the title state (inside a TITLE element, the title gathered so far) carries over from
// one Parse to the next, so that a title left open is continued by the next document.
//
// The scanner knows no HTML grammar. Text is split at "<" and ">" only; line breaks add
// nothing, so text and tags run on from one line into the next; a "<" inside a tag starts
// the tag afresh; a tag still open after the last line is dropped. Attributes are read by
// plain text search. Positions count from 1, comparisons are exact, and case changes touch
// only A-Z and a-z. Malformed markup raises nothing and costs time linear in its size.
//
// Events run synchronously inside Parse, each given the parser first; an event without a
// handler is skipped. A handler that changes HTML changes the lines not yet scanned.
#pragma once

#include "StringList.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class TvxHTMLParser;

using TOnFoundComment = std::function<void(TvxHTMLParser &Sender, const std::string &Comment)>;
using TOnFoundHyperlink = std::function<void(TvxHTMLParser &Sender, const std::string &Hyperlink)>;
using TOnFoundTag = std::function<void(TvxHTMLParser &Sender, const std::string &Tag)>;
using TOnFoundText = std::function<void(TvxHTMLParser &Sender, const std::string &Text)>;
// Lines is the 1-based number of the line being scanned, Total the number of lines of HTML.
using TOnParsing = std::function<void(TvxHTMLParser &Sender, int Lines, int Total)>;

// Links of one file type: Remote takes those that contain "HTTP://" in any case, Local the
// others.
struct TLocalRemote
{
    TStringList Local;
    TStringList Remote;

    friend bool operator==(const TLocalRemote &, const TLocalRemote &) = default;
};

// The result of a Parse. Every list keeps document order, duplicates included.
struct TParsed
{
    TStringList Hyperlinks; // the link of every A tag
    TStringList Images;     // the source of every IMG tag
    TStringList EMails;     // the addresses of mail links, without "mailto:"
    TStringList HTTPlinks;
    TStringList FTPlinks;
    TStringList Locallinks; // links without a scheme
    TStringList FramePages; // the source of every FRAME tag
    TLocalRemote HTML;      // by the extension of the file a link names
    TLocalRemote Image;
    TLocalRemote Media;
    TLocalRemote Java;
    TLocalRemote ActiveX;
    TLocalRemote ASP;
    TLocalRemote PHP;
    TLocalRemote PERL;
    std::string Title;
    std::string Keyword;     // content of the meta tag named "keyword" in any case
    std::string Description; // content of the meta tag named "description" in any case

    friend bool operator==(const TParsed &, const TParsed &) = default;
};

class TvxHTMLParser
{
public:
    TStringList HTML; // the input, one entry per line
    TParsed Parsed;

    TOnFoundComment OnFoundComment;     // the text of a comment "<!-- text -->"
    TOnFoundHyperlink OnFoundHyperlink; // a link whose scheme has no list of its own
    TOnFoundTag OnFoundTag;             // every tag without "!--" that is not taken into the title
    TOnFoundText OnFoundText;           // every run of text between tags outside the title
    TOnParsing OnParsing;               // before each character is scanned

    void Parse();

    // The names of the tags that Parse reads, upper-cased; any other tag is only reported. The
    // scanner's filter of tag names and the cases of the tag interpreter are made from this list.
    static constexpr auto ReadTagNames =
        std::to_array<std::string_view>({"A", "IMG", "FRAME", "META", "!--", "TITLE", "/TITLE"});

    // The three steps that read an attribute.

    // The text of the attribute Name in Tag, name included: from the first occurrence of
    // Name (in any case, anywhere in Tag) up to and including the first blank outside
    // double quotes, the first ">" or the last character. Empty when Name does not occur.
    static std::string GetAttribute(std::string_view Tag, std::string_view Name);
    // What follows the first "=" of AttributeText, taken between double quotes when it has
    // one, else between single quotes (see TextBetween).
    static std::string AttributeValue(std::string_view AttributeText);
    // The characters after the first Character up to the next one (or the end); the whole
    // Text when Character does not occur.
    static std::string TextBetween(std::string_view Text, char Character);

private:
    class TScanner;

    void Reset();
    void HandleText(const std::string &Text);
    // Tag is followed by the ">" that closed it or by the "\0" that ends a string: its first
    // two bytes are read even when it is shorter.
    void HandleTag(std::string_view Tag);
    void FileLink(std::string_view Link);

    bool FInTitle = false;
    std::string FTitleText;
    std::string FEndTag; // the tag that closes the title while FInTitle holds
};
