// What takes results out of the window, in the real window against the fixture server: the
// row menu and its copy commands, Ctrl+C, a dragged row, the menu by keyboard, and Enter and
// Esc in the window.
#include "WindowTestSupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMimeData>
#include <QtTest>

namespace {

// The window, shown and active (so that its shortcuts work), with rows of the server's site.
struct TListedWindow : TWindowOnFixture
{
    // Two rows with ranks "1" and "11". The second URL's query holds a '|', which the Markdown
    // copy is expected to write as "\|".
    TListedWindow()
    {
        const std::string Base = Server.BaseURL();
        // Each QTreeWidgetItem built with the list as its parent is appended to the list and owned
        // by it. Column 0 takes the rank and column 1 the URL.
        for (const auto &[Rank, URL] :
             {std::pair("1", Base + "/site/a.html"), std::pair("11", Base + "/site/b.html?x=1|2")})
            new QTreeWidgetItem(Form.ListView1, {Rank, QString::fromStdString(URL)});
        Form.show();
        Form.activateWindow();
    }
    // Rows are counted from 0 in the order the constructor added them, so Row(1) is the b.html
    // row.
    QTreeWidgetItem *Row(int I) const { return Form.ListView1->topLevelItem(I); }
    QString URL(int I) const { return Row(I)->text(1); }
    // The point is in the viewport's coordinates, the same space RightClick and mouseClick on the
    // viewport use.
    QPoint Centre(int I) const { return Form.ListView1->visualItemRect(Row(I)).center(); }

    // A right click at Where in the list's rows area, as the platform reports it.
    void RightClick(QPoint Where)
    {
        // The click alone delivers only press and release, so no menu opens from it. The
        // QContextMenuEvent that opens the menu is sent by hand after the click has made the row
        // current. Its global position is mapped from the viewport, so a menu placed by global
        // coordinates appears at the click.
        QWidget *Viewport = Form.ListView1->viewport();
        QTest::mouseClick(Viewport, Qt::RightButton, {}, Where);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Where, Viewport->mapToGlobal(Where));
        // The tests read the menu callback's results right after RightClick returns, so they rely
        // on this call not returning before that callback has run.
        QApplication::sendEvent(Viewport, &Event);
    }
};

// Receives what "Open in browser" hands to the desktop.
class TBrowserStandIn : public QObject
{
    Q_OBJECT

public:
    // The URLs in the order the handler received them. It stays empty if the desktop was never
    // asked.
    QList<QUrl> Opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // named Open that takes a const QUrl &.
    void Open(const QUrl &URL) { Opened << URL; }
};

} // namespace

// QTest runs each private slot as a test function. A slot ending in _data supplies the rows for
// the slot of the same name.
class ResultActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void RowMenuOffersItsEntriesInOrder();
    void CopyCommandsPutTheirTextsOnTheClipboard_data();
    void CopyCommandsPutTheirTextsOnTheClipboard();
    void OpenInBrowserHandsTheURLToTheDesktop();
    void CtrlCCopiesTheSelectedRowsURL();
    void DraggedRowCarriesItsURL();
    void MenuKeyOpensTheMenuAtTheSelectedRow();
    void ShiftF10OpensItTooAndEscClosesIt();
    void EnterSearchesAndEscStops();
};

void ResultActionsTest::RowMenuOffersItsEntriesInOrder()
{
    TListedWindow Window;
    QStringList OnRow;
    QStringList EnabledOnEmptySpace;
    // Each callback closes its menu so the right click that opened it can return. The second
    // callback is set only after the first menu has gone.
    OnNextMenu(this, [&](QMenu &Menu) {
        OnRow = EntriesOf(Menu);
        Menu.close();
    });
    Window.RightClick(Window.Centre(1));
    OnNextMenu(this, [&](QMenu &Menu) {
        for (const QAction *Action : Menu.actions())
            if (Action->isEnabled() && !Action->isSeparator())
                EnabledOnEmptySpace << Action->text();
        Menu.close();
    });
    // Five pixels above the viewport's bottom edge, below the two rows, so no row is under the
    // click.
    Window.RightClick(QPoint(100, Window.Form.ListView1->viewport()->height() - 5));

    // Only the first six entries are compared. The separator appears as "-" in the list that
    // EntriesOf returns.
    QCOMPARE(OnRow.mid(0, 6), QStringList({"Open in browser", "Copy URL", "Copy all results",
                                           "Copy all results as Markdown", "-", "Get meta tags"}));
    // Only enabled non-separator entries are kept, so the commands that need a row drop out. The
    // remaining texts include the tab and shortcut.
    QCOMPARE(EnabledOnEmptySpace, QStringList({"Copy all results", "Copy all results as Markdown",
                                               "Page report for a URL...\tCtrl+L"}));
    QVERIFY(Window.Server.Requests().empty()); // a right click fetches nothing
}

void ResultActionsTest::CopyCommandsPutTheirTextsOnTheClipboard_data()
{
    QTest::addColumn<QString>("Entry");
    // Example: for the Markdown row, %3 becomes the b.html URL with its '|' written as "\|".
    QTest::addColumn<QString>("Expected"); // %1, %2: the rows' URLs; %3: the second escaped
    QTest::newRow("the row's URL") << "Copy URL"
                                   << "%2";
    // A header line, then one tab-separated line per row in list order, each ending in a newline.
    QTest::newRow("all results") << "Copy all results"
                                 << "Rank\tUrl of item\n1\t%1\n11\t%2\n";
    QTest::newRow("all results as Markdown")
        << "Copy all results as Markdown"
        << "| Rank | Url of item |\n| --- | --- |\n| 1 | %1 |\n| 11 | %3 |\n";
}

void ResultActionsTest::CopyCommandsPutTheirTextsOnTheClipboard()
{
    QFETCH(QString, Entry);
    QFETCH(QString, Expected);
    TListedWindow Window;
    // A known earlier text, so a command that copies nothing fails the comparison instead of
    // passing on a previous test's clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    OnNextMenu(this, [&Entry](QMenu &Menu) { Choose(Menu, Entry); });

    Window.RightClick(Window.Centre(1));

    // Example: ".../site/b.html?x=1|2" becomes ".../site/b.html?x=1\|2".
    const QString Escaped = QString(Window.URL(1)).replace("|", "\\|");
    // The placeholders are replaced in turn. This is safe only while no URL itself contains "%2"
    // or "%3".
    QCOMPARE(
        QApplication::clipboard()->text(),
        Expected.replace("%1", Window.URL(0)).replace("%2", Window.URL(1)).replace("%3", Escaped));
}

void ResultActionsTest::OpenInBrowserHandsTheURLToTheDesktop()
{
    TListedWindow Window;
    TBrowserStandIn Browser;
    // Only "http" is diverted, which covers the fixture URLs.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &Browser, "Open");
    OnNextMenu(this, [](QMenu &Menu) { Choose(Menu, QStringLiteral("Open in browser")); });

    Window.RightClick(Window.Centre(0));
    // Unset straight after the click, so the handler does not outlive Browser, a local that is
    // destroyed at the end of the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    QCOMPARE(Browser.Opened, QList<QUrl>({QUrl(Window.URL(0))}));
    // Opening hands the URL to the desktop; it does not fetch the page.
    QVERIFY(Window.Server.Requests().empty());
}

void ResultActionsTest::CtrlCCopiesTheSelectedRowsURL()
{
    TListedWindow Window;
    Window.Form.ListView1->setFocus();
    Window.Form.ListView1->setCurrentItem(Window.Row(1), 0); // the rank's cell has the focus
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(Window.Form.ListView1, Qt::Key_C, Qt::ControlModifier);

    // Ctrl+C copies column 1, the URL, even though the rank's cell is the current one.
    QCOMPARE(QApplication::clipboard()->text(), Window.URL(1));
}

void ResultActionsTest::DraggedRowCarriesItsURL()
{
    TListedWindow Window;
    Window.Form.ListView1->setCurrentItem(Window.Row(1));
    QVERIFY(Window.Form.ListView1->dragEnabled());

    // QTreeWidget::mimeData returns a new object that the caller owns, so unique_ptr deletes it.
    const std::unique_ptr<QMimeData> Data(
        Window.Form.ListView1->mimeData(Window.Form.ListView1->selectedItems()));

    QVERIFY(Data->hasFormat(QStringLiteral("text/uri-list")));
    QCOMPARE(Data->urls(), QList<QUrl>({QUrl(Window.URL(1))}));
    QCOMPARE(Data->text(), Window.URL(1));
    QCOMPARE(Window.Form.ListView1->supportedDropActions(), Qt::CopyAction); // never moved out
}

void ResultActionsTest::MenuKeyOpensTheMenuAtTheSelectedRow()
{
    TListedWindow Window;
    TForm1 &Form = Window.Form;
    Form.ListView1->setFocus();
    Form.ListView1->setCurrentItem(Window.Row(1));
    QRect MenuPlace;
    OnNextMenu(this, [&](QMenu &Menu) {
        // The geometry is read before Choose, while the menu is still open.
        MenuPlace = Menu.geometry();
        Choose(Menu, QStringLiteral("Get meta tags"));
    });

    QTest::keyClick(Form.ListView1, Qt::Key_Menu);

    // The menu is a top-level popup, so its geometry is in global coordinates and the row centre
    // is mapped to match.
    const QPoint RowCentre = Form.ListView1->viewport()->mapToGlobal(Window.Centre(1));
    // The rectangle is widened by one pixel on each side, so a menu whose corner lands on the
    // centre point, or one pixel off it, still passes.
    QVERIFY2(MenuPlace.adjusted(-1, -1, 1, 1).contains(RowCentre),
             qPrintable(QStringLiteral("menu at %1,%2, row at %3,%4")
                            .arg(MenuPlace.x())
                            .arg(MenuPlace.y())
                            .arg(RowCentre.x())
                            .arg(RowCentre.y())));
    // The click runs once the menu has closed.
    QTRY_COMPARE(Form.RichEdit1->toPlainText(), SitePageTags);
    // Row 1 is the b.html row, so exactly one fetch of that page shows that the command acted on
    // the selected row.
    QCOMPARE(RequestCount(Window.Server, "/site/b.html"), 1);
    QTRY_COMPARE(Form.Label3->text(), QStringLiteral("Idle...."));
}

void ResultActionsTest::ShiftF10OpensItTooAndEscClosesIt()
{
    TListedWindow Window;
    Window.Form.ListView1->setFocus();
    Window.Form.ListView1->setCurrentItem(Window.Row(0));
    bool Opened = false;
    OnNextMenu(this, [&Opened](QMenu &Menu) {
        Opened = true;
        // Esc goes to the menu itself, so it closes without any entry being chosen.
        QTest::keyClick(&Menu, Qt::Key_Escape);
    });

    QTest::keyClick(Window.Form.ListView1, Qt::Key_F10, Qt::ShiftModifier);

    QVERIFY(Opened);
    // No popup is left open.
    QVERIFY(!QApplication::activePopupWidget());
    // A chosen entry's command would be queued for after the menu: none runs.
    QCoreApplication::processEvents();
    QVERIFY(Window.Server.Requests().empty());
    QCOMPARE(Window.Form.Label3->text(), QStringLiteral("Idle...."));
}

void ResultActionsTest::EnterSearchesAndEscStops()
{
    // The fixture server holds back "slow" searches, which leaves time to press keys while page 1
    // is awaited.
    TWindowOnFixture Window(QStringLiteral("slow"));
    auto &[Server, Form, Boxes] = Window;
    Form.show();
    Form.activateWindow();
    // The window must be active for its shortcuts to reach it.
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.Edit2->setFocus();

    // Esc while nothing runs: Stop is disabled, nothing happens.
    QTest::keyClick(Form.Edit2, Qt::Key_Escape);
    QCOMPARE(Form.Label3->text(), QStringLiteral("Idle...."));

    QString StatusAfterEsc;
    bool SearchEnabledAfterEsc = false;
    // Runs on the first request to /search, while the search waits for page 1.
    TOnRequest DuringTheSearch(Server, "/search", 1, [&] {
        QTest::keyClick(Form.Edit2, Qt::Key_Return); // Search is disabled: no second search
        QTest::keyClick(Form.Edit2, Qt::Key_Escape);
        StatusAfterEsc = Form.Label3->text();
        // Set only if Search is enabled again and Stop is disabled, the idle state of the buttons.
        SearchEnabledAfterEsc = Form.Button1->isEnabled() && !Form.Button3->isEnabled();
    });

    QTest::keyClick(Form.Edit2, Qt::Key_Return); // returns when the search has ended

    QCOMPARE(StatusAfterEsc, QStringLiteral("Not connected - not doing anything"));
    QVERIFY(SearchEnabledAfterEsc);
    QCOMPARE(SearchRequestCount(Server), 1); // stopped before page 2
    // Stopped before anything was listed, so no rows are added.
    QCOMPARE(Form.ListView1->topLevelItemCount(), 0);
    VerifyIdle(Form);
}

int main(int argc, char **argv)
{
    // Runs the test object's slots through the shared window-test entry point.
    return WindowTestMain<ResultActionsTest>(argc, argv);
}

#include "ResultActionsTest.moc"
