// The audit of a search's results: the real audit window fetching fixture pages side by side,
// what each row says of its page, the marks, stopping, the copies, and how it opens from the
// main window and the search report.
#include "AuditWindow.h"
#include "FixtureCertificates.h"
#include "PageInspection.h"
#include "SearchReportWindow.h"
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

using namespace std::chrono_literals;

// A page whose canonical link points at /site/a.html and whose body has two H1 headings. Its row
// reads "2: One", is marked in the H1 column and counts as not indexable.
constexpr std::string_view CanonicalElsewhere =
    "<html><head><title>Elsewhere</title><link rel=\"canonical\" href=\"/site/a.html\">"
    "<meta name=\"description\" content=\"Metal strings\"></head>"
    "<body><h1>One</h1><h1>Two</h1></body></html>";

// A title far wider than a result shows, and no description.
constexpr std::string_view LongTitle =
    "<html><head><title>A very long title about metal music that no engine shows in full in "
    "its result</title></head><body><h1>Metal</h1></body></html>";

// The cells of Row that the cases compare, " | " between them.
QString Cells(const TAuditWindow &Audit, int Row, std::initializer_list<int> Columns)
{
    // A missing cell gives empty text, so the row of a failed fetch still joins with the same
    // number of separators.
    QStringList Texts;
    for (const int Column : Columns) {
        const QTableWidgetItem *Cell = Audit.Table->item(Row, Column);
        Texts << (Cell ? Cell->text() : QString());
    }
    return Texts.join(QStringLiteral(" | "));
}

bool Marked(const TAuditWindow &Audit, int Row, int Column)
{
    const QTableWidgetItem *Cell = Audit.Table->item(Row, Column);
    // A mark needs both signs, so a cell coloured without an explanation, or explained without
    // colour, does not count.
    return Cell && !Cell->toolTip().isEmpty() && Cell->background().style() != Qt::NoBrush;
}

std::vector<TAuditTarget> TargetsOf(const std::vector<std::string> &URLs)
{
    std::vector<TAuditTarget> Targets;
    for (const std::string &URL : URLs)
        Targets.push_back({int(Targets.size()) + 1, URL});
    return Targets;
}

TAuditWindow *AuditWindowOf(const QWidget &Form)
{
    // The audit window is found by object name among the form's descendants.
    return Form.findChild<TAuditWindow *>(QStringLiteral("Audit"));
}

using enum TAuditWindow::TColumn;

} // namespace

class AuditTest : public QObject
{
    Q_OBJECT

private slots:
    void RowsSayWhatEachPageDoes();
    void StopEndsEveryFetchAndKeepsTheRowsThatArrived();
    void CopiesTheRowsAsTextAndMarkdown();
    void OpensFromTheMainWindowAndTheSearchReport();
    void ClosingTheWindowDuringTheAuditEndsTheProgramPromptly();
    void FollowsTheDemoSitesToHTTPSAndBack();
};

void AuditTest::RowsSayWhatEachPageDoes()
{
    TFixtureServer Server;
    // Each route sets up one thing a row must show: a noindex header, a canonical link elsewhere,
    // or a long title. /redirect and /status/404 are served by the fixture as it is.
    Server.SetRoute("/noindex",
                    FixtureAnswer(200, FixtureSitePage, "text/html", "X-Robots-Tag: noindex\r\n"));
    Server.SetRoute("/elsewhere", FixtureAnswer(200, CanonicalElsewhere));
    Server.SetRoute("/long", FixtureAnswer(200, LongTitle));
    // The header, then silence for longer than the fetch waits for data.
    TFixtureResponse Silent;
    Silent.Add("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100\r\n\r\n");
    Silent.Add("<html>", 60s);
    Server.SetRoute("/silent", Silent);
    const std::string Base = Server.BaseURL();
    // The URL on FixtureClosedPort() gives row 6, a fetch that fails with no status at all.
    const std::string Refused =
        "http://127.0.0.1:" + std::to_string(FixtureClosedPort()) + "/site/a.html";
    TAuditWindow Audit;
    QSignalSpy Finished(&Audit, &TAuditWindow::Finished);
    Audit.show();
    // Keywords match case-blind: "metal" is found in "Metal music", and "Music" in the
    // description, as the Keywords in column shows.
    Audit.Audit(TargetsOf({Base + "/redirect", Base + "/noindex", Base + "/elsewhere",
                           Base + "/long", Base + "/status/404", Refused, Base + "/silent"}),
                {"metal", "Music"}, {});
    QVERIFY(Finished.wait(30000));

    const std::initializer_list<int> Shown = {cPosition,   cStatus,           cTitle,
                                              cTitleWidth, cDescriptionWidth, cH1,
                                              cCanonical,  cIndexable,        cKeywordsIn};
    // Rows 1 and 2 serve the same fixture page, so they share these cells: a 12-character title
    // 101 px wide, a 30-character description, one H1 and no canonical link.
    const QString Site = QStringLiteral("Fixture Site | 12 chars, 101 px | 30 chars, 188 px | "
                                        "1: Metal music | none | ");
    const QStringList Expected = {
        "1 | 302 > 200 | " + Site +
            "yes | title: none; description: metal, Music; H1: metal, Music; URL: none",
        "2 | 200 | " + Site +
            "no: noindex in the X-Robots-Tag header | title: none; description: metal, Music; "
            "H1: metal, Music; URL: none",
        QStringLiteral("3 | 200 | Elsewhere | 9 chars, 93 px | 13 chars, 79 px | 2: One | %1 | "
                       "no: canonical to %1 | title: none; description: metal; H1: none; "
                       "URL: none")
            .arg(QString::fromStdString(Base + "/site/a.html")),
        "4 | 200 | A very long title about metal music that no engine shows in full in its "
        "result | 78 chars, 651 px | 0 chars, 0 px | 1: Metal | none | yes | title: metal, "
        "Music; description: none; H1: metal; URL: none",
        "5 | 404 |  |  |  |  |  | no: status 404 | ",
        "6 | failed |  |  |  |  |  | no: The server could not be reached; it may be down, or the "
        "network may be off. | ",
        "7 | 200, failed |  |  |  |  |  | no: The server took too long to answer; try again later. "
        "| ",
    };
    // There is one row per target, in target order, failures included.
    QCOMPARE(Audit.Table->rowCount(), int(Expected.size()));
    for (int Row = 0; Row < Audit.Table->rowCount(); ++Row)
        QCOMPARE(Cells(Audit, Row, Shown), Expected[Row]);
    // The marks follow from the pages: the noindex row's Indexable, row 3's second H1, and row 4's
    // long title and empty description. Row 1 has neither an Indexable mark nor a title-width
    // mark.
    QVERIFY(!Marked(Audit, 0, cIndexable));
    QVERIFY(Marked(Audit, 1, cIndexable));
    QVERIFY(Marked(Audit, 2, cH1));
    QVERIFY(Marked(Audit, 3, cTitleWidth));
    QVERIFY(Marked(Audit, 3, cDescriptionWidth));
    QVERIFY(!Marked(Audit, 0, cTitleWidth));
    QCOMPARE(Audit.Count->text(), QStringLiteral("7 of 7 pages"));
    QCOMPARE(Audit.Progress->value(), 7);

    // Sorted by the last status, a fetch without one last.
    Audit.Table->sortByColumn(cStatus, Qt::AscendingOrder);
    QCOMPARE(Cells(Audit, 5, {cPosition, cStatus}), QStringLiteral("5 | 404"));
    QCOMPARE(Cells(Audit, 6, {cPosition, cStatus}), QStringLiteral("6 | failed"));
}

void AuditTest::StopEndsEveryFetchAndKeepsTheRowsThatArrived()
{
    TFixtureServer Server;
    const std::string Base = Server.BaseURL();
    TAuditWindow Audit;
    QSignalSpy Finished(&Audit, &TAuditWindow::Finished);
    Audit.show();
    QVERIFY(QTest::qWaitForWindowActive(&Audit));
    // One good page sits between two stalls. Once it arrives the count reads 1 of 3, while the
    // stalls keep the audit running.
    Audit.Audit(TargetsOf({Base + "/stall", Base + "/site/a.html", Base + "/stall"}), {}, {});
    QTRY_COMPARE_WITH_TIMEOUT(Audit.Count->text(), QStringLiteral("1 of 3 pages"), 10000);
    QVERIFY(Audit.Running());
    // Esc closes the window, which ends every fetch: the stalled ones would go on for
    // FixtureStallLimit, three times as long as this wait.
    QTest::keyClick(&Audit, Qt::Key_Escape);
    QVERIFY(!Audit.isVisible());
    QVERIFY(Finished.wait(5000));
    // The stalled rows say "stopped" while the row that arrived keeps its 200, and Stop is
    // disabled once the audit has ended.
    QCOMPARE(Cells(Audit, 0, {cStatus}), QStringLiteral("stopped"));
    QCOMPARE(Cells(Audit, 1, {cStatus}), QStringLiteral("200"));
    QCOMPARE(Cells(Audit, 2, {cStatus}), QStringLiteral("stopped"));
    QVERIFY(!Audit.StopButton->isEnabled());
}

void AuditTest::CopiesTheRowsAsTextAndMarkdown()
{
    TFixtureServer Server;
    TAuditWindow Audit;
    QSignalSpy Finished(&Audit, &TAuditWindow::Finished);
    Audit.show();
    // Two error statuses give rows with almost every column empty, which keeps the copied text
    // predictable.
    Audit.Audit(TargetsOf({Server.BaseURL() + "/status/500", Server.BaseURL() + "/status/410"}), {},
                {});
    QVERIFY(Finished.wait(10000));
    const QString URL = QString::fromStdString(Server.BaseURL());
    const QString Header = QStringLiteral(
        "Position\tURL\tStatus\tTime (ms)\tSize\tTitle\tTitle width\tDescription\tDescription "
        "width\tH1\tCanonical\tIndexable\threflang\tOpen Graph\tStructured data\tKeywords in\t"
        "Changed by scripts\n");
    // A row has the header's 17 fields: position, URL and status, eight empty fields, the
    // Indexable reason, then five more empty fields.
    const auto Row = [&](int Position, const QString &Status) {
        return QString::number(Position) + '\t' + URL + "/status/" + Status + '\t' + Status +
               "\t\t\t\t\t\t\t\t\tno: status " + Status + "\t\t\t\t\t\n";
    };
    QTest::mouseClick(Audit.CopyAll, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), Header + Row(1, "500") + Row(2, "410"));

    Audit.Table->selectRow(1);
    // Ctrl+C copies only the selected row, without the header.
    QTest::keyClick(Audit.Table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), Row(2, "410"));

    QTest::mouseClick(Audit.CopyMarkdown, Qt::LeftButton);
    const QStringList Lines = QApplication::clipboard()->text().split(u'\n');
    QCOMPARE(Lines[0], QStringLiteral("| Position | URL | Status | Time (ms) | Size | Title | "
                                      "Title width | Description | Description width | H1 | "
                                      "Canonical | Indexable | hreflang | Open Graph | "
                                      "Structured data | Keywords in | Changed by scripts |"));
    // The Markdown copy is a header row, then a separator row of "---" cells, then one line per
    // row.
    QVERIFY(Lines[1].startsWith(QStringLiteral("| --- | --- |")));
    QVERIFY2(Lines[2].startsWith("| 1 | " + URL + "/status/500 | 500 | "), qPrintable(Lines[2]));
}

void AuditTest::OpensFromTheMainWindowAndTheSearchReport()
{
    TWindowOnFixture Window(QStringLiteral("fixture"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    // The search must end without any message box; if one appeared, the first one's text is
    // printed.
    QVERIFY2(Boxes.Seen.isEmpty(), Boxes.Seen.isEmpty() ? "" : qPrintable(Boxes.Seen[0].Text));
    QCOMPARE(Form.ListView1->topLevelItemCount(), 20);

    // Ctrl+Shift+A opens the audit as its own top-level window, found below as a child of the
    // form.
    QTest::keyClick(&Form, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    TAuditWindow *Audit = AuditWindowOf(Form);
    QVERIFY(Audit && Audit->isVisible() && Audit->isWindow());
    QTRY_VERIFY_WITH_TIMEOUT(!Audit->Running(), 30000);
    // The engine's organic results: ten on page 1 (its last two links stand beyond them), then
    // the eight of page 2.
    QCOMPARE(Audit->Count->text(), QStringLiteral("18 of 18 pages"));
    // Row 0 is the first kept link of page 1 and row 10 the first of page 2, so the rows follow
    // the engine's pages in order.
    QCOMPARE(Cells(*Audit, 0, {cPosition, cURL, cStatus}),
             QStringLiteral("1 | %1 | 200").arg(QString::fromStdString(Server.KeptLinks(1)[0])));
    QCOMPARE(Cells(*Audit, 10, {cPosition, cURL, cStatus}),
             QStringLiteral("11 | %1 | 200").arg(QString::fromStdString(Server.KeptLinks(2)[0])));
    // The main window's gauge and status text stay as the search left them.
    VerifyIdle(Form);

    Audit->close();
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::keyClick(&Form, Qt::Key_R, Qt::ControlModifier);
    auto *Report = Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"));
    QVERIFY(Report);
    QCOMPARE(Report->Audit->text(), QStringLiteral("Audit these results"));
    // The spy is made after the first audit ended, so it waits only for the run started from the
    // report, in the same window shown again.
    QSignalSpy Finished(Audit, &TAuditWindow::Finished);
    QTest::mouseClick(Report->Audit, Qt::LeftButton);
    QVERIFY(Audit->isVisible());
    QVERIFY(Finished.wait(30000));
    QCOMPARE(Audit->Count->text(), QStringLiteral("18 of 18 pages"));
}

void AuditTest::ClosingTheWindowDuringTheAuditEndsTheProgramPromptly()
{
    TFixtureServer Server;
    // The program runs with --audit-and-close on /stall and closes once both requests have
    // arrived; it must then end promptly.
    VerifyChildEndsPromptlyAfterClose(
        {QStringLiteral("--audit-and-close"), QString::fromStdString(Server.BaseURL() + "/stall")},
        [&Server] { return RequestCount(Server, "/stall") == 2; });
    // After the program ends the count is still 2, so closing sent no further request to /stall.
    QCOMPARE(RequestCount(Server, "/stall"), 2);
}

// The offline demo's small web as the demo serves it: a fixture server of each scheme, each the
// other's twin, the searches sent to the http one and the fetches trusting the https one's
// authority.
void AuditTest::FollowsTheDemoSitesToHTTPSAndBack()
{
    TFixtureCertificates Certificates;
    TWindowOnFixture Window(QStringLiteral("audit"));
    auto &[Plain, Form, Boxes] = Window;
    TFixtureServer Secure(Certificates.ServerTLS());
    // Each server gets the other's address so that the demo pages can redirect between schemes,
    // and the fetches trust the fixture CA given through HTTPSCAFile.
    Plain.SetTwin(Secure.BaseURL());
    Secure.SetTwin(Plain.BaseURL());
    Form.HTTPSCAFile = Certificates.CAFile();
    const QString Http = QString::fromStdString(Plain.BaseURL() + "/demo/");
    const QString Https = QString::fromStdString(Secure.BaseURL() + "/demo/");

    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    QVERIFY2(Boxes.Seen.isEmpty(), Boxes.Seen.isEmpty() ? "" : qPrintable(Boxes.Seen[0].Text));
    // The list keeps the http links alone; the audit takes every result of the engine.
    QCOMPARE(RowsOf(Form.ListView1),
             QStringList({"1 " + Http + "shop.html", "2 " + Http + "moved.html",
                          "3 " + Http + "secure.html", "4 " + Http + "copy.html",
                          "11 " + Http + "hidden.html", "12 " + Http + "long.html",
                          "13 " + Http + "product.html", "14 " + Http + "slow.html",
                          QStringLiteral("15 http://127.0.0.1:1/demo/refused.html")}));

    QTest::keyClick(&Form, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    auto *Audit = Form.findChild<TAuditWindow *>(QStringLiteral("Audit"));
    QVERIFY(Audit);
    QTRY_VERIFY_WITH_TIMEOUT(!Audit->Running(), 30000);
    QCOMPARE(Audit->Count->text(), QStringLiteral("10 of 10 pages"));
    // Linked with http, the checkout moved to https, where its canonical names itself.
    QCOMPARE(Cells(*Audit, 2, {cPosition, cURL, cStatus, cTitle, cCanonical, cIndexable}),
             "3 | " + Http + "secure.html | 301 > 200 | Metal strings, sent safely | self | yes");
    // InspectionOf takes the row, 2 for position 3, and gives the fetch's details, here the https
    // address it ended on.
    const std::shared_ptr<const TInspection> Moved = Audit->InspectionOf(2);
    QVERIFY(Moved);
    QCOMPARE(QString::fromStdString(Moved->FinalURL), Https + "secure.html");
    // Linked with https, the picks went back to http: the hop is a downgrade.
    QCOMPARE(Cells(*Audit, 3, {cPosition, cURL, cStatus, cTitle, cIndexable}),
             "4 | " + Https +
                 "picks.html | 301 > 200 (to http) | Metal picks, on plain http | yes");
    const std::shared_ptr<const TInspection> Back = Audit->InspectionOf(3);
    QVERIFY(Back);
    QCOMPARE(QString::fromStdString(Back->FinalURL), Http + "picks.html");
    QCOMPARE(int(Back->Hops.size()), 2);
    QVERIFY(!Back->Hops[0].Downgrade);
    QVERIFY(Back->Hops[1].Downgrade);
    VerifyIdle(Form);
}

int main(int argc, char **argv)
{
    return WindowTestMain<AuditTest>(
        argc, argv, {{"--audit-and-close", [](const QString &URL, int Count, char **Arguments) {
                          QApplication Application(Count, Arguments);
                          TForm1 Form;
                          // QPointer becomes null when the window it tracks is destroyed.
                          QPointer<TAuditWindow> Audit;
                          return RunAndCloseDuringTheWait(Form, [&] {
                              ShowAudit(Audit, &Form,
                                        TargetsOf({URL.toStdString(), URL.toStdString()}),
                                        QString(), {});
                          });
                      }}});
}

#include "AuditTest.moc"
