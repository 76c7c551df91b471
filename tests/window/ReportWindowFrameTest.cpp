// What every report window shares: the keys and the button that close it, where it opens and at
// which size, and Ctrl+C on its tables, in the real window against the fixture server.
#include "ReportWindowFrame.h"
#include "PageReportWindow.h"
#include "SearchReportWindow.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// Opens the report window of Kind ("SearchReport" or "PageReport") by its command's key.
QWidget *OpenReport(TForm1 &Form, const QString &Kind)
{
    QTest::keyClick(&Form, Kind == "SearchReport" ? Qt::Key_R : Qt::Key_I, Qt::ControlModifier);
    return Form.findChild<QWidget *>(Kind);
}

} // namespace

class ReportWindowFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void PlaceIsBesideTheMainWindowWithinTheScreen_data();
    void PlaceIsBesideTheMainWindowWithinTheScreen();
    void KeysAndCloseButtonCloseEachReport_data();
    void KeysAndCloseButtonCloseEachReport();
    void SizeIsRememberedForTheKind();
    void PageReportCopiesTheSelectedRows();
};

void ReportWindowFrameTest::PlaceIsBesideTheMainWindowWithinTheScreen_data()
{
    // The report goes 8 px from the main window's side. In the first row, 951 + 657 + 8 = 1616, so
    // it keeps its wanted 720x560 when that fits.
    QTest::addColumn<QRect>("Main");
    QTest::addColumn<QRect>("Available");
    QTest::addColumn<QSize>("Wanted");
    QTest::addColumn<QRect>("Place");
    // The main window centred, as it opens.
    QTest::newRow("wide screen: beside, on the right")
        << QRect(951, 537, 657, 365) << QRect(0, 0, 2560, 1440) << QSize(720, 560)
        << QRect(1616, 537, 720, 560);
    // 631 + 657 + 8 = 1296 leaves 1920 - 1296 = 624 px on the right, so the width narrows to 624.
    QTest::newRow("1920x1080: narrowed to the room on the right")
        << QRect(631, 357, 657, 365) << QRect(0, 0, 1920, 1080) << QSize(720, 560)
        << QRect(1296, 357, 624, 560);
    // 2551 + 657 + 8 = 3216, and the screen ends at 3840, which again leaves 624 px.
    QTest::newRow("second screen: the same, from its own origin")
        << QRect(2551, 357, 657, 365) << QRect(1920, 0, 1920, 1080) << QSize(720, 560)
        << QRect(3216, 357, 624, 560);
    // The right side has 1280 - 976 = 304 px and the left side fewer, so neither fits 720. The
    // report goes against the right edge at 1280 - 720 = 560.
    QTest::newRow("1280x800: no room, against the right edge")
        << QRect(311, 217, 657, 365) << QRect(0, 0, 1280, 800) << QSize(720, 560)
        << QRect(560, 217, 720, 560);
    // A height of 1200 is cut to the screen's 800 from y 0, and x is 1280 - 860 = 420.
    QTest::newRow("1280x800, taller than the screen: its whole height")
        << QRect(311, 217, 657, 365) << QRect(0, 0, 1280, 800) << QSize(860, 1200)
        << QRect(420, 0, 860, 800);
    // Only 55 px remain on the right, so the report goes left at 1200 - 8 - 720 = 472.
    QTest::newRow("main window at the right: beside, on the left")
        << QRect(1200, 100, 657, 365) << QRect(0, 0, 1920, 1080) << QSize(720, 560)
        << QRect(472, 100, 720, 560);
    // The main window's right edge is at -43, so the report is placed at the screen's left edge, x
    // 0.
    QTest::newRow("main window partly off the screen: the report on it")
        << QRect(-700, 100, 657, 365) << QRect(0, 0, 1280, 800) << QSize(720, 560)
        << QRect(0, 100, 720, 560);
    // The available area ends at 32 + 1048 = 1080, so y is raised to 1080 - 560 = 520, while x
    // stays at 100 + 657 + 8 = 765.
    QTest::newRow("main window low on the screen: raised to fit")
        << QRect(100, 700, 657, 365) << QRect(0, 32, 1920, 1048) << QSize(720, 560)
        << QRect(765, 520, 720, 560);
}

void ReportWindowFrameTest::PlaceIsBesideTheMainWindowWithinTheScreen()
{
    QFETCH(QRect, Main);
    QFETCH(QRect, Available);
    QFETCH(QSize, Wanted);
    QFETCH(QRect, Place);
    QCOMPARE(ReportWindowPlace(Main, Available, Wanted), Place);
}

void ReportWindowFrameTest::KeysAndCloseButtonCloseEachReport_data()
{
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<QString>("Title");
    QTest::addColumn<QString>("Closer"); // a key, or "Close" for the button
    // Each of the 2 kinds is paired with each of the 3 closers, giving 6 rows.
    for (const auto &[Kind, Title] : {std::pair{"SearchReport", "Search report - Sorvane"},
                                      std::pair{"PageReport", "Page report - Sorvane"}})
        for (const char *Closer : {"Esc", "Ctrl+W", "Close"})
            QTest::addRow("%s, %s", Kind, Closer) << Kind << Title << Closer;
}

void ReportWindowFrameTest::KeysAndCloseButtonCloseEachReport()
{
    QFETCH(QString, Kind);
    QFETCH(QString, Title);
    QFETCH(QString, Closer);
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    QWidget *Report = OpenReport(Form, Kind);
    QVERIFY(Report);
    // The closing key is sent to the focus widget, so the report must be active first.
    QTRY_VERIFY(Report->isActiveWindow());
    QCOMPARE(Report->windowTitle(), Title);

    if (Closer == "Close") {
        QPushButton *Close = nullptr;
        // The button is found by its text.
        for (QPushButton *Button : Report->findChildren<QPushButton *>())
            if (Button->text() == "Close")
                Close = Button;
        QVERIFY(Close);
        QTest::mouseClick(Close, Qt::LeftButton);
    } else {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Closer));
    }
    // Only the report closes; the main window stays shown.
    QVERIFY(!Report->isVisible());
    QVERIFY(Form.isVisible());
}

void ReportWindowFrameTest::SizeIsRememberedForTheKind()
{
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QWidget *First = OpenReport(Form, "PageReport");
    QVERIFY(QTest::qWaitForWindowExposed(First));
    // The size is set on a window opened through its command and is kept when it closes.
    First->resize(610, 430);
    First->close();

    // A window of the same kind opens at that size; another kind keeps its own.
    TPageReportWindow Second(&Form);
    Second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Second));
    // A new page report opens at the size the last one had.
    QCOMPARE(Second.size(), QSize(610, 430));
    TSearchReportWindow Other(&Form);
    Other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Other));
    // A search report does not take the page report's size.
    QVERIFY(Other.size() != QSize(610, 430));
}

void ReportWindowFrameTest::PageReportCopiesTheSelectedRows()
{
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    // The single row is selected, so the page report opens for that page.
    ListRows(Form, {QString::fromStdString(Server.BaseURL() + "/site/a.html")});
    ClickRow(Form, 0);
    auto *Report = static_cast<TPageReportWindow *>(OpenReport(Form, "PageReport"));
    QVERIFY(Report);
    QTRY_VERIFY(Report->isActiveWindow());
    QTableWidget *Table = Report->MetaTags;
    Report->Parts->setCurrentWidget(Table);
    Table->setFocus();
    // Nothing selected: the clipboard keeps what it held.
    QApplication::clipboard()->setText(QStringLiteral("held"));
    // With no selection, Ctrl+C leaves the clipboard's text as it was.
    QTest::keyClick(Table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("held"));

    // A click on row 1, column 0 and a shift-click on row 2, column 5 select rows 1 and 2 across
    // columns 0 to 5.
    QTest::mouseClick(Table->viewport(), Qt::LeftButton, {},
                      Table->visualRect(Table->model()->index(1, 0)).center());
    QTest::mouseClick(Table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      Table->visualRect(Table->model()->index(2, 5)).center());

    QTest::keyClick(Table, Qt::Key_C, Qt::ControlModifier);

    // Each selected row gives 6 tab-separated cells, empty ones included, and ends with a newline.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("description\t\t\t\t\tA small site about metal music\n"
                            "\t\tContent-Type\t\t\ttext/html; charset=iso-8859-1\n"));

    // With the focus on a button, no cell of the table reports it.
    Report->CopyAll->setFocus();
    // The table's accessible children are its cells. None may report focus while the button holds
    // it, and the failure message names the cell that does.
    QAccessibleInterface *Cells = QAccessible::queryAccessibleInterface(Table);
    for (int I = 0; I < Cells->childCount(); ++I)
        QVERIFY2(!Cells->child(I)->state().focused,
                 qPrintable(Cells->child(I)->text(QAccessible::Name)));
    // Moving the focus leaves the two selected rows selected.
    QCOMPARE(Table->selectionModel()->selectedRows().size(), 2);
}

int main(int argc, char **argv)
{
    return WindowTestMain<ReportWindowFrameTest>(argc, argv);
}

#include "ReportWindowFrameTest.moc"
