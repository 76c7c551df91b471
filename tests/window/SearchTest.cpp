// The search, run in the real window with the real browser against the fixture server.
#include "WindowTestSupport.h"

#include <QtTest>

#include <cstring>

namespace {

// The message every failed page load is expected to show.
const QString ConnectFailure =
    QStringLiteral("Unable to connect to google, check your internet connection and try again");

} // namespace

class SearchTest : public QObject
{
    Q_OBJECT

private slots:
    void WholeSearchListsBothPagesInOrder();
    void EmptyKeywordBoxShowsTheErrorAndLoadsNothing();
    void StopDuringPage1WaitEndsAfterParsingWithoutListing();
    void SearchStartedInsideAStoppedOneRunsFirstThenTheOldOneGoesOn();
    void FailedLoadEndsTheRunWithTheConnectMessage();
    void DocumentWithoutBodyIsAnUnguardedErrorThatStopThenClears();
    void PageScriptDialogsNeverReachTheUser();
    void WindowDeletedDuringAWaitEndsTheHandlerQuietly();
    void ClosingTheWindowDuringAWaitEndsTheProgramPromptly();
};

void SearchTest::WholeSearchListsBothPagesInOrder()
{
    // The keywords hold "%1", so the check sees it sent percent-encoded as "%251" and still shown
    // literally in the status line.
    TWindowOnFixture Window(QStringLiteral("two %1 words"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    int GaugeAtPage2 = -1;
    QString StatusAtPage2;
    bool BusyAtPage2 = false;
    // Runs on the second /search request, while the run waits for page 2, and records the window's
    // state at that moment.
    TOnRequest AtPage2(Server, "/search", 2, [&] {
        GaugeAtPage2 = Form.vxCoolGauge1->Progress();
        StatusAtPage2 = Form.Label3->text();
        BusyAtPage2 = !Form.Image1->isHidden() && Form.Image2->isHidden() &&
                      !Form.Button1->isEnabled() && Form.Button3->isEnabled();
    });

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QStringList Targets;
    // Each request's line is cut at " HTTP/" to leave the method and target.
    for (const std::string &Request : Server.Requests())
        if (Request.starts_with("GET /search"))
            Targets << QString::fromStdString(Request.substr(0, Request.find(" HTTP/")));
    QVERIFY(Boxes.Seen.isEmpty());
    // Page 2's query puts q first and adds start=10&sa=N.
    QCOMPARE(Targets,
             QStringList({"GET /search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=two%20%251%20words",
                          "GET /search?q=two%20%251%20words&hl=en&lr=&ie=UTF-8&oe=UTF-8&start="
                          "10&sa=N"}));
    // Page 1 keeps more than 10 links, yet the expected rows still rank page 2 from 11, not from
    // page 1's count plus one.
    QVERIFY(Server.KeptLinks(1).size() > 10);
    QCOMPARE(RowsOf(Form.ListView1),
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    // The gauge has counted page 1's kept links by the time page 2 is requested.
    QCOMPARE(GaugeAtPage2, int(Server.KeptLinks(1).size()));
    QCOMPARE(StatusAtPage2, QStringLiteral("Searching Google, with two %1 words - page 2"));
    QVERIFY(BusyAtPage2);
    VerifyIdle(Form);
}

void SearchTest::EmptyKeywordBoxShowsTheErrorAndLoadsNothing()
{
    TWindowOnFixture Window;
    auto &[Server, Form, Boxes] = Window;
    // An old row, to show the list is cleared even though no search is made.
    new QTreeWidgetItem(Form.ListView1, {"1", "http://old.example/"});

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(Boxes.Seen.size(), 1);
    QCOMPARE(Boxes.Seen[0].Title, QStringLiteral("Error"));
    QCOMPARE(Boxes.Seen[0].Text, QStringLiteral("You must have a keyword to search for"));
    QCOMPARE(Boxes.Seen[0].Icon, QMessageBox::Critical);
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    QCOMPARE(SearchRequestCount(Server), 0);
    // A refused start still leaves the stop flag set.
    QVERIFY(Form.StopRequested);
    VerifyIdle(Form);
}

void SearchTest::StopDuringPage1WaitEndsAfterParsingWithoutListing()
{
    TWindowOnFixture Window(QStringLiteral("slow"));
    auto &[Server, Form, Boxes] = Window;
    QString StatusAfterStop;
    bool SearchEnabledAfterStop = false;
    TOnRequest AtPage1(Server, "/search", 1, [&] {
        // Stop is pressed while page 1 is still pending.
        QTest::mouseClick(Form.Button3, Qt::LeftButton);
        StatusAfterStop = Form.Label3->text();
        SearchEnabledAfterStop =
            Form.Button1->isEnabled() && !Form.Button3->isEnabled() && !Form.Image1->isHidden();
    });

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(StatusAfterStop, QStringLiteral("Not connected - not doing anything"));
    QVERIFY(SearchEnabledAfterStop);
    QVERIFY(Boxes.Seen.isEmpty());
    QCOMPARE(SearchRequestCount(Server), 1);
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    // Page 1 was parsed, and its links were neither filtered nor listed.
    const TStringList &Links = Form.vxHTMLParser1.Parsed.Hyperlinks;
    // A google link among the parsed links shows that the parse was kept unfiltered.
    QVERIFY(std::any_of(Links.begin(), Links.end(),
                        [](const std::string &L) { return L.find("google") != L.npos; }));
    VerifyIdle(Form);
}

void SearchTest::SearchStartedInsideAStoppedOneRunsFirstThenTheOldOneGoesOn()
{
    TWindowOnFixture Window(QStringLiteral("slow"));
    auto &[Server, Form, Boxes] = Window;
    QStringList RowsOfNestedRun;
    TOnRequest AtPage1(Server, "/search", 1, [&] {
        QTest::mouseClick(Form.Button3, Qt::LeftButton);
        Form.Edit2->setText(QStringLiteral("nested"));
        QTest::mouseClick(Form.Button1, Qt::LeftButton); // runs to its end in here
        RowsOfNestedRun = RowsOf(Form.ListView1);
    });

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    const QStringList Nested =
        RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11);
    QVERIFY(Boxes.Seen.isEmpty());
    QCOMPARE(RowsOfNestedRun, Nested);
    // The old run took the document the browser held then (the nested run's page 2) as its
    // page 1, then loaded its own page 2, numbering both by its own pages.
    QCOMPARE(RowsOf(Form.ListView1),
             Nested + RankedRows(Server.KeptLinks(2), 1) + RankedRows(Server.KeptLinks(2), 11));
    // Four requests: the old run's page 1, the nested run's two pages, and the old run's page 2.
    QCOMPARE(SearchRequestCount(Server), 4);
    VerifyIdle(Form);
}

void SearchTest::FailedLoadEndsTheRunWithTheConnectMessage()
{
    TForm1 Form;
    Form.SearchHost = QStringLiteral("127.0.0.1:%1").arg(FixtureClosedPort());
    Form.Edit2->setText(QStringLiteral("anything"));
    TMessageBoxAnswerer Boxes;

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(Boxes.Seen.size(), 1);
    QCOMPARE(Boxes.Seen[0].Title, QStringLiteral("Error"));
    QCOMPARE(Boxes.Seen[0].Text, ConnectFailure);
    QVERIFY(Form.StopRequested);
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    QCOMPARE(Form.vxHTMLParser1.Parsed.Hyperlinks.Count(), 0); // the error page is not parsed
    VerifyIdle(Form);
}

void SearchTest::DocumentWithoutBodyIsAnUnguardedErrorThatStopThenClears()
{
    // The fixture answers "svg" with a document that has no body.
    TWindowOnFixture Window(QStringLiteral("svg"));
    auto &[Server, Form, Boxes] = Window;

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(Boxes.Seen.size(), 1);
    QCOMPARE(Boxes.Seen[0].Title, QStringLiteral("Sorvane"));
    QCOMPARE(Boxes.Seen[0].Text, QStringLiteral("The loaded document has no body."));
    QCOMPARE(Boxes.Seen[0].Icon, QMessageBox::Critical);
    // The run ended at the error: nothing returned to idle.
    QVERIFY(!Form.Button1->isEnabled());
    QVERIFY(Form.Button3->isEnabled());
    QCOMPARE(Form.Label3->text(), QStringLiteral("Searching Google, with svg - page 1"));
    QVERIFY(!Form.Image1->isHidden());
    QVERIFY(Form.Image2->isHidden());

    // Stop brings the buttons and status back, though not the pictures.
    QTest::mouseClick(Form.Button3, Qt::LeftButton);

    QVERIFY(Form.StopRequested);
    QVERIFY(Form.Button1->isEnabled());
    QVERIFY(!Form.Button3->isEnabled());
    QCOMPARE(Form.Label3->text(), QStringLiteral("Not connected - not doing anything"));
    QVERIFY(!Form.Image1->isHidden()); // Stop leaves the busy picture
}

void SearchTest::PageScriptDialogsNeverReachTheUser()
{
    // The "alert" pages are expected to open script dialogs, and none may appear as a message box.
    TWindowOnFixture Window(QStringLiteral("alert"));
    auto &[Server, Form, Boxes] = Window;

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QVERIFY(Boxes.Seen.isEmpty());
    QCOMPARE(SearchRequestCount(Server), 2);
    // Both pages load, and every kept link is listed.
    QCOMPARE(Form.ListView1->topLevelItemCount(),
             int(Server.KeptLinks(1).size() + Server.KeptLinks(2).size()));
}

void SearchTest::WindowDeletedDuringAWaitEndsTheHandlerQuietly()
{
    TFixtureServer Server;
    // Created on the heap because the callback deletes it.
    auto *Form = new TForm1;
    Form->SearchHost = HostOf(Server);
    Form->Edit2->setText(QStringLiteral("slow"));
    // QPointer becomes null when the form is deleted, so the test can check the deletion without
    // touching the freed form.
    QPointer<TForm1> Watch(Form);
    TOnRequest AtPage1(Server, "/search", 1, [&] { delete Form; });

    // Called directly. After deletion, Form is not used again.
    Form->Button1Click();

    // The handler returned after the window was gone.
    QVERIFY(Watch.isNull());
    QCOMPARE(SearchRequestCount(Server), 1);
}

// Runs in the child process that main starts for "--close-during-search". It has its own
// QApplication and a form aimed at Host, and the search is started by a click inside the helper.
static int CloseDuringSearch(const QString &Host, int argc, char **argv)
{
    QApplication Application(argc, argv);
    TForm1 Form;
    Form.SearchHost = Host;
    Form.Edit2->setText(QStringLiteral("slow"));
    return RunAndCloseDuringTheWait(Form, [&Form] { Form.Button1->click(); });
}

void SearchTest::ClosingTheWindowDuringAWaitEndsTheProgramPromptly()
{
    TFixtureServer Server;
    // The predicate is true once the server has seen a search request, which shows the child is
    // waiting for page 1.
    VerifyChildEndsPromptlyAfterClose({"--close-during-search", HostOf(Server)},
                                      [&Server] { return SearchRequestCount(Server) > 0; });
    QCOMPARE(SearchRequestCount(Server), 1); // it was still waiting for page 1
}

int main(int argc, char **argv)
{
    // Maps the child-process option to CloseDuringSearch.
    return WindowTestMain<SearchTest>(argc, argv, {{"--close-during-search", CloseDuringSearch}});
}

#include "SearchTest.moc"
