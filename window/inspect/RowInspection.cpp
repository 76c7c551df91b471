#include "RowInspection.h"

#include "Highlighting.h"
#include "MetaTagView.h"
#include "Text.h"
#include "Unit1.h"
#include "Waiting.h"

#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const QString FetchFailure =
    QStringLiteral("Could not retrieve meta tags, either url is invalid, "
                   "your internet isn't working or there site contains none");
const QString FetchFailureStatus = QStringLiteral("Failed, could not retrieve data");

// Fetched pages are shown as UTF-8 where they are valid UTF-8, else as Latin-1.
QString DecodePageText(const std::string &Bytes)
{
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Text = Decoder.decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
    if (Decoder.hasError())
        Text = QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
    return Text;
}

} // namespace

TRowInspection::TRowInspection(TForm1 &Form, TPageInspections &Inspections)
    : TFormFlow(Form), FInspections(Inspections)
{}

QTreeWidgetItem *TRowInspection::SelectedRow() const
{
    const QList<QTreeWidgetItem *> Rows = FForm.ListView1->selectedItems();
    if (Rows.isEmpty())
        throw std::runtime_error("No row of the result list is selected");
    return Rows.first();
}

QString TRowInspection::SelectedURL() const
{
    return SelectedRow()->text(1);
}

// Runs PageFetch of Into.URL on a worker thread while this thread processes window events;
// nothing when the window went away or is closing meanwhile.
std::optional<std::string> TRowInspection::Fetch(const QPointer<TForm1> &Self,
                                                 const TPageFetch &PageFetch, TInspection &Into)
{
    std::string Body;
    if (!FWorkers.Run(GoneTest(Self), [&Body, &PageFetch, &Into](const std::atomic<bool> &Cancel) {
            Body = PageFetch(Into.URL, Cancel, Into);
        }))
        return std::nullopt;
    return Body;
}

// Lower-cases the page, scans it and makes the lines that list its tags on a worker thread, so
// that a page of many megabytes does not hold the window; nothing when the window went away or
// is closing meanwhile.
std::optional<TRowInspection::TListing> TRowInspection::ScanMetaTags(const QPointer<TForm1> &Self,
                                                                     const std::string &Body)
{
    TListing Listing;
    if (!FWorkers.Run(GoneTest(Self), [&Body, &Listing](const std::atomic<bool> &) {
            std::string Page(Body.size(), '\0');
            std::transform(Body.begin(), Body.end(), Page.begin(), LowerChar);
            const TMetaTagScan Scan = ExtractMetaTags(Page, MetaTagListLimit);
            Listing.Count = Scan.Count;
            Listing.Listed = std::size_t(Scan.Tags.Count());
            // Each tag line ends with a line break, and a tag that spans lines keeps its breaks.
            std::string Lines;
            for (const std::string &Tag : Scan.Tags) {
                Lines += Tag;
                Lines += '\n';
            }
            Listing.Lines = DecodePageText(Lines)
                                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                .replace(u'\r', u'\n');
        }))
        return std::nullopt;
    return Listing;
}

// Notes how many tags the page had; the view's tooltip says so when the list is cut off.
void TRowInspection::NoteTagCount(const TListing &Listing)
{
    FPageMetaTagCount = Listing.Count;
    if (Listing.Count > Listing.Listed)
        AddNotice(*FForm.RichEdit1, CutOffNotice(Listing.Count));
}

// Step 7: the keywords coloured in the view's text where it stands or, when there are
// Listing's tag lines to list, in those lines as they go into the empty view, in edits that
// let the window answer in between. False when the window went away meanwhile.
bool TRowInspection::ColourKeywords(const QPointer<TForm1> &Self, const QString &Listing)
{
    // The colouring's gauge values lie outside the gauge's range: they change nothing but a
    // repaint of the same picture, and with tens of thousands of occurrences those repaints
    // alone would hold the window for seconds.
    TvxCoolGauge &Gauge = *FForm.vxCoolGauge1;
    const auto SetGauge = [&Gauge](int Value) {
        if (Value >= Gauge.MinValue() && Value <= Gauge.MaxValue())
            Gauge.SetProgress(Value);
    };
    SetGauge(25);
    TStringList Keywords;
    SplitDelimited(' ', FForm.Edit2->text().toStdString(), Keywords);
    if (Listing.isEmpty()) {
        FForm.RichEdit2->setPlainText(FForm.RichEdit1->toPlainText());
        HighlightKeywords(*FForm.RichEdit1, *FForm.RichEdit2, Keywords, SetGauge);
        return true;
    }
    FFilling = true;
    // The search runs on a worker, and the gauge is then given its values in their order.
    TKeywordSearch Search;
    std::vector<int> GaugeValues;
    if (!FWorkers.Run(GoneTest(Self), [&](const std::atomic<bool> &) {
            Search = FindKeywords(Listing, Keywords,
                                  [&GaugeValues](int Value) { GaugeValues.push_back(Value); });
        }))
        return false;
    for (const int Value : GaugeValues)
        SetGauge(Value);
    TSlices Slices(GoneTest(Self));
    if (!AppendHighlighted(*FForm.RichEdit1, *FForm.RichEdit2, Listing, Search, Slices, FWorkers))
        return false;
    for (std::size_t I = 0; I < Search.PerKeyword.size(); ++I)
        if (Search.PerKeyword[I] == 0 && LowerCase(Keywords[I]) != Keywords[I]) {
            AddNotice(*FForm.RichEdit1, LowerCaseNotice());
            break;
        }
    return true;
}

// Why says why, for the user to act on, as long as the view shows the message.
void TRowInspection::ShowFetchFailure(const std::string &Why)
{
    ShowPlainText(*FForm.RichEdit1, FetchFailure);
    AddNotice(*FForm.RichEdit1, PlainToolTip(Why));
    FForm.Label3->setText(FetchFailureStatus);
    FForm.ShowIdle();
    FForm.vxCoolGauge1->SetProgress(0);
}

// The outcome goes onto the row fetched.
void TRowInspection::Inspect(TFetchCommand Command, const TPageFetch &PageFetch,
                             const QString &Target)
{
    // The view fills in slices that answer events. A command meanwhile runs once this one has
    // ended, as it would if the view filled in one go.
    if (FFilling) {
        FWaitingCommand = TWaitingCommand{Command, Target};
        return;
    }
    const QPointer<TForm1> Self(&FForm);
    const auto Filled = qScopeGuard([this, &Self] {
        if (Self)
            FFilling = false;
    });
    // 1. Only a selected row is fetched (or the search report's result).
    if (!Target.isEmpty() || !FForm.ListView1->selectedItems().isEmpty()) {
        // 2. Busy.
        FForm.vxCoolGauge1->SetProgress(5);
        FForm.ShowBusy();
        // 3. Empty views, and the status says where it connects.
        const QString URL = Target.isEmpty() ? SelectedURL() : Target;
        FForm.Label3->setText(QStringLiteral("Connecting to - ") + URL);
        EmptyView(*FForm.RichEdit1);
        FForm.RichEdit2->clear();
        FPageMetaTagCount = 0;
        TInspection Inspection;
        Inspection.Command = Command;
        // The page's facts are read beside the scan and the listing, and wait for nothing of
        // them; they go out of this scope before the inspection they fill.
        TWorkerPool::TPending Facts;
        QPersistentModelIndex Row;
        // 4. Fetch the selected row's page and list its tags that hold "meta".
        QString Listing;
        try {
            QCoreApplication::processEvents();
            if (IsGone(Self))
                return;
            if (Target.isEmpty())
                Row = FInspections.RowOf(SelectedRow());
            Inspection.URL = (Target.isEmpty() ? SelectedURL() : Target).toStdString();
            std::optional<std::string> Fetched = Fetch(Self, PageFetch, Inspection);
            if (!Fetched)
                return;
            auto Page = std::make_shared<const std::string>(std::move(*Fetched));
            Facts = FWorkers.Begin(
                [Page, &Inspection](const std::atomic<bool> &) { ReadFacts(*Page, Inspection); });
            const std::optional<TListing> Scan = ScanMetaTags(Self, *Page);
            if (!Scan)
                return;
            EmptyView(*FForm.RichEdit1);
            NoteTagCount(*Scan);
            // The tag lines go into the view with their colours in step 7.
            Listing = Scan->Lines;
            FForm.vxCoolGauge1->SetProgress(15);
        } catch (const std::exception &Error) {
            // 5. A failed fetch shows the failure message.
            RecordFailure(Error, Inspection);
            ShowFetchFailure(Inspection.Failure);
        }
        // 6. So does a page without such a tag; 7. otherwise the keywords are coloured.
        const bool NoTags = Listing.isEmpty() && FForm.RichEdit1->document()->isEmpty();
        if (NoTags) {
            Inspection.Failure = NoMetaTagSentence();
            ShowFetchFailure(Inspection.Failure);
        }
        if (!NoTags && !ColourKeywords(Self, Listing))
            return;
        if (!Facts.Wait(GoneTest(Self)))
            return;
        FInspections.Record(Row, std::move(Inspection));
    }
    // 8. Idle again.
    FForm.Label3->setText(IdleText);
    FForm.ShowIdle();
    FForm.vxCoolGauge1->SetProgress(0);
    if (const std::optional<TWaitingCommand> Waiting = std::exchange(FWaitingCommand, std::nullopt))
        QMetaObject::invokeMethod(
            &FForm,
            [Form = &FForm, Waiting = *Waiting] {
                if (!Waiting.Target.isEmpty())
                    Form->GetMetaTagsOfResult(Waiting.Target);
                else if (Waiting.Command == TFetchCommand::MetaTags)
                    Form->ListView1Click();
                else
                    Form->GetMetaTagsOverHTTPS();
            },
            Qt::QueuedConnection);
}
