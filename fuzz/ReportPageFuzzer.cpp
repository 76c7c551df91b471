// Feeds arbitrary bytes to ReportPage as the body of a result page, parsed as the search parses
// it, and holds what the report says of its results to what must hold for any page: the
// organic positions count 1, 2, 3 in page order and only the organic results have one, the
// kinds add up, a listed rank belongs to a link the filter keeps, a target is never longer than
// its link (every reading of it only takes away) and never the engine's own search.
#include "ResultLinks.h"
#include "ResultPageReport.h"
#include "vxHTMLParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TLoadedPage Page;
    Page.RequestedURL = "https://www.google.com/search?q=fuzz";
    Page.FinalURL = Page.RequestedURL;
    Page.HTTPStatus = 200;
    Page.BodyHTML.assign(reinterpret_cast<const char *>(Data), Size);
    TvxHTMLParser Parser;
    Parser.HTML.SetText(Page.BodyHTML);
    Parser.Parse();
    const TPageReport Report = ReportPage(Page, Parser.Parsed.Hyperlinks);

    int Organic = 0;
    int Ads = 0;
    int Features = 0;
    for (const TRankedResult &Result : Report.Results) {
        switch (Result.Kind) {
        case TResultKind::Organic:
            if (Result.Position != ++Organic)
                std::abort();
            break;
        case TResultKind::Ad:
            ++Ads;
            break;
        case TResultKind::Feature:
            ++Features;
            break;
        }
        if (Result.Kind != TResultKind::Organic && Result.Position != 0)
            std::abort();
        if ((Result.ListedRank != 0) != (Result.Reason == TDropReason::Kept))
            std::abort();
        if (Result.Target.size() > Result.Link.size() || IsEngineSearch(Result.Target))
            std::abort();
    }
    if (Organic != Report.Organic || Ads != Report.Ads || Features != Report.Features ||
        int(Report.KeptPlaces.size()) != Report.ByReason[std::size_t(TDropReason::Kept)] ||
        Report.Text.empty())
        std::abort();
    return 0;
}
