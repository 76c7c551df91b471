#include "Unit1.h"

#include "Accessibility.h"
#include "Desktop.h"
#include "ErrorGuard.h"
#include "Highlighting.h"
#include "LabelToolTip.h"
#include "MetaTagView.h"
#include "MetaTags.h"
#include "ResultActions.h"
#include "LastSearch.h"
#include "SearchResults.h"
#include "Text.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMovie>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

static void InitPictures()
{
    Q_INIT_RESOURCE(Unit1);
}

namespace {

const QString IdleText = QStringLiteral("Idle....");
const QString ConnectFailure =
    QStringLiteral("Unable to connect to google, check your internet connection and try again");
const QString FetchFailure =
    QStringLiteral("Could not retrieve meta tags, either url is invalid, "
                   "your internet isn't working or there site contains none");
const QString FetchFailureStatus = QStringLiteral("Failed, could not retrieve data");

// A search gives up on a page load, or on the page's answer, after this long.
constexpr int PageTimeoutMs = 30000;
const std::string NoAnswer =
    "no answer within " + std::to_string(PageTimeoutMs / 1000) + " seconds";

// The window's font is Verdana; where it is missing, a font of the same metrics stands in
// through Qt's substitution so that the design keeps naming Verdana.
void SubstituteMissingVerdana()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
}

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

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    InitPictures();
    InstallFormAccessible();
    SubstituteMissingVerdana();
    // Font and colours before the controls, which are then made with them instead of each
    // being changed afterwards.
    QFont WindowFont(QStringLiteral("Verdana"));
    WindowFont.setPixelSize(11);
    setFont(WindowFont);
    QPalette ButtonFace = palette();
    ButtonFace.setColor(QPalette::Window, ButtonFace.color(QPalette::Button));
    setPalette(ButtonFace);
    setupUi(this);

    DescribeToAssistiveTechnology(*this);
    setFixedSize(657, 365);
    for (QLabel *Label : {Label1, Label2, Label4})
        Label->adjustSize();
    // The controls below the client area keep their place in the focus order, which setupUi
    // builds only among controls that take the focus, but Tab never enters them.
    RichEdit2->setFocusPolicy(Qt::NoFocus);
    WebBrowser1->setFocusPolicy(Qt::NoFocus);

    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->resizeSection(0, 45);
    ListView1->SetHeaderHeightFromItsFont();
    const double Density = devicePixelRatioF();
    FBusyMovie = new QMovie(StatusPicture(QStringLiteral("busy.gif"), Density), QByteArray(), this);
    Image1->setMovie(FBusyMovie);
    Image2->setPixmap(QPixmap(StatusPicture(QStringLiteral("idle.png"), Density)));

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ListView1, &TListView::Click, this, &TForm1::ListView1Click);
    connect(WebBrowser1, &TWebBrowser::NavigateComplete2, this,
            &TForm1::WebBrowser1NavigateComplete2);
    connect(WebBrowser1, &TWebBrowser::NavigateError, this, [this] { FNavigationFailed = true; });
    FInspections = new TPageInspections(this, ListView1);
    FLastSearch = new TLastSearch(
        this, ListView1, WebBrowser1, [Self = QPointer<TForm1>(this)] { return IsGone(Self); },
        [this] { Button1->click(); });
    connect(FLastSearch, &TLastSearch::FetchRequested, this, &TForm1::GetMetaTagsOfResult);
    connect(FLastSearch, &TLastSearch::PageReportRequested, this, &TForm1::ShowResultPageReport);

    // Beside the described window: the row menu, Enter to search and Esc to stop (each only
    // while its button is enabled), the read-only meta-tag view, the status text elided with
    // its tooltip.
    connect(ListView1, &TListView::RowMenuRequested, this,
            [this](QTreeWidgetItem *Row, QPoint At) { ShowRowMenu(*this, Row, At); });
    connect(Edit2, &QLineEdit::returnPressed, Button1, &QPushButton::click);
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, Button3,
            &QPushButton::click);
    SetUpMetaTagView(*RichEdit1);
    RichEdit2->setUndoRedoEnabled(false); // refilled in many edits, never undone
    ElideCutOffText(*Label3);

    Edit2->setFocus();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent *Event)
{
    if (!FCentred) {
        FCentred = true;
        QRect Frame = frameGeometry();
        Frame.moveCenter(screen()->availableGeometry().center());
        move(Frame.topLeft());
    }
    QWidget::showEvent(Event);
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    // Handlers suspended in a wait see this, cancel what they run and end without touching
    // the window.
    FClosing = true;
    QWidget::closeEvent(Event);
}

void TForm1::FormCreate()
{
    Guarded([this] {
        NavigationDone = false;
        vxCoolGauge1->SetText(QString());
    });
}

void TForm1::WebBrowser1NavigateComplete2()
{
    NavigationDone = true;
}

void TForm1::Button3Click()
{
    Guarded([this] {
        StopRequested = true;
        Button1->setEnabled(true);
        Button3->setEnabled(false);
        Label3->setText(QStringLiteral("Not connected - not doing anything"));
    });
}

void TForm1::ShowBusy()
{
    Image1->show();
    FBusyMovie->start();
    Image2->hide();
}

void TForm1::ShowIdle()
{
    FBusyMovie->stop();
    Image1->hide();
    Image2->show();
}

bool TForm1::IsGone(const QPointer<TForm1> &Self)
{
    return !Self || Self->FClosing;
}

TWaitEnd TForm1::WaitFor(const QPointer<TForm1> &Self, const std::function<bool()> &Done,
                         int TimeoutMs)
{
    return ::WaitFor([&Self] { return IsGone(Self); }, Done, TimeoutMs);
}

// The search's own failures: the error message, then the run ends at its next check.
TForm1::TRunEnd TForm1::StopWithError(const QPointer<TForm1> &Self, const QString &Message)
{
    ShowErrorMessage(Message);
    if (!Self)
        return TRunEnd::WindowGone;
    StopRequested = true;
    return TRunEnd::Ended;
}

void TForm1::Button1Click()
{
    Guarded([this] {
        const QPointer<TForm1> Self(this);
        if (SearchPages(Self) == TRunEnd::WindowGone)
            return;
        // 8. The end of the run: back to idle.
        Button1->setEnabled(true);
        Button3->setEnabled(false);
        Label3->setText(IdleText);
        vxCoolGauge1->SetProgress(0);
        ShowIdle();
        FLastSearch->EndRun();
    });
}

void TForm1::ShowSearchReport()
{
    FLastSearch->ShowReport();
}

const std::vector<TPageReport> &TForm1::SearchReports() const
{
    return FLastSearch->Reports();
}

TForm1::TRunEnd TForm1::SearchPages(const QPointer<TForm1> &Self)
{
    // 1. An empty list, Stop enabled instead of Search, busy.
    ListView1->clear();
    const int Run = FLastSearch->BeginRun();
    StopRequested = false;
    Button1->setEnabled(false);
    Button3->setEnabled(true);
    ShowBusy();
    // 2. Nothing to search for.
    if (Edit2->text().isEmpty() &&
        StopWithError(Self, QStringLiteral("You must have a keyword to search for")) ==
            TRunEnd::WindowGone)
        return TRunEnd::WindowGone;
    // 3. A stop, or the missing keywords, ends the run here.
    if (StopRequested)
        return TRunEnd::Ended;
    // 4. The keywords, read once for the whole run.
    const QString Keywords = Edit2->text();
    TStringList ResultList;
    // 5. Result page 1, then page 2.
    for (int Page = 1; Page <= 2; ++Page)
        if (SearchPage(Self, Run, Page, Keywords, ResultList) == TRunEnd::WindowGone)
            return TRunEnd::WindowGone;
    return TRunEnd::Ended;
}

// One page of a search. It returns Ended both when the page is done and when the run must end
// (StopRequested is then set, and the next page's first check ends it).
TForm1::TRunEnd TForm1::SearchPage(const QPointer<TForm1> &Self, int Run, int Page,
                                   const QString &Keywords, TStringList &ResultList)
{
    // 5.1 A stop ends the run before the page is loaded.
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.2 The page's query URL and status text.
    const QString URL =
        QString::fromStdString(QueryURL(SearchHost.toStdString(), Keywords.toStdString(), Page));
    Label3->setText(QStringLiteral("Searching Google, with ") + Keywords +
                    QStringLiteral(" - page ") + QString::number(Page));
    ResultList.Clear();
    // 5.3 Navigate the page loader.
    const unsigned Navigation = ++FNavigations;
    try {
        WebBrowser1->Navigate(URL);
    } catch (const std::exception &Error) {
        FLastSearch->AddPage(Run, FailedPage(Page, URL, Error.what()), {});
        if (StopWithError(Self, ConnectFailure) == TRunEnd::WindowGone)
            return TRunEnd::WindowGone;
    }
    // 5.4 So does a failed navigation.
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.5 Wait for the navigation to complete. A load that failed or never ended is reported
    // like a navigation that failed. A load that a nested search superseded with its own ends
    // the wait without failing.
    NavigationDone = false;
    FNavigationFailed = false;
    const TWaitEnd Loaded = WaitFor(
        Self,
        [this, Navigation] {
            return NavigationDone || FNavigationFailed || FNavigations != Navigation;
        },
        PageTimeoutMs);
    if (Loaded == TWaitEnd::WindowGone)
        return TRunEnd::WindowGone;
    NavigationDone = false;
    if (Loaded == TWaitEnd::TimedOut || FNavigationFailed) {
        FLastSearch->AddPage(Run,
                                Loaded == TWaitEnd::TimedOut ? FailedPage(Page, URL, NoAnswer)
                                                             : LoadedPage(Page, URL, {}),
                                {});
        FNavigationFailed = false;
        return StopWithError(Self, ConnectFailure);
    }
    // 5.6 Let the page settle.
    Delay(500);
    if (IsGone(Self))
        return TRunEnd::WindowGone;
    // 5.7 Read the body's HTML.
    vxHTMLParser1.HTML.Clear();
    const std::optional<QString> HTML = ReadBodyOuterHTML(Self);
    if (!HTML)
        return TRunEnd::WindowGone;
    // 5.8 Parse it.
    std::string Body = HTML->toStdString();
    vxHTMLParser1.HTML.SetText(Body);
    vxHTMLParser1.Parse();
    // 5.9 A stop during the wait ends the run with the page parsed but not listed.
    if (StopRequested)
        return TRunEnd::Ended;
    // What the page turned out to be, told from its links before the filter overwrites them.
    FLastSearch->AddPage(Run, LoadedPage(Page, URL, std::move(Body)),
                            vxHTMLParser1.Parsed.Hyperlinks);
    // 5.10 Keep the result links.
    FilterHyperlinks(vxHTMLParser1.Parsed.Hyperlinks);
    // 5.11 Collect them.
    for (const std::string &Link : vxHTMLParser1.Parsed.Hyperlinks)
        if (!Link.empty())
            ResultList.Add(Link);
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.12 List them with their ranks.
    for (int I = 0; I < ResultList.Count(); ++I) {
        const int Rank = ListRank(Page, I);
        auto *Row = new QTreeWidgetItem(ListView1);
        Row->setText(0, QString::number(Rank));
        vxCoolGauge1->SetProgress(Rank);
        Row->setText(1, QString::fromStdString(ResultList[I]));
        if (StopRequested)
            break;
    }
    return TRunEnd::Ended;
}

// What the page loader reports of the load that ended last, with the body the search read.
TLoadedPage TForm1::LoadedPage(int Page, const QString &URL, std::string Body) const
{
    const TLoadEnd &End = WebBrowser1->LastLoad();
    TLoadedPage Loaded;
    Loaded.Page = Page;
    Loaded.RequestedURL = URL.toStdString();
    Loaded.FinalURL = End.FinalURL.empty() ? Loaded.RequestedURL : End.FinalURL;
    Loaded.HTTPStatus = End.HTTPStatus;
    Loaded.LoadFailed = FNavigationFailed || End.Failed;
    Loaded.Title = End.Title;
    Loaded.FailureReason = End.FailureReason;
    Loaded.BodyHTML = std::move(Body);
    return Loaded;
}

// A load that failed for the search's own reason: no call, or no answer.
TLoadedPage TForm1::FailedPage(int Page, const QString &URL, std::string Reason) const
{
    TLoadedPage Failed;
    Failed.Page = Page;
    Failed.RequestedURL = URL.toStdString();
    Failed.FinalURL = Failed.RequestedURL;
    Failed.LoadFailed = true;
    Failed.FailureReason = std::move(Reason);
    return Failed;
}

// The body's outer HTML of the loaded document, up to its first NUL; nothing when the window
// went away meanwhile. A document without a body, or a null value, is an error.
std::optional<QString> TForm1::ReadBodyOuterHTML(const QPointer<TForm1> &Self)
{
    struct TAnswer
    {
        bool Arrived = false;
        QVariant HTML;
        QString Problem;
    };
    auto Answer = std::make_shared<TAnswer>();
    WebBrowser1->RequestBodyOuterHTML([Answer](const QVariant &HTML, const QString &Problem) {
        *Answer = {true, HTML, Problem};
    });
    const TWaitEnd End = WaitFor(
        Self, [&Answer] { return Answer->Arrived; }, PageTimeoutMs);
    if (End == TWaitEnd::WindowGone)
        return std::nullopt;
    if (End == TWaitEnd::TimedOut)
        throw std::runtime_error("The web browser did not give the page's HTML in time");
    if (!Answer->HTML.isValid())
        throw std::runtime_error(Answer->Problem.toStdString());
    QString Text = Answer->HTML.toString();
    const qsizetype Nul = Text.indexOf(QChar(u'\0'));
    if (Nul >= 0)
        Text.truncate(Nul);
    return Text;
}

QTreeWidgetItem *TForm1::SelectedRow() const
{
    const QList<QTreeWidgetItem *> Rows = ListView1->selectedItems();
    if (Rows.isEmpty())
        throw std::runtime_error("No row of the result list is selected");
    return Rows.first();
}

QString TForm1::SelectedURL() const
{
    return SelectedRow()->text(1);
}

// Runs PageFetch of Into.URL on a worker thread while this thread processes window events;
// nothing when the window went away or is closing meanwhile.
std::optional<std::string> TForm1::Fetch(const QPointer<TForm1> &Self, const TPageFetch &PageFetch,
                                         TInspection &Into)
{
    std::string Body;
    if (!FWorkers.Run([&Self] { return IsGone(Self); },
                      [&Body, &PageFetch, &Into](const std::atomic<bool> &Cancel) {
                          Body = PageFetch(Into.URL, Cancel, Into);
                      }))
        return std::nullopt;
    return Body;
}

// Lower-cases the page and scans it on a worker thread, so that a page of many megabytes does
// not hold the window; nothing when the window went away or is closing meanwhile.
std::optional<TMetaTagScan> TForm1::ScanMetaTags(const QPointer<TForm1> &Self, std::string Page)
{
    TMetaTagScan Scan;
    if (!FWorkers.Run([&Self] { return IsGone(Self); },
                      [&Page, &Scan](const std::atomic<bool> &) {
                          std::transform(Page.begin(), Page.end(), Page.begin(), LowerChar);
                          Scan = ExtractMetaTags(Page, MetaTagListLimit);
                      }))
        return std::nullopt;
    return Scan;
}

// The lines that list the scanned tags. It notes how many tags the page had, and the view's
// tooltip says so when the list is cut off.
QString TForm1::MetaTagLines(const TMetaTagScan &Scan)
{
    // Each tag line ends with a line break, and a tag that spans lines keeps its breaks.
    std::string Lines;
    for (const std::string &Tag : Scan.Tags) {
        Lines += Tag;
        Lines += '\n';
    }
    FPageMetaTagCount = Scan.Count;
    if (Scan.Count > std::size_t(Scan.Tags.Count()))
        AddNotice(*RichEdit1, CutOffNotice(Scan.Count));
    QString Text = DecodePageText(Lines);
    return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// Step 7: the keywords coloured in the view's text where it stands or, when there are
// Listing's tag lines to list, in those lines as they go into the empty view a slice at a time.
// False when the window went away meanwhile.
bool TForm1::ColourKeywords(const QPointer<TForm1> &Self, const QString &Listing)
{
    // The colouring's gauge values lie outside the gauge's range: they change nothing but a
    // repaint of the same picture, and with tens of thousands of occurrences those repaints
    // alone would hold the window for seconds.
    const auto SetGauge = [this](int Value) {
        if (Value >= vxCoolGauge1->MinValue() && Value <= vxCoolGauge1->MaxValue())
            vxCoolGauge1->SetProgress(Value);
    };
    SetGauge(25);
    TStringList Keywords;
    SplitDelimited(' ', Edit2->text().toStdString(), Keywords);
    if (Listing.isEmpty()) {
        RichEdit2->setPlainText(RichEdit1->toPlainText());
        HighlightKeywords(*RichEdit1, *RichEdit2, Keywords, SetGauge);
        return true;
    }
    FFilling = true;
    const TKeywordSearch Search = FindKeywords(Listing, Keywords, SetGauge);
    TSlices Slices([&Self] { return IsGone(Self); });
    if (!AppendHighlighted(*RichEdit1, *RichEdit2, Listing, Search, Slices))
        return false;
    for (std::size_t I = 0; I < Search.PerKeyword.size(); ++I)
        if (Search.PerKeyword[I] == 0 && LowerCase(Keywords[I]) != Keywords[I]) {
            AddNotice(*RichEdit1, LowerCaseNotice());
            break;
        }
    return true;
}

// Why says why, for the user to act on, as long as the view shows the message.
void TForm1::ShowFetchFailure(const std::string &Why)
{
    ShowPlainText(*RichEdit1, FetchFailure);
    AddNotice(*RichEdit1, PlainToolTip(Why));
    Label3->setText(FetchFailureStatus);
    ShowIdle();
    vxCoolGauge1->SetProgress(0);
}

void TForm1::ListView1Click()
{
    Guarded([this] { InspectSelectedRow(TFetchCommand::MetaTags, PlainFetch(IdHTTP1)); });
}

void TForm1::GetMetaTagsOverHTTPS()
{
    Guarded(
        [this] { InspectSelectedRow(TFetchCommand::HTTPSMetaTags, FollowingFetch(HTTPSCAFile)); });
}

void TForm1::ShowPageReport()
{
    FInspections->ShowReport();
}

void TForm1::GetMetaTagsOfResult(const QString &URL)
{
    Guarded([this, URL] {
        const QPointer<TForm1> Self(this);
        // A fetch that waits for the view to fill shows its report when it runs.
        const bool Waits = FFilling;
        InspectSelectedRow(TFetchCommand::HTTPSMetaTags, FollowingFetch(HTTPSCAFile), URL);
        if (!Waits && !IsGone(Self))
            FInspections->ShowReportOf(URL);
    });
}

void TForm1::ShowResultPageReport(const QString &URL)
{
    FInspections->ShowReportOf(URL);
}

// The click's work, with PageFetch as the page's fetch. The outcome goes onto the row fetched.
void TForm1::InspectSelectedRow(TFetchCommand Command, const TPageFetch &PageFetch,
                                const QString &Target)
{
    // The view fills in slices that answer events. A command meanwhile runs once this one has
    // ended, as it would if the view filled in one go.
    if (FFilling) {
        FWaitingCommand = TWaitingCommand{Command, Target};
        return;
    }
    const QPointer<TForm1> Self(this);
    const auto Filled = qScopeGuard([this, &Self] {
        if (Self)
            FFilling = false;
    });
    // 1. Only a selected row is fetched (or the search report's result).
    if (!Target.isEmpty() || !ListView1->selectedItems().isEmpty()) {
        // 2. Busy.
        vxCoolGauge1->SetProgress(5);
        ShowBusy();
        // 3. Empty views, and the status says where it connects.
        const QString URL = Target.isEmpty() ? SelectedURL() : Target;
        Label3->setText(QStringLiteral("Connecting to - ") + URL);
        EmptyView(*RichEdit1);
        RichEdit2->clear();
        FPageMetaTagCount = 0;
        TInspection Inspection;
        Inspection.Command = Command;
        QPersistentModelIndex Row;
        // 4. Fetch the selected row's page and list its tags that hold "meta".
        QString Listing;
        try {
            QCoreApplication::processEvents();
            if (IsGone(Self))
                return;
            if (Target.isEmpty())
                Row = FInspections->RowOf(SelectedRow());
            Inspection.URL = (Target.isEmpty() ? SelectedURL() : Target).toStdString();
            std::optional<std::string> Page = Fetch(Self, PageFetch, Inspection);
            if (!Page)
                return;
            const std::optional<TMetaTagScan> Scan = ScanMetaTags(Self, std::move(*Page));
            if (!Scan)
                return;
            EmptyView(*RichEdit1);
            // The tag lines go into the view with their colours in step 7.
            Listing = MetaTagLines(*Scan);
            vxCoolGauge1->SetProgress(15);
        } catch (const std::exception &Error) {
            // 5. A failed fetch shows the failure message.
            RecordFailure(Error, Inspection);
            ShowFetchFailure(Inspection.Failure);
        }
        // 6. So does a page without such a tag; 7. otherwise the keywords are coloured.
        const bool NoTags = Listing.isEmpty() && RichEdit1->document()->isEmpty();
        if (NoTags) {
            Inspection.Failure = NoMetaTagSentence();
            ShowFetchFailure(Inspection.Failure);
        }
        FInspections->Record(Row, std::move(Inspection));
        if (!NoTags && !ColourKeywords(Self, Listing))
            return;
    }
    // 8. Idle again.
    Label3->setText(IdleText);
    ShowIdle();
    vxCoolGauge1->SetProgress(0);
    if (const std::optional<TWaitingCommand> Waiting =
            std::exchange(FWaitingCommand, std::nullopt))
        QMetaObject::invokeMethod(
            this,
            [this, Waiting = *Waiting] {
                if (!Waiting.Target.isEmpty())
                    GetMetaTagsOfResult(Waiting.Target);
                else if (Waiting.Command == TFetchCommand::MetaTags)
                    ListView1Click();
                else
                    GetMetaTagsOverHTTPS();
            },
            Qt::QueuedConnection);
}
