// TRowInspection: a click in the result list and the row menu's HTTPS command, a flow of the
// form (FormFlow.h). It fetches the selected row's page on a worker thread, scans it for the
// tags that hold "meta", lists them in the meta-tag view with the keywords coloured, and
// keeps the outcome on the row (TPageInspections).
#pragma once

#include "FormFlow.h"
#include "MetaTags.h"
#include "PageInspection.h"
#include "WorkerPool.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

class TRowInspection : public TFormFlow
{
public:
    TRowInspection(TForm1 &Form, TPageInspections &Inspections);

    // The command's work on the selected row, with PageFetch as the page's fetch; Target, when
    // given, is fetched instead of the selected row's URL (a result of the search report).
    void Inspect(TFetchCommand Command, const TPageFetch &PageFetch, const QString &Target = {});

    // The view is being filled: a command given now runs once that has ended.
    bool Filling() const { return FFilling; }

    // How many tags holding "meta" the page that the view lists had.
    std::size_t PageMetaTagCount() const { return FPageMetaTagCount; }

private:
    // The page's tags that hold "meta": how many, how many listed, and the listed ones' lines.
    struct TListing
    {
        std::size_t Count = 0;
        std::size_t Listed = 0;
        QString Lines;
    };

    std::optional<std::string> Fetch(const QPointer<TForm1> &Self, const TPageFetch &PageFetch,
                                     TInspection &Into);
    std::optional<TListing> ScanMetaTags(const QPointer<TForm1> &Self, const std::string &Body);
    void NoteTagCount(const TListing &Listing);
    bool ColourKeywords(const QPointer<TForm1> &Self, const QString &Listing);
    void ShowFetchFailure(const std::string &Why);
    QTreeWidgetItem *SelectedRow() const;
    QString SelectedURL() const;

    TPageInspections &FInspections;
    std::size_t FPageMetaTagCount = 0;
    bool FFilling = false;
    struct TWaitingCommand
    {
        TFetchCommand Command;
        QString Target;
    };
    std::optional<TWaitingCommand> FWaitingCommand; // to run once the view is filled
    TWorkerPool FWorkers;
};
