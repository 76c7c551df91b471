/*
 * Labels the rows of the result list with their standing among the engine's results by walking the
 * list and the page reports together. Each report accounts for as many rows as it kept links, in
 * order, so row numbers continue from page to page. A row matched to an organic result gets its
 * position; any other row turns grey and gets the reason.
 */
#include "RowStanding.h"

#include "Greyed.h"
#include "ListView.h"

#include <QTreeWidget>

#include <algorithm>

namespace {

QString NotAResult(TResultKind Place)
{
    // Anything but an ad or a feature, Organic included, reads as not found.
    const QString Why = Place == TResultKind::Ad ? QStringLiteral("an ad")
                        : Place == TResultKind::Feature
                            ? QStringLiteral("a link of the knowledge panel or "
                                             "another block")
                            : QStringLiteral("not found among Google's results");
    return QStringLiteral("Not one of Google's results: ") + Why;
}

} // namespace

int MarkRowStandings(QTreeWidget &List, const std::vector<TPageReport> &Reports)
{
    const QColor Grey = GreyText(List.palette());
    int Organic = 0;
    int Row = 0;
    for (const TPageReport &Report : Reports) {
        const int Kept = Report.ByReason[std::size_t(TDropReason::Kept)];
        // With page 1 keeping 3 links and page 2 keeping 2, rows 0-2 take indices 0-2 of page 1
        // and rows 3-4 take indices 0-1 of page 2. The loop stops early when the list has fewer
        // rows.
        for (int Index = 0; Index < Kept && Row < List.topLevelItemCount(); ++Index, ++Row) {
            QTreeWidgetItem &Item = *List.topLevelItem(Row);
            const int Rank = ListRank(Report.Page, Index);
            // A skipped row still uses up its index and row, so the rows after it stay aligned.
            if (Report.Organic == 0 || Item.text(0) != QString::number(Rank))
                continue;
            const auto Result = std::find_if(
                Report.Results.begin(), Report.Results.end(), [Rank](const TRankedResult &R) {
                    return R.Reason == TDropReason::Kept && R.ListedRank == Rank;
                });
            if (Result != Report.Results.end() && Result->Kind == TResultKind::Organic) {
                ++Organic;
                Item.setData(0, TListView::StandingRole,
                             QStringLiteral("Google's result %1 on page %2")
                                 .arg(Result->Position)
                                 .arg(Report.Page));
                continue;
            }
            // A missing place counts as Organic, which NotAResult tells as not found among the
            // results.
            const TResultKind Place = std::size_t(Index) < Report.KeptPlaces.size()
                                          ? Report.KeptPlaces[std::size_t(Index)]
                                          : TResultKind::Organic;
            Item.setData(0, TListView::StandingRole, NotAResult(Place));
            for (int Column = 0; Column < List.columnCount(); ++Column)
                Item.setForeground(Column, Grey);
        }
    }
    // Only rows matched to an organic result are counted.
    return Organic;
}
