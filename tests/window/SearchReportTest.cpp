// What the window says of a search's result pages: the empty list's notice, the way past the
// consent dialog, and the search report window, in the real window against the fixture
// server's engine pages.
#include "EmptyListNotice.h"
#include "FixtureSearchPages.h"
#include "SearchReportWindow.h"
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// The line the notice is expected to show for a page that asks for consent.
const QString ConsentText =
    QStringLiteral("Google asks for cookie consent before it shows results.");
// The verdict is expected word for word in both the notice and the report's summary.
const QString SecureText = QStringLiteral(
    "Google listed 10 results; none is listed here, because only plain http:// links are kept "
    "(9 are https://, 1 points back to Google).");

// findChild returns nullptr when the viewport has no notice yet. Most callers dereference the
// result without checking.
TEmptyListNotice *NoticeOf(const TForm1 &Form)
{
    return Form.ListView1->viewport()->findChild<TEmptyListNotice *>();
}

bool Shown(const QWidget *Widget)
{
    // Visibility is judged against the top-level window, so the check works in tests that never
    // show the form.
    return Widget->isVisibleTo(Widget->window());
}

// The notice's lines when both pages said Text.
QString BothPages(const QString &Text)
{
    // Example: BothPages("x") gives "Page 1: x\nPage 2: x".
    return QStringLiteral("Page 1: ") + Text + QStringLiteral("\nPage 2: ") + Text;
}

// Counts by prefix. "POST" counts every POST, and "POST /a" would also count "POST /ab".
int RequestsFor(const TFixtureServer &Server, const std::string &MethodAndPath)
{
    int Count = 0;
    for (const std::string &Request : Server.Requests())
        Count += Request.starts_with(MethodAndPath) ? 1 : 0;
    return Count;
}

TSearchReportWindow *ReportWindowOf(const TForm1 &Form)
{
    // Found by object name among the form's children. It is nullptr until a report window exists.
    return Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"));
}

} // namespace

class SearchReportTest : public QObject
{
    Q_OBJECT

private slots:
    void EmptyListSaysWhy_data();
    void EmptyListSaysWhy();
    void FailedLoadIsReportedWithTheConnectMessage();
    void NoticeGoesWithTheFirstRowAndWithANewRun();
    void ClicksOnTheNoticeReachTheListAndTabReachesItsActions();
    void RejectingTheConsentAnswersTheDialogAndSearchesAgain();
    void ReportsBelongToTheRunThatStartedLast();
    void ReportWindowTablesTheEngineResultsAndCopiesThem();
};

// Reject says whether the consent reject button must be visible and ShowPage whether the show-page
// button must be. Only the consent row expects both; captcha expects only ShowPage.
void SearchReportTest::EmptyListSaysWhy_data()
{
    QTest::addColumn<QString>("Keywords");
    QTest::addColumn<QString>("Lines");
    QTest::addColumn<bool>("Reject");
    QTest::addColumn<bool>("ShowPage");

    QTest::newRow("inline consent dialog") << "consent" << BothPages(ConsentText) << true << true;
    QTest::newRow("captcha")
        << "captcha"
        << BothPages("Google shows its unusual-traffic check (CAPTCHA) instead of results.")
        << false << true;
    QTest::newRow("all results https") << "https" << BothPages(SecureText) << false << false;
    QTest::newRow("no results") << "noresults"
                                << BothPages("Google found no pages for these keywords.") << false
                                << false;
    QTest::newRow("javascript") << "javascript"
                                << BothPages("Google asks for JavaScript instead of showing "
                                             "results; search again later.")
                                << false << false;
}

void SearchReportTest::EmptyListSaysWhy()
{
    QFETCH(QString, Keywords);
    QFETCH(QString, Lines);
    QFETCH(bool, Reject);
    QFETCH(bool, ShowPage);
    TWindowOnFixture Window(Keywords);
    auto &[Server, Form, Boxes] = Window;
    Form.show();

    // The click returns after the whole run has ended, so the checks below see the finished state.
    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    // An empty list is explained in the notice, not in a message box.
    QVERIFY(Boxes.Seen.isEmpty());
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    VerifyIdle(Form);
    const TEmptyListNotice *Notice = NoticeOf(Form);
    QVERIFY(Notice && Shown(Notice));
    QCOMPARE(Notice->Lines->text(), Lines);
    // Plain text, so the notice's lines are never read as markup.
    QCOMPARE(Notice->Lines->textFormat(), Qt::PlainText);
    QVERIFY(Shown(Notice->Report));
    QCOMPARE(Shown(Notice->RejectConsent), Reject);
    QCOMPARE(Shown(Notice->ShowPage), ShowPage);
    // Painted over the viewport, centred: the rows are still the described ones (none).
    QCOMPARE(Notice->geometry(), Form.ListView1->viewport()->rect());
    QCOMPARE(Notice->Lines->alignment(), Qt::AlignCenter);
    // No POST was sent, so no consent answer goes out unless the user asks for one.
    QCOMPARE(RequestsFor(Server, "POST"), 0);
}

void SearchReportTest::FailedLoadIsReportedWithTheConnectMessage()
{
    TForm1 Form;
    // A port with nothing listening, so loading page 1 fails.
    Form.SearchHost = QStringLiteral("127.0.0.1:%1").arg(FixtureClosedPort());
    Form.Edit2->setText(QStringLiteral("anything"));
    TMessageBoxAnswerer Boxes;

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(Boxes.Seen.size(), 1); // the described message, unchanged
    QCOMPARE(Form.SearchReports().size(), std::size_t(1));
    QCOMPARE(Form.SearchReports()[0].Verdict, TPageVerdict::LoadFailed);
    const QString Line = NoticeOf(Form)->Lines->text();
    QVERIFY2(Line.startsWith("Page 1: Google's result page did not load"), qPrintable(Line));
    // The failure ends the run after page 1, so there is no second line.
    QVERIFY(!Line.contains("Page 2"));
}

void SearchReportTest::NoticeGoesWithTheFirstRowAndWithANewRun()
{
    TWindowOnFixture Window(QStringLiteral("https"));
    auto &[Server, Form, Boxes] = Window;
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    TEmptyListNotice *Notice = NoticeOf(Form);
    QVERIFY(Shown(Notice));

    // Adding any row hides the notice, even when the row is not one a search produced.
    new QTreeWidgetItem(Form.ListView1, {"1", "http://row.example/"});
    QVERIFY(!Shown(Notice));

    // A new run with the same keywords brings the notice back.
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    QVERIFY(Shown(Notice));
    // Starts true, so the check below fails if the callback never runs.
    bool ShownDuringRun = true;
    TOnRequest AtPage1(Server, "/search", 3, [&] { ShownDuringRun = Shown(Notice); });
    Form.Edit2->setText(QStringLiteral("fixture"));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    QVERIFY(!ShownDuringRun);
    QVERIFY(!Shown(Notice));
    // Page 1's rows are ranked from 1 and page 2's from 11.
    QCOMPARE(RowsOf(Form.ListView1),
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
}

void SearchReportTest::ClicksOnTheNoticeReachTheListAndTabReachesItsActions()
{
    TWindowOnFixture Window(QStringLiteral("https"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    const TEmptyListNotice *Notice = NoticeOf(Form);
    QVERIFY(Shown(Notice));

    // A click on the text runs the list's click handler, which ends in the idle text.
    Form.Label3->setText(QStringLiteral("before the click"));
    QTest::mouseClick(Notice->Lines, Qt::LeftButton);
    QCOMPARE(Form.Label3->text(), QStringLiteral("Idle...."));

    Form.ListView1->setFocus();
    // With the notice over an empty list, Tab goes from the list to the notice's Report button.
    QTest::keyClick(Form.ListView1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Notice->Report);
    // Space presses the focused button.
    QTest::keyClick(Notice->Report, Qt::Key_Space);
    const TSearchReportWindow *Report = ReportWindowOf(Form);
    QVERIFY(Report && Report->isVisible());
}

void SearchReportTest::RejectingTheConsentAnswersTheDialogAndSearchesAgain()
{
    TWindowOnFixture Window(QStringLiteral("consent"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    TEmptyListNotice *Notice = NoticeOf(Form);
    QVERIFY(Shown(Notice->RejectConsent));

    QTest::mouseClick(Notice->RejectConsent, Qt::LeftButton);

    QVERIFY(Boxes.Seen.isEmpty());
    // Exactly one POST went to the reject path and none to the accept path.
    QCOMPARE(RequestsFor(Server, "POST " + std::string(FixtureConsentRejectPath)), 1);
    QCOMPARE(RequestsFor(Server, "POST " + std::string(FixtureConsentAcceptPath)), 0);
    QCOMPARE(RowsOf(Form.ListView1),
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    // The repeated search listed rows, so the notice is gone.
    QVERIFY(!Shown(Notice));
    VerifyIdle(Form);
    // The search ran again as a press of Search: both pages, with the consent cookie.
    QCOMPARE(Form.SearchReports().size(), std::size_t(2));
    // The first report is now a results page, not the consent page.
    QCOMPARE(Form.SearchReports()[0].Verdict, TPageVerdict::Results);
}

void SearchReportTest::ReportsBelongToTheRunThatStartedLast()
{
    TWindowOnFixture Window(QStringLiteral("slow"));
    auto &[Server, Form, Boxes] = Window;
    bool NoticeAfterNestedRun = false;
    TOnRequest AtPage1(Server, "/search", 1, [&] {
        // Stop is pressed, then a new search with "https" runs inside the wait for the "slow"
        // run's page 1.
        QTest::mouseClick(Form.Button3, Qt::LeftButton);
        Form.Edit2->setText(QStringLiteral("https"));
        QTest::mouseClick(Form.Button1, Qt::LeftButton); // runs to its end in here
        // The nested run ends with every link filtered, so its notice should be showing at this
        // point.
        NoticeAfterNestedRun = Shown(NoticeOf(Form));
    });

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QVERIFY(NoticeAfterNestedRun);
    // The old run went on and listed rows of its own, but the reports stay the nested run's.
    QVERIFY(Form.ListView1->topLevelItemCount() > 0);
    QVERIFY(!Shown(NoticeOf(Form)));
    // Two reports, both AllFiltered, match the nested "https" run. None comes from the "slow"
    // run's own pages.
    QCOMPARE(Form.SearchReports().size(), std::size_t(2));
    for (const TPageReport &Report : Form.SearchReports())
        QCOMPARE(Report.Verdict, TPageVerdict::AllFiltered);
}

void SearchReportTest::ReportWindowTablesTheEngineResultsAndCopiesThem()
{
    TWindowOnFixture Window(QStringLiteral("https"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    // Ctrl+R on the form opens the report window.
    QTest::keyClick(&Form, Qt::Key_R, Qt::ControlModifier);

    TSearchReportWindow *Report = ReportWindowOf(Form);
    QVERIFY(Report && Report->isVisible());
    // A separate non-modal window, so the main window stays usable while it is open.
    QVERIFY(Report->isWindow());
    QVERIFY(!Report->isModal());
    const QString Summary = Report->Summary->toPlainText();
    // The requested URL is expected with the fixed parameters and q=https, on the fixture's host.
    const QString Requested =
        QStringLiteral("Requested: http://%1/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q=https\n")
            .arg(HostOf(Server));
    QVERIFY2(Summary.startsWith("Page 1\n" + Requested), qPrintable(Summary));
    QVERIFY2(Summary.contains("\nVerdict: " + SecureText + "\n"), qPrintable(Summary));
    QVERIFY2(Summary.contains(" found, 0 kept; dropped: "), qPrintable(Summary));
    QVERIFY(Summary.contains("\nPage 2\n"));

    TSearchResultTable *Table = Report->Results;
    // Every result from both pages has a row, listed or not.
    QCOMPARE(Table->rowCount(), 2 * FixtureSecureResultCount);
    QCOMPARE(Table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(Table->isSortingEnabled());
    const QString Header =
        QStringLiteral("Page\tPosition\tKind\tTitle\tDomain\tURL\tListed\n");
    const auto Row = [](int Page, int Position) {
        const QString N = QString::number(Position);
        const bool Last = Position == FixtureSecureResultCount;
        const QString Domain = Last ? "books.google.com" : "site" + N + ".example";
        const QString URL = Last ? "https://books.google.com/books?id=fx" + N
                                 : "https://site" + N + ".example/fixture/page" + N + ".html";
        const QString Listed = Last ? QStringLiteral("not listed: it holds \"google\"")
                                    : QStringLiteral("not listed: https://, not http://");
        return QString::number(Page) + '\t' + N + "\torganic\tFixture result " + N + '\t' +
               Domain + '\t' + URL + '\t' + Listed + '\n';
    };
    // The header, then all of page 1's rows and then page 2's, each in position order.
    QString All = Header;
    for (int Page = 1; Page <= 2; ++Page)
        for (int Position = 1; Position <= FixtureSecureResultCount; ++Position)
            All += Row(Page, Position);

    // The pages' summaries, then the table.
    QTest::mouseClick(Report->CopyAll, Qt::LeftButton);
    // A blank line separates the summary from the table.
    QCOMPARE(QApplication::clipboard()->text(), Summary + '\n' + All);

    // Sorted by position, last first; the selected rows copy in the order shown.
    Table->sortByColumn(1, Qt::DescendingOrder);
    Table->selectRow(0);
    // Row 3 is added to the selection without clearing row 0.
    Table->selectionModel()->select(Table->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(Table, Qt::Key_C, Qt::ControlModifier);
    // Only the selected rows are copied, with no header and no summary.
    QCOMPARE(QApplication::clipboard()->text(), Row(1, 10) + Row(2, 9));
}

int main(int argc, char **argv)
{
    // The same entry point as the other window tests.
    return WindowTestMain<SearchReportTest>(argc, argv);
}

#include "SearchReportTest.moc"
