// Renders in the real page loader against the fixture's scripted sites: what the scripts
// change, the bound of a page that never goes quiet, the phone, the refused schemes, a helper
// killed during a render, a render beside a search, and the page report's comparison.
#include "AuditWindow.h"
#include "FactComparison.h"
#include "FixtureScriptSites.h"
#include "PageReportWindow.h"
#include "RenderComparison.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <signal.h>

#include <optional>

namespace {

using C = TFactChange;

// Starts the render with a callback that stores its answer, then spins the event loop with
// qWaitFor for up to 40000 ms. It returns nullopt only when no answer came in that time, so every
// caller checks the optional before anything else.
std::optional<TRendered> Render(TWebBrowser &Browser, const std::string &URL, bool Phone = false)
{
    std::optional<TRendered> Answer;
    Browser.Render(QString::fromStdString(URL), Phone,
                   [&Answer](const TRendered &Rendered) { Answer = Rendered; });
    if (!QTest::qWaitFor([&Answer] { return Answer.has_value(); }, 40000))
        return std::nullopt;
    return Answer;
}

// A page loader of its own and the fixture it renders from.
struct TRenderer
{
    // The path is appended as it stands to the fixture's base URL, so it must begin with "/".
    std::optional<TRendered> Of(const std::string &Path, bool Phone = false)
    {
        return Render(Browser, Server.BaseURL() + Path, Phone);
    }
    // True only when an answer came, its failure is None and it holds HTML. The tests check this
    // before dereferencing Answer->HTML.
    bool Rendered(const std::optional<TRendered> &Answer) const
    {
        return Answer && Answer->Failure == TRenderFailure::None && Answer->HTML;
    }

    // Members are built in declaration order and destroyed in reverse, so the browser goes before
    // the server it renders from.
    TFixtureServer Server;
    TWebBrowser Browser;
};

// The rendered page's facts beside those of the page as the fixture serves it.
TFactComparison Compared(std::string_view Served, const TRendered &Answer)
{
    // A missing HTML is read as an empty page rather than dereferenced.
    return CompareFacts(ReadPageFacts(Served), ReadPageFacts(Answer.HTML.value_or("")));
}

// Rebuilds the bytes the fixture would send by joining the response's pieces. It keeps what
// follows the first "\r\n\r\n", the end of the headers, which is the body as served before any
// script runs.
std::string Served(std::string_view Path)
{
    const TFixtureResponse Response = FixtureScriptSite(Path);
    std::string Bytes;
    for (const TFixturePiece &Piece : Response.Pieces)
        Bytes += Piece.Bytes;
    return Bytes.substr(Bytes.find("\r\n\r\n") + 4);
}

// Finds the first row for the fact, or nullptr when the comparison has none.
const TFactRow *RowOf(const TFactComparison &Comparison, const std::string &Fact)
{
    for (const TFactRow &Row : Comparison.Rows)
        if (Row.Fact == Fact)
            return &Row;
    return nullptr;
}

} // namespace

class RenderTest : public QObject
{
    Q_OBJECT

private slots:
    void ScriptSetFactsShowAsChanged();
    void PageWithoutScriptsShowsNoChange();
    void PageThatNeverGoesQuietEndsAtTheBoundWithWhatItHas();
    void PhoneRenderSendsTheMobileAgentAndSeesTheMobileViewport_data();
    void PhoneRenderSendsTheMobileAgentAndSeesTheMobileViewport();
    void OtherSchemesAreRefused();
    void PageThatGoesToAFileStaysWhereItIs();
    void HelperKilledDuringARenderFailsItAndTheNextRenderStartsANewOne();
    void RenderAnswerDuringASearchsWaitDoesNotEndIt();
    void RowMenuRendersBesideThePageAsFetchedAndCopyAllCopiesBoth();
    void AuditCountsTheFactsChangedByScripts();
};

void RenderTest::ScriptSetFactsShowAsChanged()
{
    TRenderer Renderer;
    // The page's scripts change the title and add facts that the served page lacks.
    const std::optional<TRendered> Answer = Renderer.Of("/scripted/sets-facts.html");

    QVERIFY(Renderer.Rendered(Answer));
    // Not cut short: the page went quiet before the render's bound.
    QVERIFY(!Answer->CutShort);
    QCOMPARE(Answer->FinalURL, Renderer.Server.BaseURL() + "/scripted/sets-facts.html");
    const TFactComparison Comparison =
        Compared(Served("/scripted/sets-facts.html"), *Answer);
    QCOMPARE(*RowOf(Comparison, "title"),
             (TFactRow{"title", "Served title", "Rendered title", C::Changed}));
    QCOMPARE(*RowOf(Comparison, "canonical"),
             (TFactRow{"canonical", "", "https://scripted.example/canonical", C::Added}));
    QCOMPARE(*RowOf(Comparison, "description"),
             (TFactRow{"description", "", "Set by the script", C::Added}));
    // 1 changed + 3 added + 0 removed gives the 4 counted, out of the 8 rows of the comparison.
    QCOMPARE(QString::fromStdString(ComparisonSummary(Comparison)),
             QStringLiteral("Scripts changed 4 of 8 facts: 1 changed, 3 added, 0 removed"));
}

void RenderTest::PageWithoutScriptsShowsNoChange()
{
    TRenderer Renderer;
    const std::optional<TRendered> Answer = Renderer.Of("/site/meta.html");

    QVERIFY(Renderer.Rendered(Answer));
    // The served side is FixtureSitePage itself, so every one of its 11 facts should match the
    // rendered page.
    const TFactComparison Comparison = Compared(FixtureSitePage, *Answer);
    QCOMPARE(QString::fromStdString(ComparisonSummary(Comparison)),
             QStringLiteral("Scripts changed none of the 11 facts"));
}

void RenderTest::PageThatNeverGoesQuietEndsAtTheBoundWithWhatItHas()
{
    TRenderer Renderer;
    // The page's scripts keep fetching /scripted/tick.txt, so the page never goes quiet.
    const std::optional<TRendered> Answer = Renderer.Of("/scripted/never-quiet.html");

    QVERIFY(Renderer.Rendered(Answer));
    // The render stops at its bound, marks the answer CutShort and still returns the HTML it had
    // at that point.
    QVERIFY(Answer->CutShort);
    QCOMPARE(ReadPageFacts(*Answer->HTML).Title, "Still busy");
    // More than 10 tick requests shows the scripts kept running for a while before the cut.
    QVERIFY(RequestCount(Renderer.Server, "/scripted/tick.txt") > 10);
}

void RenderTest::PhoneRenderSendsTheMobileAgentAndSeesTheMobileViewport_data()
{
    QTest::addColumn<bool>("Phone");
    QTest::addColumn<QString>("Viewport");
    QTest::addColumn<bool>("Mobile");
    // The phone render expects a 412x915 viewport at ratio 2.6 and a mobile agent; the desktop
    // render expects 1366x768 at ratio 1 and no mobile agent.
    QTest::newRow("phone") << true << "412x915@2.6" << true;
    QTest::newRow("desktop") << false << "1366x768@1" << false;
}

void RenderTest::PhoneRenderSendsTheMobileAgentAndSeesTheMobileViewport()
{
    QFETCH(bool, Phone);
    QFETCH(QString, Viewport);
    QFETCH(bool, Mobile);
    TRenderer Renderer;
    const std::optional<TRendered> Answer = Renderer.Of("/scripted/viewport.html", Phone);

    QVERIFY(Renderer.Rendered(Answer));
    QString Seen, Agent;
    // The page's script writes the viewport and the agent it saw into meta tags named
    // seen-viewport and seen-agent, and this loop reads them back.
    for (const TMetaTag &Tag : ReadPageFacts(*Answer->HTML).MetaTags) {
        if (Tag.Name == "seen-viewport")
            Seen = QString::fromStdString(Tag.Content);
        if (Tag.Name == "seen-agent")
            Agent = QString::fromStdString(Tag.Content);
    }
    QCOMPARE(Seen, Viewport);
    QCOMPARE(Agent.contains(QStringLiteral(" Mobile Safari/")), Mobile);
    QString Sent;
    // Keeps the last request for the page. The agent the script saw must be the one sent in the
    // request's User-Agent header.
    for (const std::string &Request : Renderer.Server.Requests())
        if (Request.starts_with("GET /scripted/viewport.html "))
            Sent = QString::fromStdString(Request);
    QVERIFY(Sent.contains(QStringLiteral("User-Agent: ") + Agent + QStringLiteral("\r\n")));
}

void RenderTest::OtherSchemesAreRefused()
{
    // No fixture is needed: a file: URL is refused before anything loads.
    TWebBrowser Browser;
    const std::optional<TRendered> Answer = Render(Browser, "file:///etc/hostname");

    QVERIFY(Answer);
    QCOMPARE(Answer->Failure, TRenderFailure::RefusedScheme);
    QVERIFY(!Answer->HTML);
    // The refused answer keeps the asked URL as its final URL and holds no HTML.
    QCOMPARE(Answer->FinalURL, "file:///etc/hostname");
    QCOMPARE(Answer->FailureReason,
             "Only http and https pages are rendered, not file: file:///etc/hostname");
}

// The browser refuses it before the render's own check would: the page stays where it is.
void RenderTest::PageThatGoesToAFileStaysWhereItIs()
{
    TRenderer Renderer;
    const std::optional<TRendered> Answer = Renderer.Of("/scripted/to-file.html");

    QVERIFY(Renderer.Rendered(Answer));
    // The final URL is still the fixture page, and its title is the one it had before the script
    // tried to leave.
    QCOMPARE(Answer->FinalURL, Renderer.Server.BaseURL() + "/scripted/to-file.html");
    QCOMPARE(ReadPageFacts(*Answer->HTML).Title, "Going local");
}

void RenderTest::HelperKilledDuringARenderFailsItAndTheNextRenderStartsANewOne()
{
    TFixtureServer Server;
    TWebBrowser Browser;
    pid_t Killed = 0;
    // Fires on the first request for the page, while the render is under way, and kills the helper
    // process by its id with SIGKILL.
    TOnRequest AtPage(Server, "/scripted/never-quiet.html", 1, [&] {
        Killed = pid_t(Browser.HelperProcessId());
        kill(Killed, SIGKILL);
    });
    const std::optional<TRendered> Failed =
        Render(Browser, Server.BaseURL() + "/scripted/never-quiet.html");

    QVERIFY(Failed);
    // The killed helper fails the render that was running instead of leaving it waiting.
    QCOMPARE(Failed->Failure, TRenderFailure::HelperNotRunning);
    QCOMPARE(Failed->FailureReason, "The page loader stopped: it crashed or was killed");

    // The same browser renders again without being rebuilt.
    const std::optional<TRendered> Next = Render(Browser, Server.BaseURL() + "/site/meta.html");
    QVERIFY(Next);
    QCOMPARE(Next->Failure, TRenderFailure::None);
    // A different process id shows that the next render started a new helper.
    QVERIFY(Browser.HelperProcessId() != Killed);
}

// A render asked and answered while the search's page 1 loads slowly.
void RenderTest::RenderAnswerDuringASearchsWaitDoesNotEndIt()
{
    TWindowOnFixture Window(QStringLiteral("slow"));
    auto &[Server, Form, Boxes] = Window;
    std::optional<TRendered> Answer;
    QString StatusAtAnswer;
    int RowsAtAnswer = -1;
    // On the first /search request, a render is asked for. Its callback records the status text
    // and the row count at the moment the answer arrives.
    TOnRequest AtPage1(Server, "/search", 1, [&] {
        Form.WebBrowser1->Render(QString::fromStdString(Server.BaseURL() + "/site/meta.html"),
                                 false, [&](const TRendered &Rendered) {
                                     Answer = Rendered;
                                     StatusAtAnswer = Form.Label3->text();
                                     RowsAtAnswer = Form.ListView1->topLevelItemCount();
                                 });
    });

    // The checks right after the click rely on the search having run to its end while the click
    // was handled.
    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QVERIFY(Answer);
    QCOMPARE(Answer->Failure, TRenderFailure::None);
    // The answer came while page 1 was still loading and before any row was listed.
    QCOMPARE(StatusAtAnswer, QStringLiteral("Searching Google, with slow - page 1"));
    QCOMPARE(RowsAtAnswer, 0);
    QVERIFY(Boxes.Seen.isEmpty());
    // Both pages were still listed afterwards, ranked from 1 and from 11, so the render's answer
    // did not end the search.
    QCOMPARE(RowsOf(Form.ListView1),
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    VerifyIdle(Form);
}

// The row has not been fetched: the menu's command fetches it first, then renders.
void RenderTest::RowMenuRendersBesideThePageAsFetchedAndCopyAllCopiesBoth()
{
    TFixtureServer Server;
    TForm1 Form;
    TMessageBoxAnswerer Boxes;
    // The only row is the scripted page, and it has not been fetched yet.
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/scripted/sets-facts.html")});
    Form.show();
    Form.ListView1->setFocus();
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(0));
    // Once the next menu shows, this picks its "Render the page" command; the Menu key on the
    // focused list opens that menu.
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Render the page")); });
    QTest::keyClick(Form.ListView1, Qt::Key_Menu);

    TPageReportWindow *Report = nullptr;
    // Polls for up to 40000 ms until the report exists as a child of the form and its rendering
    // table has rows. The assignment inside the condition keeps the pointer for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT((Report = Form.findChild<TPageReportWindow *>()) &&
                                 Report->Rendering->Facts->rowCount() > 0,
                             40000);
    const TRenderComparison &Rendering = *Report->Rendering;
    // A render asked from the menu shows its own part of the report.
    QCOMPARE(Report->Parts->currentWidget(), Report->Rendering);
    QCOMPARE(Rendering.Summary->text(),
             QStringLiteral("Scripts changed 4 of 8 facts: 1 changed, 3 added, 0 removed"));
    // Reads the text of every column of one row of the facts table.
    const auto Row = [&Rendering](int Index) {
        QStringList Cells;
        for (int Column = 0; Column < Rendering.Facts->columnCount(); ++Column)
            Cells << Rendering.Facts->item(Index, Column)->text();
        return Cells;
    };
    QCOMPARE(Row(0), QStringList({"title", "Served title", "Rendered title", "changed"}));
    // A fact the scripts left alone shows empty values and a blank change cell.
    QCOMPARE(Row(2), QStringList({"robots", "", "", ""}));
    // The background of a changed row differs from that of an unchanged one.
    QVERIFY(Rendering.Facts->item(0, 1)->background() != Rendering.Facts->item(2, 1)->background());
    QVERIFY(Boxes.Seen.isEmpty());

    QTest::mouseClick(Report->CopyAll, Qt::LeftButton);
    const QString Copied = QApplication::clipboard()->text();
    // The copied text holds the summary, a tab-separated header and the title row, each on its own
    // line.
    QVERIFY(Copied.contains(QStringLiteral("\nScripts changed 4 of 8 facts: 1 changed, 3 added, "
                                           "0 removed\nFact\tServed\tRendered\tChange\n"
                                           "title\tServed title\tRendered title\tchanged\n")));
}

void RenderTest::AuditCountsTheFactsChangedByScripts()
{
    TFixtureServer Server;
    TForm1 Form;
    TAuditWindow Audit(&Form);
    // With pages rendered, the audit fills a "Changed by scripts" column for each page it checks.
    Audit.RenderPages->setChecked(true);
    Audit.Audit({{1, Server.BaseURL() + "/scripted/sets-facts.html"},
                 {2, Server.BaseURL() + "/site/meta.html"},
                 {3, Server.BaseURL() + "/scripted/noindex.html"}},
                {}, {});

    // The column is found by its header text, so the test does not depend on the column order.
    int Column = -1;
    for (int I = 0; I < Audit.Table->columnCount(); ++I)
        if (Audit.Table->horizontalHeaderItem(I)->text() == QStringLiteral("Changed by scripts"))
            Column = I;
    QVERIFY(Column >= 0);
    const auto Cell = [&](int Row) { return Audit.Table->item(Row, Column); };
    // A cell counts as done once it exists and no longer reads "rendering". The Cell check covers
    // a row that has no item yet.
    const auto Counted = [&](int Row) {
        return Cell(Row) && Cell(Row)->text() != QStringLiteral("rendering");
    };
    QTRY_VERIFY_WITH_TIMEOUT(Counted(0) && Counted(1) && Counted(2), 40000);
    QCOMPARE(Cell(0)->text(), QStringLiteral("4"));
    // The tooltip names each changed fact with its kind, one per line, in the same 4 the cell
    // counts.
    QCOMPARE(Cell(0)->toolTip(),
             QStringLiteral("title (changed)\ndescription (added)\ncanonical (added)\n"
                            "meta name=\"description\" (added)"));
    QCOMPARE(Cell(1)->text(), QStringLiteral("0"));
    // A page with no change has an empty tooltip.
    QCOMPARE(Cell(1)->toolTip(), QString());
    QCOMPARE(Cell(2)->text(), QStringLiteral("2"));
}

int main(int argc, char **argv)
{
    return WindowTestMain<RenderTest>(argc, argv);
}

#include "RenderTest.moc"
