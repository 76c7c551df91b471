#include "SearchRun.h"

#include "ErrorGuard.h"
#include "LastSearch.h"
#include "SearchResults.h"
#include "Unit1.h"
#include "Waiting.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace {

const QString ConnectFailure =
    QStringLiteral("Unable to connect to google, check your internet connection and try again");

// A search gives up on a page load, or on the page's answer, after this long.
constexpr int PageTimeoutMs = 30000;
const std::string NoAnswer =
    "no answer within " + std::to_string(PageTimeoutMs / 1000) + " seconds";

} // namespace

TSearchRun::TSearchRun(TForm1 &Form, TLastSearch &LastSearch)
    : TFormFlow(Form), FLastSearch(LastSearch)
{}

void TSearchRun::Run()
{
    const QPointer<TForm1> Self(&FForm);
    if (SearchPages(Self) == TRunEnd::WindowGone)
        return;
    // 8. The end of the run: back to idle.
    FForm.Button1->setEnabled(true);
    FForm.Button3->setEnabled(false);
    FForm.Label3->setText(IdleText);
    FForm.vxCoolGauge1->SetProgress(0);
    FForm.ShowIdle();
    FLastSearch.EndRun();
}

// The search's own failures: the error message, then the run ends at its next check.
TSearchRun::TRunEnd TSearchRun::StopWithError(const QPointer<TForm1> &Self, const QString &Message)
{
    ShowErrorMessage(Message);
    if (!Self)
        return TRunEnd::WindowGone;
    FForm.StopRequested = true;
    return TRunEnd::Ended;
}

TSearchRun::TRunEnd TSearchRun::SearchPages(const QPointer<TForm1> &Self)
{
    // 1. An empty list, Stop enabled instead of Search, busy.
    FForm.ListView1->clear();
    const int Run = FLastSearch.BeginRun();
    FForm.StopRequested = false;
    FForm.Button1->setEnabled(false);
    FForm.Button3->setEnabled(true);
    FForm.ShowBusy();
    // 2. Nothing to search for.
    if (FForm.Edit2->text().isEmpty() &&
        StopWithError(Self, QStringLiteral("You must have a keyword to search for")) ==
            TRunEnd::WindowGone)
        return TRunEnd::WindowGone;
    // 3. A stop, or the missing keywords, ends the run here.
    if (FForm.StopRequested)
        return TRunEnd::Ended;
    // 4. The keywords, read once for the whole run.
    const QString Keywords = FForm.Edit2->text();
    TStringList ResultList;
    // 5. Result page 1, then page 2.
    for (int Page = 1; Page <= 2; ++Page)
        if (SearchPage(Self, Run, Page, Keywords, ResultList) == TRunEnd::WindowGone)
            return TRunEnd::WindowGone;
    return TRunEnd::Ended;
}

// One page of a search. It returns Ended both when the page is done and when the run must end
// (StopRequested is then set, and the next page's first check ends it).
TSearchRun::TRunEnd TSearchRun::SearchPage(const QPointer<TForm1> &Self, int Run, int Page,
                                           const QString &Keywords, TStringList &ResultList)
{
    // 5.1 A stop ends the run before the page is loaded.
    if (FForm.StopRequested)
        return TRunEnd::Ended;
    // 5.2 The page's query URL and status text.
    const QString URL = QString::fromStdString(
        QueryURL(FForm.SearchHost.toStdString(), Keywords.toStdString(), Page));
    FForm.Label3->setText(QStringLiteral("Searching Google, with ") + Keywords +
                          QStringLiteral(" - page ") + QString::number(Page));
    ResultList.Clear();
    // 5.3 Navigate the page loader.
    const unsigned Navigation = ++FNavigations;
    try {
        FForm.WebBrowser1->Navigate(URL);
    } catch (const std::exception &Error) {
        FLastSearch.AddPage(Run, FailedPage(Page, URL, Error.what()), {});
        if (StopWithError(Self, ConnectFailure) == TRunEnd::WindowGone)
            return TRunEnd::WindowGone;
    }
    // 5.4 So does a failed navigation.
    if (FForm.StopRequested)
        return TRunEnd::Ended;
    // 5.5 Wait for the navigation to complete. A load that failed or never ended is reported
    // like a navigation that failed. A load that a nested search superseded with its own ends
    // the wait without failing.
    FForm.NavigationDone = false;
    FNavigationFailed = false;
    const TWaitEnd Loaded = WaitFor(
        GoneTest(Self),
        [this, Navigation] {
            return FForm.NavigationDone || FNavigationFailed || FNavigations != Navigation;
        },
        PageTimeoutMs);
    if (Loaded == TWaitEnd::WindowGone)
        return TRunEnd::WindowGone;
    FForm.NavigationDone = false;
    if (Loaded == TWaitEnd::TimedOut || FNavigationFailed) {
        FLastSearch.AddPage(Run,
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
    TvxHTMLParser &Parser = FForm.vxHTMLParser1;
    Parser.HTML.Clear();
    const std::optional<QString> HTML = ReadBodyOuterHTML(Self);
    if (!HTML)
        return TRunEnd::WindowGone;
    // 5.8 Parse it.
    std::string Body = HTML->toStdString();
    Parser.HTML.SetText(Body);
    Parser.Parse();
    // 5.9 A stop during the wait ends the run with the page parsed but not listed.
    if (FForm.StopRequested)
        return TRunEnd::Ended;
    // What the page turned out to be, told from its links before the filter overwrites them.
    FLastSearch.AddPage(Run, LoadedPage(Page, URL, std::move(Body)), Parser.Parsed.Hyperlinks);
    // 5.10 Keep the result links.
    FilterHyperlinks(Parser.Parsed.Hyperlinks);
    // 5.11 Collect them.
    for (const std::string &Link : Parser.Parsed.Hyperlinks)
        if (!Link.empty())
            ResultList.Add(Link);
    if (FForm.StopRequested)
        return TRunEnd::Ended;
    // 5.12 List them with their ranks.
    for (int I = 0; I < ResultList.Count(); ++I) {
        const int Rank = ListRank(Page, I);
        auto *Row = new QTreeWidgetItem(FForm.ListView1);
        Row->setText(0, QString::number(Rank));
        FForm.vxCoolGauge1->SetProgress(Rank);
        Row->setText(1, QString::fromStdString(ResultList[I]));
        if (FForm.StopRequested)
            break;
    }
    return TRunEnd::Ended;
}

// What the page loader reports of the load that ended last, with the body the search read.
TLoadedPage TSearchRun::LoadedPage(int Page, const QString &URL, std::string Body) const
{
    const TLoadEnd &End = FForm.WebBrowser1->LastLoad();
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
TLoadedPage TSearchRun::FailedPage(int Page, const QString &URL, std::string Reason)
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
std::optional<QString> TSearchRun::ReadBodyOuterHTML(const QPointer<TForm1> &Self)
{
    struct TAnswer
    {
        bool Arrived = false;
        QVariant HTML;
        QString Problem;
    };
    auto Answer = std::make_shared<TAnswer>();
    FForm.WebBrowser1->RequestBodyOuterHTML([Answer](const QVariant &HTML, const QString &Problem) {
        *Answer = {true, HTML, Problem};
    });
    const TWaitEnd End = WaitFor(
        GoneTest(Self), [&Answer] { return Answer->Arrived; }, PageTimeoutMs);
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
