// TvxHTMLParser's algorithms written step by step as they read: the scanner one character at a
// time with buffers that grow by one character, the tag interpreter as a chain of name tests,
// attributes cut from upper-cased copies, and the filing of a link with every test run on an
// upper-cased copy and pieces cut off one by one. Slow on purpose; the tests, the fuzzer and the
// benchmark hold the parser against it.
#pragma once

#include "StringList.h"
#include "vxHTMLParser.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An event as the kind's letter ('x' text, 't' tag, 'c' comment) and its argument.
using TLiteralEvents = std::vector<std::pair<char, std::string>>;

// The parser read literally. Its title state carries from one Parse to the next, as the
// parser's does; everything else is reset by Parse.
class TLiteralParser
{
public:
    TParsed Parsed;
    TLiteralEvents Events;             // what OnFoundText, OnFoundTag and OnFoundComment get
    std::vector<std::string> Reported; // what OnFoundHyperlink gets

    void Parse(const TStringList &Lines);

private:
    void HandleText(const std::string &Text);
    void HandleTag(const std::string &Tag);

    bool FInTitle = false;
    std::string FTitleText;
    std::string FEndTag;
};

std::string LiteralGetAttribute(std::string_view Tag, std::string_view Name);
std::string LiteralAttributeValue(std::string_view AttributeText);
std::string LiteralTextBetween(std::string_view Text, char Character);
// Files Link into the lists of Parsed, or adds it to Reported for OnFoundHyperlink.
void LiteralFileLink(const std::string &Link, TParsed &Parsed, std::vector<std::string> &Reported);

// Holds TvxHTMLParser against the literal reading on Lines: twice with every event attached, so
// that a title left open carries into the second parse, then once with no handler, as the parser
// mostly runs; a second parser that never has a handler parses beside it. Every parse must give
// the literal result and events; OnParsing must come once for every character of the non-empty
// lines. GetAttribute, AttributeValue and TextBetween are held against their literal readings
// on every line, for names of the parser's own and for the first bytes of the last line as a
// name. Returns what differed first, or an empty text when nothing did.
std::string DifferenceFromLiteral(const TStringList &Lines);
