// A click in the result list: the page fetch, the meta-tag view and the keyword colouring, in
// the real window against the fixture server.
#include "MarkedText.h"
#include "WindowTestSupport.h"

#include <QHeaderView>
#include <QTextBlock>
#include <QtTest>

namespace {

// Expected view text after the slow answer finishes in ClickDuringAFetchRunsToItsEndFirst: each
// listed tag on its own line, each line ending in a newline, with no text after the last one.
const QString MetaBodyTags = QStringLiteral(
    "<meta name=\"keywords\" content=\"fixture, answer\">\n"
    "<meta name=\"description\" content=\"a small answer of the fixture server\">\n");

// Every value that the gauge showed, in order, as seen by its paints.
class TGaugeRecorder : public QObject
{
public:
    // Recording starts at construction, so paints from before, such as those when the window was
    // first shown, are not in Shown; each test builds the recorder after ListRows for that reason.
    explicit TGaugeRecorder(TvxCoolGauge *Gauge) : FGauge(Gauge)
    {
        Gauge->installEventFilter(this);
    }
    // Holds runs of values, not paints. Repeated paints of one value add it once, so {5, 15, 0}
    // means 5, then 15, then 0, however often each was drawn; a value that comes back after
    // another one is added again.
    QList<int> Shown;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Progress is read when the paint happens, not when it is set, so a value replaced before
        // any paint is never recorded.
        if (Event->type() == QEvent::Paint &&
            (Shown.isEmpty() || Shown.last() != FGauge->Progress()))
            Shown << FGauge->Progress();
        // Returning false lets the paint go on to the gauge, so recording does not change what is
        // drawn.
        return false;
    }

private:
    TvxCoolGauge *FGauge;
};

// Delays the first piece of the answer by 1.5 s, so the test can observe the window while the
// fetch waits for the body.
TFixtureResponse SlowAnswer(std::string_view Body)
{
    TFixtureResponse Response = FixtureAnswer(200, Body);
    Response.Pieces.front().Delay = std::chrono::milliseconds(1500);
    return Response;
}

} // namespace

// Each test builds its own fixture server and window, so no state carries over from one test or
// data row to the next.
class InspectorTest : public QObject
{
    Q_OBJECT

private slots:
    void ClickListsTheLowerCasedTagsThatHoldMeta();
    void FailuresShowTheFailureMessage_data();
    void FailuresShowTheFailureMessage();
    void KeywordsAreColouredAtExactlyTheirCharacters();
    void ViewHoldsPlainTextOnly();
    void OnlyLeftClicksInTheRowsAreClicks();
    void ClickOnEmptySpaceOnlyReturnsToIdle();
    void EnterFetchesTheSelectedRow_data();
    void EnterFetchesTheSelectedRow();
    void ClickDuringAFetchRunsToItsEndFirst();
    void ClosingTheWindowDuringAFetchEndsTheProgramPromptly();
};

void InspectorTest::ClickListsTheLowerCasedTagsThatHoldMeta()
{
    TFixtureServer Server;
    Server.SetRoute("/pause/site.html", SlowAnswer(FixtureSitePage));
    TForm1 Form;
    Form.show();
    const QString URL = QString::fromStdString(Server.BaseURL() + "/pause/site.html");
    ListRows(Form, {URL});
    TGaugeRecorder Gauge(Form.vxCoolGauge1);
    QString StatusDuringFetch;
    bool BusyAndClearedDuringFetch = false;
    QTimer Poll;
    connect(&Poll, &QTimer::timeout, this, [&] {
        // The first request reaching the server shows the fetch is under way. After
        // StatusDuringFetch holds text, later ticks leave the snapshot as it is, so it shows the
        // window early in the 1.5 s wait and not after the answer.
        if (Server.Requests().empty() || !StatusDuringFetch.isEmpty())
            return;
        StatusDuringFetch = Form.Label3->text();
        // Busy means the first image is shown, the second is hidden, the view is emptied and the
        // gauge is at 5.
        BusyAndClearedDuringFetch = !Form.Image1->isHidden() && Form.Image2->isHidden() &&
                                    Form.RichEdit1->document()->isEmpty() &&
                                    Form.vxCoolGauge1->Progress() == 5;
    });
    Poll.start(10);

    // The timer can only fire while ClickRow runs the event loop during the fetch; the checks
    // after this line see the finished state.
    ClickRow(Form, 0);

    QCOMPARE(StatusDuringFetch, "Connecting to - " + URL);
    QVERIFY(BusyAndClearedDuringFetch);
    QCOMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    // The gauge goes to 5 when the fetch starts, to 15 once the page has been fetched, and back to
    // 0 when idle.
    QCOMPARE(Gauge.Shown, QList<int>({5, 15, 0}));
    VerifyIdle(Form);
}

void InspectorTest::FailuresShowTheFailureMessage_data()
{
    QTest::addColumn<QString>("Path");     // "closed" for a port where nothing listens
    QTest::addColumn<bool>("Highlighted"); // the failure message goes through the colouring
    QTest::addColumn<QList<int>>("Gauge");
    // A failed fetch never reaches 15, so the gauge goes from 5 straight back to 0.
    const QList<int> Failed = {5, 0};
    QTest::newRow("error status") << "/status/404" << true << Failed;
    QTest::newRow("server error") << "/status/500" << true << Failed;
    QTest::newRow("redirect") << "/redirect" << true << Failed;
    QTest::newRow("location header") << "/location" << true << Failed;
    QTest::newRow("body cut short") << "/truncated" << true << Failed;
    QTest::newRow("nothing listens") << "closed" << true << Failed;
    // The fetch and the scan succeed; only the empty view makes it a failure.
    QTest::newRow("no tag holds meta") << "/site/nometa.html" << false << QList<int>{5, 15, 0};
}

void InspectorTest::FailuresShowTheFailureMessage()
{
    QFETCH(QString, Path);
    QFETCH(bool, Highlighted);
    QFETCH(QList<int>, Gauge);
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    // "internet" occurs in FetchFailure, so the keyword shows whether the failure message goes
    // through the colouring.
    Form.Edit2->setText(QStringLiteral("internet"));
    // Earlier text in the view must be replaced by the failure message, not added to.
    Form.RichEdit1->setPlainText(QStringLiteral("an earlier page's tags"));
    // The "closed" row uses FixtureClosedPort instead of a path on the running server.
    const QString Base = Path == "closed"
                             ? QStringLiteral("http://127.0.0.1:%1/").arg(FixtureClosedPort())
                             : QString::fromStdString(Server.BaseURL()) + Path;
    ListRows(Form, {Base});
    TGaugeRecorder Shown(Form.vxCoolGauge1);

    ClickRow(Form, 0);

    // Marked writes blue runs in brackets, so the expected view text is FetchFailure with
    // "internet" written as "[internet]".
    const QString Coloured = QString(FetchFailure).replace("internet", "[internet]");
    QCOMPARE(Marked(*Form.RichEdit1), Highlighted ? Coloured : FetchFailure);
    // The second view holds the same text with each keyword character replaced by '#'. The eight
    // characters of "internet" become "########". When nothing is coloured, the second view is
    // empty.
    QCOMPARE(Form.RichEdit2->toPlainText(),
             Highlighted ? QString(FetchFailure).replace("internet", "########") : QString());
    QCOMPARE(Shown.Shown, Gauge);
    VerifyIdle(Form);
}

void InspectorTest::KeywordsAreColouredAtExactlyTheirCharacters()
{
    TFixtureServer Server;
    // é takes two bytes in UTF-8, and the emoji takes four bytes in UTF-8 and two UTF-16 units.
    // The "meta" after them lands in place only if colour positions are counted in the view's own
    // characters.
    Server.SetRoute(
        "/keywords.html",
        FixtureAnswer(200, "<html><head>\r\n"
                           "<META NAME=\"Keywords\" CONTENT=\"Meta, m\xc3\xa9tal\">\r\n"
                           "<meta name=\"x\" content=\"key keyword \xf0\x9f\x98\x80 meta\">\r\n"
                           "</head><body>key</body></html>"));
    TForm1 Form;
    Form.show();
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/keywords.html")});
    // The quoted "name=" is a single keyword, '=' included. The empty "" colours nothing. Tags are
    // listed lower-cased, so "Meta" and "Keywords" in the page match the lower-case keywords,
    // while "métal" does not contain "meta".
    Form.Edit2->setText(QStringLiteral("meta \"name=\" key keyword Meta \"\""));

    ClickRow(Form, 0);

    QCOMPARE(Marked(*Form.RichEdit1),
             QString::fromUtf8("<[meta] [name=]\"[key]words\" content=\"[meta], métal\">\n"
                               "<[meta] [name=]\"x\" content=\"[key] [key]word 😀 [meta]\">\n"));
    const QTextCursor Selection = Form.RichEdit1->textCursor();
    QCOMPARE(Selection.selectedText(), QStringLiteral("key")); // the last one coloured

    // A new click starts from an uncoloured view.
    Form.Edit2->clear();
    ClickRow(Form, 0);
    // With no keywords, the second click leaves no colour from the first one in the view.
    QVERIFY(!Marked(*Form.RichEdit1).contains('['));
}

// Entities stay as written in the page, only the opening tags that hold "meta" are listed, and no
// fragment is bold or italic, so the page text is never read as rich text.
void InspectorTest::ViewHoldsPlainTextOnly()
{
    TFixtureServer Server;
    Server.SetRoute("/markup.html",
                    FixtureAnswer(200, "<meta name=\"a\" content=\"&amp; &lt;b&gt;\">"
                                       "<b class=\"meta\">bold</b><i title=meta>"));
    TForm1 Form;
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/markup.html")});

    ClickRow(Form, 0);

    QCOMPARE(Form.RichEdit1->toPlainText(),
             QStringLiteral("<meta name=\"a\" content=\"&amp; &lt;b&gt;\">\n"
                            "<b class=\"meta\">\n<i title=meta>\n"));
    for (QTextBlock Block = Form.RichEdit1->document()->begin(); Block.isValid();
         Block = Block.next())
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment)
            QVERIFY(!Fragment.fragment().charFormat().font().bold() &&
                    !Fragment.fragment().charFormat().font().italic());
}

void InspectorTest::OnlyLeftClicksInTheRowsAreClicks()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/site/a.html"),
                    QString::fromStdString(Server.BaseURL() + "/site/b.html")});
    // Counts requests for every path, so a stray fetch of either row shows up.
    const auto Fetches = [&Server] { return int(Server.Requests().size()); };

    ClickRow(Form, 0, Qt::RightButton);
    QCOMPARE(Fetches(), 0);
    Form.ListView1->setFocus();
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(0));
    QTest::keyClick(Form.ListView1, Qt::Key_Down);
    QCOMPARE(Form.ListView1->currentItem(), Form.ListView1->topLevelItem(1));
    // The point x 20, halfway down the header, is a left click on the header, not on a row.
    QTest::mouseClick(Form.ListView1->header()->viewport(), Qt::LeftButton, {},
                      QPoint(20, Form.ListView1->header()->height() / 2));
    QCOMPARE(Fetches(), 0);

    ClickRow(Form, 0);
    QCOMPARE(RequestCount(Server, "/site/a.html"), 1);
    // A click on a row that is already selected still fetches again.
    ClickRow(Form, 0); // the row is selected already
    QCOMPARE(RequestCount(Server, "/site/a.html"), 2);
    // A double click as the platform delivers it: press, release, double click, release.
    ClickRow(Form, 1);
    QTest::mouseDClick(Form.ListView1->viewport(), Qt::LeftButton, {}, RowCentre(Form, 1));
    QTest::mouseRelease(Form.ListView1->viewport(), Qt::LeftButton, {}, RowCentre(Form, 1));
    QCOMPARE(RequestCount(Server, "/site/b.html"), 1);
    // Two fetches of a.html plus one of b.html; the double click and its release add none.
    QCOMPARE(Fetches(), 3);
}

void InspectorTest::EnterFetchesTheSelectedRow_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<Qt::KeyboardModifiers>("Modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Enter of the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void InspectorTest::EnterFetchesTheSelectedRow()
{
    QFETCH(int, Key);
    QFETCH(Qt::KeyboardModifiers, Modifiers);
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    Form.activateWindow();
    // Key events reach the list only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/site/a.html"),
                    QString::fromStdString(Server.BaseURL() + "/site/b.html")});
    Form.ListView1->setFocus();

    // No row selected: nothing to fetch.
    QTest::keyClick(Form.ListView1, Qt::Key(Key), Modifiers);
    QVERIFY(Server.Requests().empty());

    // Down moves the current row to b.html without fetching: after Enter, one request has been
    // made in all.
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(0));
    QTest::keyClick(Form.ListView1, Qt::Key_Down);
    QTest::keyClick(Form.ListView1, Qt::Key(Key), Modifiers);
    QCOMPARE(RequestCount(Server, "/site/b.html"), 1);
    QCOMPARE(int(Server.Requests().size()), 1);
    QCOMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    VerifyIdle(Form);
    // With Ctrl or Shift, Enter is not the click.
    QTest::keyClick(Form.ListView1, Qt::Key(Key), Modifiers | Qt::ControlModifier);
    QTest::keyClick(Form.ListView1, Qt::Key(Key), Modifiers | Qt::ShiftModifier);
    QCOMPARE(int(Server.Requests().size()), 1);
}

// The test sets a busy-looking status and images beforehand, so VerifyIdle checks that the click
// restores the idle state and not that it was idle already.
void InspectorTest::ClickOnEmptySpaceOnlyReturnsToIdle()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/site/a.html")});
    Form.ListView1->setCurrentItem(Form.ListView1->topLevelItem(0));
    Form.RichEdit1->setPlainText(QStringLiteral("kept"));
    Form.Label3->setText(QStringLiteral("Searching"));
    Form.Image1->show();
    Form.Image2->hide();

    // Five pixels above the bottom of the viewport lies below the single row, so the click lands
    // on empty space.
    QTest::mouseClick(Form.ListView1->viewport(), Qt::LeftButton, {},
                      QPoint(100, Form.ListView1->viewport()->height() - 5));

    QVERIFY(Form.ListView1->selectedItems().isEmpty());
    QVERIFY(Server.Requests().empty());
    QCOMPARE(Form.RichEdit1->toPlainText(), QStringLiteral("kept"));
    VerifyIdle(Form);
}

// While the slow page is still waiting, the callback clicks row 1. The recorded values show that
// the nested fetch finishes completely, with its tags shown and the status idle, before the outer
// fetch's answer replaces the view.
void InspectorTest::ClickDuringAFetchRunsToItsEndFirst()
{
    TFixtureServer Server;
    Server.SetRoute("/pause/answer.html", SlowAnswer(FixtureMetaBody));
    TForm1 Form;
    Form.show();
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/pause/answer.html"),
                    QString::fromStdString(Server.BaseURL() + "/site/b.html")});
    QString NestedView;
    QString NestedStatus;
    TOnRequest Nested(Server, "/pause/answer.html", 1, [&] {
        ClickRow(Form, 1);
        NestedView = Form.RichEdit1->toPlainText();
        NestedStatus = Form.Label3->text();
    });

    ClickRow(Form, 0);

    QCOMPARE(NestedView, SitePageTags);
    QCOMPARE(NestedStatus, QStringLiteral("Idle...."));
    QCOMPARE(Form.RichEdit1->toPlainText(), MetaBodyTags);
    VerifyIdle(Form);
}

static int CloseDuringFetch(const QString &URL, int argc, char **argv)
{
    // The program run with the flag starts its fetch by clicking the first row, then closes the
    // window while the fetch waits.
    return FetchAndCloseDuringTheWait(URL, argc, argv, [](TForm1 &Form) { ClickRow(Form, 0); });
}

void InspectorTest::ClosingTheWindowDuringAFetchEndsTheProgramPromptly()
{
    VerifyStalledFetchEndsPromptlyAfterClose(QStringLiteral("--close-during-fetch"));
}

int main(int argc, char **argv)
{
    // The table ties the flag used by ClosingTheWindowDuringAFetchEndsTheProgramPromptly to
    // CloseDuringFetch.
    return WindowTestMain<InspectorTest>(argc, argv, {{"--close-during-fetch", CloseDuringFetch}});
}

#include "InspectorTest.moc"
