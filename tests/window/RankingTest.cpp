// The engine's own ranking where the user looks, in the real window against the fixture's result
// pages in today's layouts: each row says where it stands and the others are grey, the strip
// says when no row is a result, the search report tables the ranking and works on it, only web
// addresses go to the browser, and assistive technology meets what the list says beside it.
#include "EmptyListNotice.h"
#include "FixtureSearchPages.h"
#include "PageReportWindow.h"
#include "RankingStrip.h"
#include "SearchReportWindow.h"
#include "TableCopies.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QtTest>

namespace {

// The grey of the offscreen platform's palette: halfway between black text and a white base.
const QColor Grey(127, 127, 127);

// Standing texts for rows that are not results: a link of the panel beside the results, and a link
// found nowhere among them.
const QString PanelLink =
    QStringLiteral("Not one of Google's results: a link of the knowledge panel or another block");
const QString NotFound =
    QStringLiteral("Not one of Google's results: not found among Google's results");

// A row as "rank|standing|grey or plain".
QString Standing(const QTreeWidgetItem &Row)
{
    // A row counts as grey only when both its rank and URL columns use Grey; a row that is half
    // grey reads as plain.
    const bool Greyed = Row.foreground(0).color() == Grey && Row.foreground(1).color() == Grey;
    return Row.text(0) + '|' + Row.data(0, TListView::StandingRole).toString() + '|' +
           (Greyed ? "grey" : "plain");
}

// One line per top-level row, in list order.
QStringList Standings(const TForm1 &Form)
{
    QStringList Lines;
    for (int I = 0; I < Form.ListView1->topLevelItemCount(); ++I)
        Lines << Standing(*Form.ListView1->topLevelItem(I));
    return Lines;
}

// The fixture's 10 results of page 1 and 8 of page 2 as the list shows them, with what its
// layout makes of the panel's two links, ranked 11 and 12 on page 1.
QStringList ResultStandings(const QString &PanelStanding)
{
    QStringList Lines;
    // Page 2's result N is listed with rank N + 10, so its result 3 reads rank 13; the panel's two
    // rows sit between the pages as ranks 11 and 12.
    for (int N = 1; N <= 10; ++N)
        Lines << QStringLiteral("%1|Google's result %1 on page 1|plain").arg(N);
    for (int Rank : {11, 12})
        Lines << QStringLiteral("%1|%2|grey").arg(Rank).arg(PanelStanding);
    for (int N = 1; N <= 8; ++N)
        Lines << QStringLiteral("%1|Google's result %2 on page 2|plain").arg(N + 10).arg(N);
    return Lines;
}

// The strip is searched among all the list's descendants because it moves between the viewport and
// the list itself.
TRankingStrip *StripOf(const TForm1 &Form)
{
    return Form.ListView1->findChild<TRankingStrip *>();
}

bool Shown(const QWidget *Widget)
{
    // Visibility is measured against the widget's own window, so a hidden child counts as not
    // shown even in a window that is not shown; a null widget counts as not shown.
    return Widget && Widget->isVisibleTo(Widget->window());
}

TSearchReportWindow *OpenReport(TForm1 &Form)
{
    Form.ShowSearchReport();
    return Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"));
}

// Receives what "Open in browser" hands to the desktop, for every scheme of the unsafe links.
class TBrowserStandIn : public QObject
{
    Q_OBJECT

public:
    // URLs in any of these schemes that QDesktopServices::openUrl receives go to Open instead of
    // the desktop, the non-web schemes included, so a link that reached the browser is recorded.
    TBrowserStandIn()
    {
        for (const QString &Scheme : Schemes)
            QDesktopServices::setUrlHandler(Scheme, this, "Open");
    }
    ~TBrowserStandIn() override
    {
        for (const QString &Scheme : Schemes)
            QDesktopServices::unsetUrlHandler(Scheme);
    }

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl &URL) { Opened << URL; }

private:
    const QStringList Schemes = {"http", "https", "javascript", "file", "smb", "mailto"};
};

// "Open in browser" of the next menu: whether it is enabled, and its tooltip; the menu closes.
struct TOpenEntry
{
    bool Enabled = false;
    QString ToolTip;
};

// The callback reads the entry and closes the menu without choosing it; it has to be set up before
// the right-click that opens the menu.
void ReadOpenEntry(QObject *Context, TOpenEntry &Into)
{
    OnNextMenu(Context, [&Into](QMenu &Menu) {
        const QAction *Entry = EntryOf(Menu, QStringLiteral("Open in browser"));
        Into = {Entry->isEnabled(), Entry->toolTip()};
        Menu.close();
    });
}

void RightClickAt(QWidget *Viewport, QPoint Where)
{
    // The context-menu event goes straight to the viewport, carrying the point in viewport
    // coordinates and its global position, as a right-click there would.
    QContextMenuEvent Event(QContextMenuEvent::Mouse, Where, Viewport->mapToGlobal(Where));
    QApplication::sendEvent(Viewport, &Event);
}

QPoint TableRowCentre(const QTableWidget &Table, int Row)
{
    return Table.visualItemRect(Table.item(Row, 3)).center();
}

const QString NotAWebAddress =
    QStringLiteral("Only http:// and https:// addresses with a host open in the browser");

QAccessibleInterface *ChildNamed(QAccessibleInterface *Parent, const QString &Name)
{
    // Returns the first direct child whose accessible name equals Name, or null; grandchildren are
    // not searched.
    for (int I = 0; I < Parent->childCount(); ++I)
        if (Parent->child(I)->text(QAccessible::Name) == Name)
            return Parent->child(I);
    return nullptr;
}

} // namespace

class RankingTest : public QObject
{
    Q_OBJECT

private slots:
    void RowsSayWhereTheyStand_data();
    void RowsSayWhereTheyStand();
    void RowTooltipLeadsWithItsStanding();
    void StripStandsBelowTheRowsOrMakesRoom();
    void ReportTablesTheRankingAndFindsASite();
    void ReportFetchesATargetTheListDoesNotHold();
    void OnlyWebAddressesOpenInTheBrowser();
    void NoticeAndStripAreInTheAccessibilityTree();
};

void RankingTest::RowsSayWhereTheyStand_data()
{
    QTest::addColumn<QString>("Keywords");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("desktop: the panel beside the results")
        << "fixture" << ResultStandings(PanelLink);
    QTest::newRow("mobile: the panel in line") << "mobile" << ResultStandings(NotFound);
    QTest::newRow("without JavaScript: only the panel listed")
        << "nojs" << QStringList({"1|" + NotFound + "|grey", "2|" + NotFound + "|grey"});
}

void RankingTest::RowsSayWhereTheyStand()
{
    QFETCH(QString, Keywords);
    QFETCH(QStringList, Expected);
    // The keyword picks the fixture's pages: "fixture" the desktop layout, "mobile" the panel in
    // line, "nojs" the page without JavaScript.
    TWindowOnFixture Window(Keywords);
    auto &[Server, Form, Boxes] = Window;

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QCOMPARE(Standings(Form), Expected);
    // The described rows, unchanged.
    if (Keywords != "nojs")
        QCOMPARE(RowsOf(Form.ListView1),
                 RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    // The strip shows only when no row is a result, which is the nojs case.
    QCOMPARE(Shown(StripOf(Form)), Keywords == "nojs");
}

void RankingTest::RowTooltipLeadsWithItsStanding()
{
    TWindowOnFixture Window(QStringLiteral("fixture"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    // Index 11 is the panel's second link, rank 12.
    QTreeWidgetItem *Row = Form.ListView1->topLevelItem(11);
    Row->setToolTip(1, QStringLiteral("The fetch failed."));

    const QPoint At = Form.ListView1->visualItemRect(Row).center();
    // A tooltip help event sent to the viewport at the row's centre asks for the row's tooltip
    // without moving the mouse.
    QHelpEvent Help(QEvent::ToolTip, At, Form.ListView1->viewport()->mapToGlobal(At));
    QApplication::sendEvent(Form.ListView1->viewport(), &Help);

    // The shown tooltip is the standing, a newline, then the row's own tooltip.
    QTRY_COMPARE(QToolTip::text(), PanelLink + "\nThe fetch failed.");
}

void RankingTest::StripStandsBelowTheRowsOrMakesRoom()
{
    TWindowOnFixture Window(QStringLiteral("nojs"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    TRankingStrip *Strip = StripOf(Form);
    QWidget *Viewport = Form.ListView1->viewport();
    QVERIFY(Shown(Strip));
    QCOMPARE(Strip->Text->text(),
             QStringLiteral("None of these links is one of Google's 18 results."));
    QCOMPARE(Strip->Report->text(), QStringLiteral("Search report (Ctrl+R)"));
    QCOMPARE(Strip->Text->palette().color(Strip->Text->foregroundRole()), Grey);

    // Below the last row, in the viewport: a click on its text is a click in the list.
    const QRect LastRow = Form.ListView1->visualItemRect(Form.ListView1->topLevelItem(1));
    QCOMPARE(Strip->parentWidget(), Viewport);
    // The strip sits right under the last row, and while every row fits the list gets no bottom
    // margin.
    QCOMPARE(Strip->geometry().top(), LastRow.bottom() + 1);
    QCOMPARE(Form.ListView1->viewportMargins().bottom(), 0);
    // Any text other than the idle status makes the click's reset of it visible.
    Form.Label3->setText(QStringLiteral("before the click"));
    QTest::mouseClick(Strip->Text, Qt::LeftButton);
    QCOMPARE(Form.Label3->text(), QStringLiteral("Idle...."));

    // Tab reaches its button from the list.
    Form.ListView1->setFocus();
    QTest::keyClick(Form.ListView1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Strip->Report);

    // Rows beyond the viewport: a strip in a margin of its own, below every row.
    for (int I = 0; I < 40; ++I)
        new QTreeWidgetItem(Form.ListView1, {QString::number(I + 3), "http://more.example/"});
    QVERIFY(Shown(Strip));
    QCOMPARE(Strip->parentWidget(), Form.ListView1);
    QCOMPARE(Form.ListView1->viewportMargins().bottom(), Strip->height());
    QCOMPARE(Strip->geometry().top(), Viewport->geometry().bottom() + 1);
    Form.ListView1->scrollToBottom();
    const QRect Last = Form.ListView1->visualItemRect(Form.ListView1->topLevelItem(41));
    // After scrolling to the bottom, row 41, the last, ends inside the viewport, so the margin
    // hides no row.
    QVERIFY(Last.bottom() < Viewport->height());
    Form.ListView1->setFocus();
    QTest::keyClick(Form.ListView1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Strip->Report);
    // Space on the focused button opens the search report.
    QTest::keyClick(Strip->Report, Qt::Key_Space);
    QVERIFY(Shown(Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"))));

    // Gone with the next run, and the room with it.
    Form.Edit2->setText(QStringLiteral("fixture"));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    QVERIFY(!Shown(Strip));
    QCOMPARE(Form.ListView1->viewportMargins().bottom(), 0);
}

void RankingTest::ReportTablesTheRankingAndFindsASite()
{
    TWindowOnFixture Window(QStringLiteral("fixture"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    // From the result list's menu.
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Search report")); });
    // RowCentre of row 0 puts the right-click on the first result.
    RightClickAt(Form.ListView1->viewport(), RowCentre(Form, 0));
    QTRY_VERIFY(Shown(Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"))));
    TSearchReportWindow *Report =
        Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"));
    TSearchResultTable &Table = *Report->Results;
    const QString Site = QString::fromStdString(Server.BaseURL()) + "/site/";

    // Page 1: its ad, three results, the video block's two, the other seven; then page 2.
    QCOMPARE(Table.rowCount(), 13 + 11);
    QCOMPARE(TabSeparatedRow(Table, 0),
             "1\t\tad\tFixture shop: everything for your search\tshop.example\t"
             "https://shop.example/fixture?src=ad\tnot listed: https://, not http://");
    QCOMPARE(TabSeparatedRow(Table, 1), "1\t1\torganic\tFixture result 1\t127.0.0.1\t" + Site +
                                            "p1-r1.html\tlisted as rank 1");
    QCOMPARE(TabSeparatedRow(Table, 4),
             "1\t\tfeature\tFixture video 1\tvideo.example\thttps://video.example/watch?v=fx1\t"
             "not listed: https://, not http://");
    QCOMPARE(TabSeparatedRow(Table, 14), "2\t1\torganic\tFixture result 1\t127.0.0.1\t" + Site +
                                             "p2-r1.html\tlisted as rank 11");
    // The title of a row the list does not hold is grey; a listed row's title keeps the default
    // brush.
    QCOMPARE(Table.item(0, 3)->foreground().color(), Grey);
    QCOMPARE(Table.item(1, 3)->foreground().style(), Qt::NoBrush);

    struct TFind
    {
        QString Text;
        QString Found;
        QList<int> Marked;
    };
    // Find matches whatever the case, against file names, paths and hosts: "P1-R3.html" finds row
    // 3, and the video host marks rows 4 and 5 of page 1 and rows 17 and 18 of page 2, none of
    // them a result.
    const QList<TFind> Finds = {
        {"P1-R3.html", "P1-R3.html: position 3 on page 1", {3}},
        {"/site/p2-r4", "/site/p2-r4: position 4 on page 2", {19}},
        {"video.example", "video.example: not among Google's 18 results", {4, 5, 17, 18}},
        {"nowhere.example", "nowhere.example: not among Google's 18 results", {}},
        {"", "", {}},
    };
    for (const TFind &Find : Finds) {
        // Ctrl+A selects the field's text so that the typed text replaces it; when there is
        // nothing to type the field is cleared instead, and an empty search marks nothing.
        QTest::keyClick(Report->Find, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Report->Find, Find.Text);
        if (Find.Text.isEmpty())
            Report->Find->clear();
        QCOMPARE(Report->Found->text(), Find.Found);
        QList<int> Marked;
        // A row counts as marked when its first cell has a background brush.
        for (int Row = 0; Row < Table.rowCount(); ++Row)
            if (Table.item(Row, 0)->background().style() != Qt::NoBrush)
                Marked << Row;
        // Both lists are sorted, so the order in which the marks were found does not matter.
        std::sort(Marked.begin(), Marked.end());
        QList<int> Expected = Find.Marked;
        std::sort(Expected.begin(), Expected.end());
        QCOMPARE(Marked, Expected);
    }

    // The Menu key opens the current row's menu; its URL is the result's target.
    Table.setFocus();
    // Row 4 is the video block's first link, whose target the list does not hold.
    Table.setCurrentCell(4, 0);
    QStringList Entries;
    OnNextMenu(this, [&Entries](QMenu &Menu) {
        Entries = EntriesOf(Menu);
        Choose(Menu, QStringLiteral("Copy URL"));
    });
    QTest::keyClick(&Table, Qt::Key_Menu);
    QCOMPARE(Entries,
             QStringList({"Open in browser", "Copy URL", "-",
                          "Get meta tags, following redirects (HTTPS where the site uses it)",
                          "Page report"}));
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("https://video.example/watch?v=fx1"));
}

void RankingTest::ReportFetchesATargetTheListDoesNotHold()
{
    TWindowOnFixture Window(QStringLiteral("nojs"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    TSearchReportWindow *Report = OpenReport(Form);
    const QTableWidget &Table = *Report->Results;
    const QString Target = QString::fromStdString(Server.BaseURL()) + "/site/p1-r1.html";
    QCOMPARE(Table.item(1, 5)->text(), Target); // the first result, unwrapped
    // The nojs page lists only the panel's links, so no row of the list holds the target.
    QVERIFY(Form.ListView1->findItems(Target, Qt::MatchExactly, 1).isEmpty());

    OnNextMenu(this, [](QMenu &Menu) {
        Choose(Menu,
               QStringLiteral("Get meta tags, following redirects (HTTPS where the site uses it)"));
    });
    // Right-clicking the report's row 1 and choosing the HTTPS command fetches the target through
    // the form: its tags reach the view and a page report opens.
    RightClickAt(Table.viewport(), TableRowCentre(Table, 1));

    QTRY_COMPARE(RequestCount(Server, "/site/p1-r1.html"), 1);
    QTRY_COMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    QTRY_VERIFY(Shown(Form.findChild<TPageReportWindow *>()));
    TPageReportWindow *Page = Form.findChild<TPageReportWindow *>();
    QVERIFY2(Page->AllText().contains(Target),
             qPrintable(Page->AllText()));

    // Its page report again from the menu, once the window is gone.
    Page->close();
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Page report")); });
    RightClickAt(Table.viewport(), TableRowCentre(Table, 1));
    QTRY_VERIFY(Shown(Page));
    QVERIFY(Page->MetaTags->rowCount() > 0);
    // The page report chosen again from the menu reuses the earlier fetch, so the target is still
    // requested only once.
    QCOMPARE(RequestCount(Server, "/site/p1-r1.html"), 1);
}

void RankingTest::OnlyWebAddressesOpenInTheBrowser()
{
    TWindowOnFixture Window(QStringLiteral("unsafe"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    const QString Safe = QString::fromStdString(Server.BaseURL()) + "/site/safe.html";
    QStringList Listed;
    // Each link is converted from a UTF-8 view with its size, so the views need no terminating
    // zero.
    for (const std::string_view Link : FixtureUnsafeLinks)
        Listed << QString::fromUtf8(Link.data(), qsizetype(Link.size()));
    // The safe page comes last in each page's links.
    Listed << Safe;
    // Both pages list them; page 1's rows come first, in the list as in the report.
    QCOMPARE(Form.ListView1->topLevelItemCount(), 2 * int(Listed.size()));
    TSearchReportWindow *Report = OpenReport(Form);
    const QTableWidget &Table = *Report->Results;
    QCOMPARE(Table.rowCount(), 2 * int(Listed.size()));
    TBrowserStandIn Browser;

    for (int Row = 0; Row < int(Listed.size()); ++Row) {
        const QString URL = Listed[Row];
        const bool Web = URL == Safe;
        QCOMPARE(Form.ListView1->topLevelItem(Row)->text(1), URL);
        QCOMPARE(Table.item(Row, 5)->text(), URL);
        TOpenEntry InList;
        // Each ReadOpenEntry is set up just before its own right-click, so one reads the list's
        // menu and the other the report's.
        ReadOpenEntry(this, InList);
        RightClickAt(Form.ListView1->viewport(), RowCentre(Form, Row));
        TOpenEntry InReport;
        ReadOpenEntry(this, InReport);
        RightClickAt(Table.viewport(), TableRowCentre(Table, Row));
        for (const TOpenEntry &Entry : {InList, InReport}) {
            QVERIFY2(Entry.Enabled == Web, qPrintable(URL));
            // An enabled entry's tooltip is its own label; a disabled one says that only http and
            // https addresses with a host open.
            QCOMPARE(Entry.ToolTip, Web ? QStringLiteral("Open in browser") : NotAWebAddress);
        }
    }
    // Row Listed.size() - 1 is page 1's safe link in both the list and the report.
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Open in browser")); });
    RightClickAt(Form.ListView1->viewport(), RowCentre(Form, int(Listed.size()) - 1));
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Open in browser")); });
    RightClickAt(Table.viewport(), TableRowCentre(Table, int(Listed.size()) - 1));

    // Only the safe address reached a handler, once from each menu.
    QCOMPARE(Browser.Opened, QList<QUrl>({QUrl(Safe), QUrl(Safe)}));
}

void RankingTest::NoticeAndStripAreInTheAccessibilityTree()
{
    TWindowOnFixture Window(QStringLiteral("https"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    // Frame is the form's accessible interface; ChildNamed searches its direct children below.
    QAccessibleInterface *Frame = QAccessible::queryAccessibleInterface(&Form);
    TEmptyListNotice *Notice = Form.ListView1->viewport()->findChild<TEmptyListNotice *>();
    // Hidden, so not in the tree.
    QCOMPARE(Frame->indexOfChild(QAccessible::queryAccessibleInterface(Notice)), -1);

    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    // After the "https" run the notice shows, and its pane carries the notice's text as its
    // accessible name.
    QAccessibleInterface *Pane = ChildNamed(Frame, Notice->Lines->text());
    QVERIFY(Pane);
    QCOMPARE(Pane->role(), QAccessible::Pane);
    // Right after the list it lies over.
    QCOMPARE(Frame->indexOfChild(Pane),
             Frame->indexOfChild(QAccessible::queryAccessibleInterface(Form.ListView1)) + 1);
    // Its parent in the tree is the form, although the widget itself lives in the list's viewport.
    QCOMPARE(Pane->parent()->object(), &Form);
    QAccessibleInterface *Button = ChildNamed(Pane, QStringLiteral("Search report"));
    QVERIFY(Button);
    QCOMPARE(Button->role(), QAccessible::Button);

    Form.Edit2->setText(QStringLiteral("nojs"));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    // The nojs run hides the notice, which leaves the tree; the strip now appears as a pane named
    // by its text, holding a button named by its label.
    QVERIFY(!ChildNamed(Frame, Notice->Lines->text()));
    Pane = ChildNamed(Frame, QStringLiteral("None of these links is one of Google's 18 results."));
    QVERIFY(Pane);
    QCOMPARE(Pane->role(), QAccessible::Pane);
    Button = ChildNamed(Pane, QStringLiteral("Search report (Ctrl+R)"));
    QVERIFY(Button);
    QCOMPARE(Button->role(), QAccessible::Button);
}

int main(int argc, char **argv)
{
    return WindowTestMain<RankingTest>(argc, argv);
}

#include "RankingTest.moc"
