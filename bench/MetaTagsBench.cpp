// Cost of the meta-tag scan on generated lower-cased pages of 100 KB, 1 MB and 10 MB, beside
// the literal scan that cuts each piece from the front of a copy of the page (100 KB and 1 MB
// only: it copies the rest of the page once per tag). Every benchmark counts the page bytes;
// "s_per_byte" is the cost per page byte, which must not grow with the page.
#include "MetaTags.h"
#include "MetaTagsLiteral.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <string>

namespace {

// A page as the scan sees it after lower-casing: a head with meta tags and links, then a body
// of paragraphs, links (some to "metal" pages), pictures and embedded meta tags, on lines of
// varied length, until the page has Size bytes.
std::string GeneratedPage(std::size_t Size)
{
    std::string Page = "<!doctype html>\n<html lang=\"en\">\n<head>\n"
                       "<meta charset=\"utf-8\">\n"
                       "<meta name=\"keywords\" content=\"metal, music, records\">\n"
                       "<meta name=\"description\" content=\"a page about heavy metal\">\n"
                       "<title>metal music and more</title>\n"
                       "<link rel=\"stylesheet\" href=\"/css/site.css\">\n</head>\n<body>\n";
    for (std::size_t Item = 0; Page.size() < Size; ++Item) {
        const std::string N = std::to_string(Item);
        Page += "<div class=\"item\" id=\"i" + N + "\">\n<h2>record " + N + "</h2>\n";
        Page += "<p>this record is one of the best of its year, with long songs, loud guitars "
                "and a <b>fine</b> sound; see <a href=\"/metal/" +
                N + ".htm\" title=\"metal\">the metal page</a> or <a href=\"/list?p=" + N +
                "\">the list</a>.</p>\n";
        Page += "<img src=\"/pictures/cover" + N + ".png\" alt=\"cover\" width=\"120\">\n";
        if (Item % 4 == 0)
            Page += "<meta itemprop=\"position\" content=\"" + N + "\">\n";
        Page += "</div>\n";
    }
    Page += "</body>\n</html>\n";
    return Page;
}

const std::string &Page(std::size_t Size)
{
    static std::map<std::size_t, std::string> Pages;
    auto Found = Pages.find(Size);
    if (Found == Pages.end())
        Found = Pages.emplace(Size, GeneratedPage(Size)).first;
    return Found->second;
}

void BM_ExtractMetaTags(benchmark::State &State, TStringList (*Scan)(std::string_view))
{
    const std::string &Text = Page(static_cast<std::size_t>(State.range(0)));
    std::size_t Pieces = 0;
    for (auto _ : State) {
        const TStringList Found = Scan(Text);
        Pieces = static_cast<std::size_t>(Found.Count());
        benchmark::DoNotOptimize(Found);
    }
    const auto Bytes = static_cast<double>(Text.size());
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) *
                            static_cast<std::int64_t>(Text.size()));
    State.counters["pieces"] = static_cast<double>(Pieces);
    State.counters["s_per_byte"] = benchmark::Counter(
        Bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr std::int64_t KB = 1024, MB = 1024 * KB;

BENCHMARK_CAPTURE(BM_ExtractMetaTags, Linear, ExtractMetaTags)
    ->Arg(100 * KB)
    ->Arg(MB)
    ->Arg(10 * MB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractMetaTags, Literal, LiteralExtractMetaTags)
    ->Arg(100 * KB)
    ->Arg(MB)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
