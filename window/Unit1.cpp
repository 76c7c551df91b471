#include "Unit1.h"

#include "ErrorGuard.h"
#include "Highlighting.h"
#include "MetaTags.h"
#include "SearchResults.h"
#include "Text.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMovie>
#include <QScreen>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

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

struct TForm1::TFetchJob
{
    std::thread Worker;
    std::atomic<bool> Cancel = false;
    std::atomic<bool> Finished = false;
    std::string Body;
    std::exception_ptr Error;
};

void Delay(int Milliseconds)
{
    QElapsedTimer Clock;
    Clock.start();
    // Wakes the blocking wait below when the time is up, if no other event does.
    QTimer Wake;
    Wake.setSingleShot(true);
    Wake.start(std::max(0, Milliseconds));
    for (;;) {
        const bool Due = Clock.elapsed() >= Milliseconds;
        QCoreApplication::processEvents(Due ? QEventLoop::AllEvents
                                            : QEventLoop::WaitForMoreEvents);
        if (Due)
            return;
    }
}

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    InitPictures();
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

    setFixedSize(657, 365);
    for (QLabel *Label : {Label1, Label2, Label4})
        Label->adjustSize();

    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->resizeSection(0, 45);
    FBusyMovie = new QMovie(QStringLiteral(":/pictures/busy.gif"), QByteArray(), this);
    Image1->setMovie(FBusyMovie);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ListView1, &TListView::Click, this, &TForm1::ListView1Click);
    connect(WebBrowser1, &TWebBrowser::NavigateComplete2, this,
            &TForm1::WebBrowser1NavigateComplete2);
    connect(WebBrowser1, &TWebBrowser::NavigateError, this, [this] { FNavigationFailed = true; });

    Edit2->setFocus();
    FormCreate();
}

TForm1::~TForm1()
{
    // A fetch still running belongs to a handler that will not resume; its worker uses
    // IdHTTP1, so it ends before the members go.
    for (const auto &Job : FFetchJobs) {
        Job->Cancel = true;
        if (Job->Worker.joinable())
            Job->Worker.join();
    }
}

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
    // Handlers suspended in a wait see this and end without touching the window.
    FClosing = true;
    for (const auto &Job : FFetchJobs)
        Job->Cancel = true;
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

TForm1::TWaitEnd TForm1::WaitFor(const QPointer<TForm1> &Self, const std::function<bool()> &Done,
                                 int TimeoutMs)
{
    QElapsedTimer Clock;
    Clock.start();
    QTimer Wake;
    Wake.setSingleShot(true);
    if (TimeoutMs >= 0)
        Wake.start(TimeoutMs);
    for (;;) {
        if (!Self || Self->FClosing)
            return TWaitEnd::WindowGone;
        if (Done())
            return TWaitEnd::Done;
        if (TimeoutMs >= 0 && Clock.elapsed() >= TimeoutMs)
            return TWaitEnd::TimedOut;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::Button1Click()
{
    Guarded([this] {
        const QPointer<TForm1> Self(this);
        if (SearchPages(Self) == TRunEnd::WindowGone)
            return;
        // 8. The end of the run.
        Button1->setEnabled(true);
        Button3->setEnabled(false);
        Label3->setText(IdleText);
        vxCoolGauge1->SetProgress(0);
        ShowIdle();
    });
}

TForm1::TRunEnd TForm1::SearchPages(const QPointer<TForm1> &Self)
{
    // 1.
    ListView1->clear();
    StopRequested = false;
    Button1->setEnabled(false);
    Button3->setEnabled(true);
    ShowBusy();
    // 2.
    if (Edit2->text().isEmpty()) {
        ShowErrorMessage(QStringLiteral("You must have a keyword to search for"));
        if (!Self)
            return TRunEnd::WindowGone;
        StopRequested = true;
    }
    // 3.
    if (StopRequested)
        return TRunEnd::Ended;
    // 4.
    const QString Keywords = Edit2->text();
    TStringList ResultList;
    // 5.
    for (int Page = 1; Page <= 2; ++Page)
        if (SearchPage(Self, Page, Keywords, ResultList) == TRunEnd::WindowGone)
            return TRunEnd::WindowGone;
    return TRunEnd::Ended;
}

// One page of a search. It returns Ended both when the page is done and when the run must end
// (StopRequested is then set, and the next page's first check ends it).
TForm1::TRunEnd TForm1::SearchPage(const QPointer<TForm1> &Self, int Page, const QString &Keywords,
                                   TStringList &ResultList)
{
    // 5.1
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.2
    const QString URL =
        QString::fromStdString(QueryURL(SearchHost.toStdString(), Keywords.toStdString(), Page));
    Label3->setText(QStringLiteral("Searching Google, with ") + Keywords +
                    QStringLiteral(" - page ") + QString::number(Page));
    ResultList.Clear();
    // 5.3
    const unsigned Navigation = ++FNavigations;
    try {
        WebBrowser1->Navigate(URL);
    } catch (const std::exception &) {
        ShowErrorMessage(ConnectFailure);
        if (!Self)
            return TRunEnd::WindowGone;
        StopRequested = true;
    }
    // 5.4
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.5 A load that failed or never ended is reported like a navigation that failed. A
    // load that a nested search superseded with its own ends the wait without failing.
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
        FNavigationFailed = false;
        ShowErrorMessage(ConnectFailure);
        if (!Self)
            return TRunEnd::WindowGone;
        StopRequested = true;
        return TRunEnd::Ended;
    }
    // 5.6
    Delay(500);
    if (!Self || FClosing)
        return TRunEnd::WindowGone;
    // 5.7
    vxHTMLParser1.HTML.Clear();
    const std::optional<QString> HTML = ReadBodyOuterHTML(Self);
    if (!HTML)
        return TRunEnd::WindowGone;
    // 5.8
    vxHTMLParser1.HTML.SetText(HTML->toStdString());
    vxHTMLParser1.Parse();
    // 5.9
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.10
    FilterHyperlinks(vxHTMLParser1.Parsed.Hyperlinks);
    // 5.11
    for (const std::string &Link : vxHTMLParser1.Parsed.Hyperlinks)
        if (!Link.empty())
            ResultList.Add(Link);
    if (StopRequested)
        return TRunEnd::Ended;
    // 5.12
    const int FirstRank = Page == 1 ? 1 : 11;
    for (int I = 0; I < ResultList.Count(); ++I) {
        auto *Row = new QTreeWidgetItem(ListView1);
        Row->setText(0, QString::number(FirstRank + I));
        vxCoolGauge1->SetProgress(FirstRank + I);
        Row->setText(1, QString::fromStdString(ResultList[I]));
        if (StopRequested)
            break;
    }
    return TRunEnd::Ended;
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

QString TForm1::SelectedURL() const
{
    const QList<QTreeWidgetItem *> Rows = ListView1->selectedItems();
    if (Rows.isEmpty())
        throw std::runtime_error("No row of the result list is selected");
    return Rows.first()->text(1);
}

// Runs IdHTTP1.Get on a worker thread while this thread processes window events; nothing when
// the window went away or is closing meanwhile.
std::optional<std::string> TForm1::Fetch(const QPointer<TForm1> &Self, const std::string &URL)
{
    auto Job = std::make_shared<TFetchJob>();
    FFetchJobs.push_back(Job);
    Job->Worker = std::thread([this, Job, URL] {
        try {
            Job->Body = IdHTTP1.Get(URL, &Job->Cancel);
        } catch (...) {
            Job->Error = std::current_exception();
        }
        Job->Finished = true;
        // Wakes the window's thread from its wait for the next event.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
    const TWaitEnd End = WaitFor(
        Self, [&Job] { return Job->Finished.load(); }, -1);
    if (!Self)
        return std::nullopt; // the destructor has ended the worker
    Job->Cancel = End != TWaitEnd::Done;
    Job->Worker.join();
    FFetchJobs.remove(Job);
    if (End != TWaitEnd::Done)
        return std::nullopt;
    if (Job->Error)
        std::rethrow_exception(Job->Error);
    return std::move(Job->Body);
}

void TForm1::ShowMetaTags(const TStringList &Tags)
{
    // One edit for all lines; each tag line ends with a line break, and a tag that spans
    // lines keeps its breaks.
    std::string Lines;
    for (const std::string &Tag : Tags) {
        Lines += Tag;
        Lines += '\n';
    }
    QString Text = DecodePageText(Lines);
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor End(RichEdit1->document());
    End.movePosition(QTextCursor::End);
    End.insertText(Text);
}

void TForm1::ShowFetchFailure()
{
    RichEdit1->setPlainText(FetchFailure);
    Label3->setText(FetchFailureStatus);
    ShowIdle();
    vxCoolGauge1->SetProgress(0);
}

void TForm1::ListView1Click()
{
    Guarded([this] {
        const QPointer<TForm1> Self(this);
        // 1.
        if (!ListView1->selectedItems().isEmpty()) {
            // 2.
            vxCoolGauge1->SetProgress(5);
            ShowBusy();
            // 3.
            const QString URL = SelectedURL();
            Label3->setText(QStringLiteral("Connecting to - ") + URL);
            RichEdit1->clear();
            RichEdit2->clear();
            // 4.
            try {
                QCoreApplication::processEvents();
                if (!Self || FClosing)
                    return;
                const std::optional<std::string> Page = Fetch(Self, SelectedURL().toStdString());
                if (!Page)
                    return;
                const std::string PageText = LowerCase(*Page);
                RichEdit1->clear();
                ShowMetaTags(ExtractMetaTags(PageText));
                vxCoolGauge1->SetProgress(15);
            } catch (const std::exception &) {
                // 5.
                ShowFetchFailure();
            }
            // 6. and 7.
            if (RichEdit1->document()->isEmpty()) {
                ShowFetchFailure();
            } else {
                // The colouring's gauge values lie outside the gauge's range: they change
                // nothing but a repaint of the same picture, and with tens of thousands of
                // occurrences those repaints alone would hold the window for seconds.
                const auto SetGauge = [this](int Value) {
                    if (Value >= vxCoolGauge1->MinValue() && Value <= vxCoolGauge1->MaxValue())
                        vxCoolGauge1->SetProgress(Value);
                };
                SetGauge(25);
                RichEdit2->setPlainText(RichEdit1->toPlainText());
                TStringList Keywords;
                SplitDelimited(' ', Edit2->text().toStdString(), Keywords);
                HighlightKeywords(*RichEdit1, *RichEdit2, Keywords, SetGauge);
            }
        }
        // 8.
        Label3->setText(IdleText);
        ShowIdle();
        vxCoolGauge1->SetProgress(0);
    });
}
