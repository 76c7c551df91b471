// Throughput of TvxHTMLParser::Parse with no events attached, beside the floor any scanner
// pays (memchr for "<" over the same bytes) and a full HTML parser (gumbo), on real pages
// (the HTML files of the Python documentation), on generated pages of 200 KB and 20 MB, and
// on eight distinct generated pages of 200 KB in turn.
// Every benchmark counts the page bytes, line breaks included, so the MB/s compare directly.
// Also measured: the cost of an attached OnParsing beside a bare indirect call per character,
// the heap a parse of the 20 MB page holds, and malformed input at two sizes, whose cost per
// byte must not grow with the size. Each page is parsed once and held against the parser's
// literal reading before it is measured: a parser that reads a page wrongly is not measured.
// On a shared machine the processors of one host need not be alike. The parser runs about 4.4
// instructions for each byte of a generated page and memchr under one (valgrind
// --tool=callgrind), so the parser depends far more on the width of its core: where the core's
// other thread is busy with other work of the host, the parser loses up to two fifths of its
// speed and memchr almost nothing. Pin a run to one processor (taskset -c 0 bench_parser), so
// that every figure of the run comes from the same one, and compare runs on several.
#include "vxHTMLParser.h"
#include "vxHTMLParserLiteral.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

const char *const DocsFolder = "/usr/share/doc/python3.11/html";

std::size_t HeapInUse()
{
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
}

// One page as bytes and as the parser's input lines.
struct TPage
{
    std::string Text;
    TvxHTMLParser Parser;
    std::size_t ListBytes = 0; // heap taken by the input lines

    explicit TPage(std::string PageText) : Text(std::move(PageText))
    {
        const std::size_t Before = HeapInUse();
        Parser.HTML.SetText(Text);
        ListBytes = HeapInUse() - Before;
        TLiteralParser Literal;
        Literal.Parse(Parser.HTML);
        Parser.Parse();
        if (!(Parser.Parsed == Literal.Parsed)) {
            std::fprintf(stderr, "The parser reads a page of %zu bytes otherwise than literally\n",
                         Text.size());
            std::abort();
        }
    }
};

using TPages = std::vector<std::unique_ptr<TPage>>;

std::string ReadFile(const std::filesystem::path &Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

// A page that mixes what real pages hold: a head with meta tags, a title, a script and
// comments; a body of headings, paragraphs on long lines with inline links of every kind,
// pictures, tables and lists on short indented lines.
std::string GeneratePage(std::size_t Size, unsigned Seed)
{
    static const char *const Words[] = {
        "search", "engine", "ranking", "the",  "of",       "keyword", "page",  "and",
        "meta",   "tags",   "results", "for",  "optimise", "content", "a",     "site",
        "link",   "web",    "to",      "is",   "with",     "title",   "users", "text",
        "&amp;",  "&nbsp;", "more",    "than", "one",      "browser", "query", "index"};
    static const char *const Links[] = {
        "http://www.example.com/products/item%d.html",
        "http://www.example.com/cgi-bin/search.cgi?q=item%d",
        "https://secure.example.org/account/login.php?id=%d",
        "pages/chapter%d.htm",
        "../images/photo%d.jpg",
        "mailto:sales%d@example.com",
        "ftp://ftp.example.net/pub/release-%d.tar.gz",
        "/shop/cart.asp?item=%d",
        "downloads/player%d.cab",
        "media/clip%d.mpeg",
        "scripts/menu%d.js",
        "#section%d",
        "http://news.example.com/%d/",
        "javascript:openWindow(%d)",
    };
    std::mt19937 Random(Seed);
    const auto Pick = [&Random](std::size_t Count) {
        return std::uniform_int_distribution<std::size_t>(0, Count - 1)(Random);
    };
    const auto Sentence = [&](std::string &Out, int Count) {
        for (int I = 0; I < Count; ++I) {
            Out += Words[Pick(std::size(Words))];
            Out += ' ';
        }
    };
    const auto Link = [&](std::string &Out) {
        char Href[128];
        std::snprintf(Href, sizeof Href, Links[Pick(std::size(Links))], int(Pick(1000)));
        static const char *const Styles[][2] = {{"<a class=\"nav\" href=\"", "\" title=\"More\">"},
                                                {"<A HREF='", "' TARGET=_blank>"},
                                                {"<a href=", ">"}};
        const auto &Style = Styles[Pick(std::size(Styles))];
        Out += Style[0];
        Out += Href;
        Out += Style[1];
        Sentence(Out, 1 + int(Pick(4)));
        Out += "</a> ";
    };
    // Inline markup of a paragraph, each with some words inside.
    static const char *const Inline[][2] = {
        {"<b>", "</b> "},
        {"<i>", "</i> "},
        {"<em>", "</em> "},
        {"<code class=\"literal\">", "</code> "},
        {"<span style=\"color: #336699\">", "</span> "},
        {"<font face=\"Arial\" size=\"2\">", "</font> "},
    };

    std::string Page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                       "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                       "  <meta name=\"description\" CONTENT=\"Generated page for the parser\">\n"
                       "  <META NAME=\"KEYWORD\" CONTENT=\"search, ranking, meta tags\">\n"
                       "  <title>Search ranking and meta tags</title>\n"
                       "  <link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
                       "  <script type=\"text/javascript\">var depth = 3; if (depth > 2) "
                       "go();</script>\n"
                       "</head>\n<body bgcolor=\"#ffffff\" onload=\"init()\">\n";
    for (int Section = 0; Page.size() < Size; ++Section) {
        Page += "<!-- section " + std::to_string(Section) + " -->\n<div class=\"section\">\n";
        Page += "<h2 id=\"s" + std::to_string(Section) + "\">";
        Sentence(Page, 4);
        Page += "</h2>\n";
        for (int Paragraph = int(Pick(4)); Paragraph >= 0; --Paragraph) {
            // One long line per paragraph.
            Page += "<p class=\"body\">";
            for (int Run = 3 + int(Pick(30)); Run > 0; --Run) {
                Sentence(Page, 2 + int(Pick(12)));
                if (const std::size_t Kind = Pick(10); Kind < std::size(Inline)) {
                    Page += Inline[Kind][0];
                    Sentence(Page, 1 + int(Pick(3)));
                    Page += Inline[Kind][1];
                } else if (Kind == 6) {
                    Link(Page);
                } else if (Kind == 7) {
                    Page += "<br>\n";
                }
            }
            Page += "</p>\n";
        }
        if (Pick(3) == 0) {
            // Short, indented lines.
            Page += "<table border=\"0\" cellpadding=\"4\">\n";
            for (int Row = 2 + int(Pick(5)); Row > 0; --Row) {
                Page += "  <tr>\n    <td><img src=\"icons/i" + std::to_string(Pick(50)) +
                        ".gif\" width=\"16\" height=\"16\" alt=\"icon\"></td>\n    <td>";
                Link(Page);
                Page += "</td>\n    <td align=\"right\">";
                Sentence(Page, 2);
                Page += "</td>\n  </tr>\n";
            }
            Page += "</table>\n";
        } else {
            Page += "<ul>\n";
            for (int Item = 2 + int(Pick(6)); Item > 0; --Item) {
                Page += "  <li>";
                Link(Page);
                Page += "</li>\n";
            }
            Page += "</ul>\n";
        }
        Page += "</div>\n";
    }
    Page += "</body>\n</html>\n";
    return Page;
}

// Eight distinct pages of 200 KB, parsed in turn, beside the one page parsed again and again:
// a page parsed again and again is learnt by the branch predictor and kept in the L2 cache,
// which a program that parses page after page never sees.
enum TCorpus
{
    cDocs,
    cPage200KB,
    cPage20MB,
    cPages200KBx8
};

// Made on first use, so that a filtered run holds only the pages it measures.
TPages &Corpus(TCorpus Which)
{
    static std::map<TCorpus, TPages> Made;
    TPages &Pages = Made[Which];
    if (!Pages.empty())
        return Pages;
    switch (Which) {
    case cDocs:
        for (const auto &Entry : std::filesystem::recursive_directory_iterator(DocsFolder))
            if (Entry.is_regular_file() && Entry.path().extension() == ".html")
                Pages.push_back(std::make_unique<TPage>(ReadFile(Entry.path())));
        break;
    case cPage200KB:
        Pages.push_back(std::make_unique<TPage>(GeneratePage(200 * 1000, 1)));
        break;
    case cPage20MB:
        Pages.push_back(std::make_unique<TPage>(GeneratePage(20 * 1000 * 1000, 1)));
        break;
    case cPages200KBx8:
        for (unsigned Seed = 1; Seed <= 8; ++Seed)
            Pages.push_back(std::make_unique<TPage>(GeneratePage(200 * 1000, Seed)));
        break;
    }
    return Pages;
}

std::int64_t Bytes(const TPages &Pages)
{
    std::int64_t Total = 0;
    for (const auto &Page : Pages)
        Total += static_cast<std::int64_t>(Page->Text.size());
    return Total;
}

std::size_t CountMarks(std::string_view Text)
{
    std::size_t Count = 0;
    const char *P = Text.data();
    const char *const End = P + Text.size();
    while (const void *Found = std::memchr(P, '<', std::size_t(End - P))) {
        P = static_cast<const char *>(Found) + 1;
        ++Count;
    }
    return Count;
}

// One pass of each of the three over a page.
void MemchrPass(TPage &Page)
{
    benchmark::DoNotOptimize(CountMarks(Page.Text));
}

void ParsePass(TPage &Page)
{
    Page.Parser.Parse();
    benchmark::DoNotOptimize(Page.Parser.Parsed.Hyperlinks.Count());
}

void GumboPass(TPage &Page)
{
    GumboOutput *Output =
        gumbo_parse_with_options(&kGumboDefaultOptions, Page.Text.data(), Page.Text.size());
    benchmark::DoNotOptimize(Output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, Output);
}

void BM_Parse(benchmark::State &State, TCorpus Which)
{
    TPages &Pages = Corpus(Which);
    if (Pages.empty()) {
        State.SkipWithError("no pages");
        return;
    }
    for (auto _ : State)
        for (auto &Page : Pages)
            ParsePass(*Page);
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
    State.counters["Links"] = double(Pages.front()->Parser.Parsed.Hyperlinks.Count());
    if (Which == cPage20MB) {
        // A fresh parser holds the most after its first parse: the result only grows while
        // it runs, and later parses refill the strings of the one before. The input lines
        // count too.
        TPage &Page = *Pages.front();
        TvxHTMLParser Fresh;
        Fresh.HTML = std::move(Page.Parser.HTML);
        const std::size_t Before = HeapInUse();
        Fresh.Parse();
        const double Peak = double(Page.ListBytes + HeapInUse() - Before);
        Page.Parser.HTML = std::move(Fresh.HTML);
        State.counters["PeakMB"] = Peak / 1e6;
        State.counters["PeakPerPageByte"] = Peak / double(Page.Text.size());
    }
}

// Parse with a counting OnParsing handler attached.
void BM_ParseOnParsing(benchmark::State &State, TCorpus Which)
{
    TPages &Pages = Corpus(Which);
    std::int64_t Calls = 0;
    for (auto &Page : Pages)
        Page->Parser.OnParsing = [&Calls](TvxHTMLParser &, int, int) { ++Calls; };
    for (auto _ : State)
        for (auto &Page : Pages)
            Page->Parser.Parse();
    for (auto &Page : Pages)
        Page->Parser.OnParsing = nullptr;
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
    State.counters["CallsPerByte"] = double(Calls) / double(State.iterations() * Bytes(Pages));
}

// The same handler called through the same kind of function object once per character of
// the lines, and nothing else: what an indirect call per character costs.
void BM_CallPerCharacter(benchmark::State &State, TCorpus Which)
{
    TPages &Pages = Corpus(Which);
    std::int64_t Calls = 0;
    const TOnParsing Handler = [&Calls](TvxHTMLParser &, int, int) { ++Calls; };
    for (auto _ : State)
        for (auto &Page : Pages) {
            const int Total = Page->Parser.HTML.Count();
            int N = 0;
            for (const std::string &Line : Page->Parser.HTML) {
                ++N;
                for (std::size_t I = 0; I < Line.size(); ++I)
                    Handler(Page->Parser, N, Total);
            }
        }
    benchmark::DoNotOptimize(Calls);
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
}

// memchr for "<" over the page as one text.
void BM_Memchr(benchmark::State &State, TCorpus Which)
{
    TPages &Pages = Corpus(Which);
    for (auto _ : State)
        for (auto &Page : Pages)
            MemchrPass(*Page);
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
}

// memchr for "<" over the page as the parser is given it: line by line.
void BM_MemchrLines(benchmark::State &State, TCorpus Which)
{
    const TPages &Pages = Corpus(Which);
    for (auto _ : State)
        for (const auto &Page : Pages)
            for (const std::string &Line : Page->Parser.HTML)
                benchmark::DoNotOptimize(CountMarks(Line));
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
}

void BM_Gumbo(benchmark::State &State, TCorpus Which)
{
    TPages &Pages = Corpus(Which);
    for (auto _ : State)
        for (auto &Page : Pages)
            GumboPass(*Page);
    State.SetBytesProcessed(State.iterations() * Bytes(Pages));
}

// The two ratios the parser is held to, each taken beside its peer at the same time: blocks of
// 0.1 s of memchr, of Parse and of gumbo (at least one pass) alternate for nine rounds, and
// each round gives its own ratios, whose medians are reported. Measured apart, as by the
// benchmarks above, the ratios also carry whatever the other programs on a shared machine did
// between the two measurements. After a block of gumbo the parser takes about 30 ms to reach its
// speed again, hence blocks of 0.1 s.
// ShareOfMemchr: the parser's speed as a share of the memchr scan's; TimesGumbo: how many times
// faster than gumbo the parser is. Run: bench_parser --benchmark_filter=BM_Goals/
void BM_Goals(benchmark::State &State, TCorpus Which)
{
    using TClock = std::chrono::steady_clock;
    TPages &Pages = Corpus(Which);
    const double PageBytes = double(Bytes(Pages));
    // Seconds per byte of Pass, repeated over all pages until a block of at least MinSeconds.
    const auto SecondsPerByte = [&Pages, PageBytes](void (*Pass)(TPage &), double MinSeconds) {
        const TClock::time_point Start = TClock::now();
        double Elapsed = 0;
        int Passes = 0;
        do {
            for (auto &Page : Pages)
                Pass(*Page);
            ++Passes;
            Elapsed = std::chrono::duration<double>(TClock::now() - Start).count();
        } while (Elapsed < MinSeconds);
        return Elapsed / (Passes * PageBytes);
    };
    constexpr double Block = 0.1;
    std::vector<double> Shares, Times;
    for (auto _ : State)
        for (int Round = 0; Round < 9; ++Round) {
            const double MemchrTime = SecondsPerByte(MemchrPass, Block);
            const double ParseTime = SecondsPerByte(ParsePass, Block);
            const double GumboTime = SecondsPerByte(GumboPass, Block);
            Shares.push_back(MemchrTime / ParseTime);
            Times.push_back(GumboTime / ParseTime);
        }
    const auto Median = [](std::vector<double> &Values) {
        std::nth_element(Values.begin(), Values.begin() + std::ptrdiff_t(Values.size() / 2),
                         Values.end());
        return Values[Values.size() / 2];
    };
    State.counters["ShareOfMemchr"] = Median(Shares);
    State.counters["TimesGumbo"] = Median(Times);
}

// Malformed input as one line: Start, Unit repeated up to the size, End. The cost per byte
// must not grow with the size.
void BM_ParseMalformed(benchmark::State &State, const char *Start, const char *Unit,
                       const char *End)
{
    TvxHTMLParser Parser;
    std::string Line = Start;
    while (Line.size() < std::size_t(State.range(0)))
        Line += Unit;
    Line += End;
    Parser.HTML.Add(Line);
    for (auto _ : State)
        Parser.Parse();
    State.SetBytesProcessed(State.iterations() * std::int64_t(Line.size()));
}

const std::pair<const char *, TCorpus> Corpora[] = {{"Docs", cDocs},
                                                    {"Page200KB", cPage200KB},
                                                    {"Page20MB", cPage20MB},
                                                    {"Pages200KBx8", cPages200KBx8}};

void RegisterAll()
{
    for (const auto &[Name, Which] : Corpora) {
        const std::string Suffix = std::string("/") + Name;
        benchmark::RegisterBenchmark(("BM_Memchr" + Suffix).c_str(), BM_Memchr, Which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_MemchrLines" + Suffix).c_str(), BM_MemchrLines, Which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Parse" + Suffix).c_str(), BM_Parse, Which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ParseOnParsing" + Suffix).c_str(), BM_ParseOnParsing,
                                     Which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_CallPerCharacter" + Suffix).c_str(), BM_CallPerCharacter,
                                     Which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Gumbo" + Suffix).c_str(), BM_Gumbo, Which)
            ->Unit(benchmark::kMillisecond);
        // The goals are set on the generated pages.
        if (Which != cDocs)
            benchmark::RegisterBenchmark(("BM_Goals" + Suffix).c_str(), BM_Goals, Which)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
    // A run of "<", of "<a href=", of unclosed quotes, and one single tag holding the line.
    const char *const Malformed[][4] = {{"Lt", "", "<", ""},
                                        {"Href", "", "<a href=", ">"},
                                        {"UnclosedQuote", "", "<a href=\"x ", ">"},
                                        {"OneTag", "<a href=\"", "x ", "\">"}};
    for (const auto &[Name, Start, Unit, End] : Malformed)
        benchmark::RegisterBenchmark((std::string("BM_ParseMalformed/") + Name).c_str(),
                                     BM_ParseMalformed, Start, Unit, End)
            ->Arg(1 << 20)
            ->Arg(8 << 20)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
