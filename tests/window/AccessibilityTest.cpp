// The window to keyboard users and assistive technology: Tab walks the visible controls in the
// design's order and never enters the hidden ones; the accessibility tree names each control,
// leaves out what lies outside the window and the frames drawn around controls, reads the
// gauge's value and range, and reports the list's current cell as focused only with the
// list's focus; the report windows are frames named by their titles, with named contents.
#include "PageReportWindow.h"
#include "SearchReportWindow.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QtTest>

namespace {

// Qt's accessibility interface for Object, the entry point of every check below.
QAccessibleInterface *Accessible(QObject *Object)
{
    return QAccessible::queryAccessibleInterface(Object);
}

// Lists the QObjects behind the direct children of Object's accessibility interface. This is the
// first level that assistive technology sees, and it is used to check which controls are in the
// tree.
QList<QObject *> AccessibleChildren(QObject *Object)
{
    QList<QObject *> Children;
    QAccessibleInterface *Parent = Accessible(Object);
    for (int I = 0; I < Parent->childCount(); ++I)
        Children.append(Parent->child(I)->object());
    return Children;
}

// Turns a role into its enumerator name through Qt's meta-object data. QAccessible::ProgressBar
// prints as "ProgressBar", the spelling that the expected trees and focus lists use.
QString RoleName(QAccessible::Role Role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(Role));
}

// The tree below Interface as "Role Name" lines, indented by depth; the parts of Qt's own
// controls (a list's cells, a text edit's scroll bars) are left out.
void AddTree(QAccessibleInterface *Interface, int Depth, QStringList &Lines)
{
    // Each line is two spaces per level, then the role name, a space and the accessible name: a
    // control at depth 2 reads like "    EditableText Keywords and Keyphrases".
    Lines << QString(2 * Depth, u' ') + RoleName(Interface->role()) + ' ' +
                 Interface->text(QAccessible::Name);
    QObject *Object = Interface->object();
    // The object's own line is already written, so a list or text edit still appears once; only
    // what lies below it is skipped.
    if (qobject_cast<QAbstractScrollArea *>(Object))
        return;
    for (int I = 0; I < Interface->childCount(); ++I)
        AddTree(Interface->child(I), Depth + 1, Lines);
}

// A cell without text is named by its column's header.
bool NamedByItsHeader(QAccessibleInterface *Interface)
{
    QAccessibleTableCellInterface *Cell = Interface->tableCellInterface();
    if (!Cell)
        return false;
    const QList<QAccessibleInterface *> Headers = Cell->columnHeaderCells();
    // Only the first column header is consulted, and its name must not be empty.
    return !Headers.isEmpty() && !Headers.first()->text(QAccessible::Name).isEmpty();
}

// The path from the top of each focusable object below Interface that has no name.
void FindUnnamedFocusable(QAccessibleInterface *Interface, const QString &Path,
                          QStringList &Unnamed)
{
    const QString Here =
        Path + '/' + RoleName(Interface->role()) + ' ' + Interface->text(QAccessible::Name);
    const QAccessible::State State = Interface->state();
    // An invisible object is not reported, but its children are still walked, so a visible
    // focusable child of a hidden parent still counts.
    if (State.focusable && !State.invisible && Interface->text(QAccessible::Name).isEmpty() &&
        !NamedByItsHeader(Interface))
        Unnamed << Here;
    for (int I = 0; I < Interface->childCount(); ++I)
        FindUnnamedFocusable(Interface->child(I), Here, Unnamed);
}

// The objects below Interface, itself included, that report the focus.
QStringList Focused(QAccessibleInterface *Interface)
{
    QStringList Found;
    // Every match in the subtree is collected. A test that expects one entry therefore also proves
    // that no other object claims the focus; a list and its current cell both count.
    if (Interface->state().focused)
        Found << RoleName(Interface->role()) + ' ' + Interface->text(QAccessible::Name);
    for (int I = 0; I < Interface->childCount(); ++I)
        Found += Focused(Interface->child(I));
    return Found;
}

} // namespace

// Each slot builds the main form or a report window and checks it through the keyboard or through
// Qt's accessibility interfaces.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void TabWalksTheVisibleControlsInTheDesignsOrder_data();
    void TabWalksTheVisibleControlsInTheDesignsOrder();
    void HiddenControlsTakeNoFocusAndStayOutOfTheTree();
    void WindowIsAFrameNamedSorvane();
    void ControlsHaveAccessibleNames_data();
    void ControlsHaveAccessibleNames();
    void StatusTextIsTheLabelsNameAndFollowsIt();
    void GaugeReportsValueAndRange();
    void PanelsAreNamedGroupsWithoutTheirDrawnFrames();
    void CurrentCellIsFocusedOnlyWithTheList();
    void OneObjectReportsTheFocus_data();
    void OneObjectReportsTheFocus();
    void ReportWindowsAreFramesNamedByTheirTitles();
    void EveryFocusableObjectHasAName();
};

void AccessibilityTest::TabWalksTheVisibleControlsInTheDesignsOrder_data()
{
    // StopEnabled decides whether Stop is in the Tab chain. Disabled, it is skipped; enabled, it
    // comes right after the keyword box. Each order ends where it began, so the walk must wrap
    // around.
    QTest::addColumn<bool>("StopEnabled");
    QTest::addColumn<QStringList>("Order"); // from the keyword box, Tab after Tab
    QTest::newRow("idle: Stop disabled")
        << false << QStringList{"Edit2", "RichEdit1", "ListView1", "Button1", "Edit2"};
    QTest::newRow("searching: Stop enabled")
        << true << QStringList{"Edit2", "Button3", "RichEdit1", "ListView1", "Button1", "Edit2"};
}

void AccessibilityTest::TabWalksTheVisibleControlsInTheDesignsOrder()
{
    QFETCH(bool, StopEnabled);
    QFETCH(QStringList, Order);
    TForm1 Form;
    Form.Button3->setEnabled(StopEnabled);
    Form.show();
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.Edit2->setFocus();
    // The focus starts on Order[0], so the Tab loop checks from the second entry on.
    for (qsizetype I = 1; I < Order.size(); ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), Order[I]);
    }
    // Backtab starts from the next-to-last name, because the last one repeats the first and holds
    // the focus already. The walk ends back on the keyword box.
    for (qsizetype I = Order.size() - 2; I >= 0; --I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), Order[I]);
    }
    // Text typed after a round of Tabs lands where the focus shows, not in the hidden copy.
    QTest::keyClicks(QApplication::focusWidget(), "seo");
    QCOMPARE(Form.Edit2->text(), QStringLiteral("seo"));
    QVERIFY(Form.RichEdit2->document()->isEmpty());
}

void AccessibilityTest::HiddenControlsTakeNoFocusAndStayOutOfTheTree()
{
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // The form's first-level children are taken once, then checked for both the hidden and the
    // shown controls.
    const QList<QObject *> Children = AccessibleChildren(&Form);
    for (QWidget *Hidden :
         {static_cast<QWidget *>(Form.RichEdit2), static_cast<QWidget *>(Form.WebBrowser1)}) {
        // A hidden control is checked both ways: it must be absent from the child list, and
        // indexOfChild must not find it.
        QCOMPARE(Hidden->focusPolicy(), Qt::NoFocus);
        QVERIFY2(!Children.contains(Hidden), qPrintable(Hidden->objectName()));
        QCOMPARE(Accessible(&Form)->indexOfChild(Accessible(Hidden)), -1);
    }
    for (QWidget *Shown :
         {static_cast<QWidget *>(Form.Panel1), static_cast<QWidget *>(Form.Panel3),
          static_cast<QWidget *>(Form.ListView1), static_cast<QWidget *>(Form.RichEdit1)}) {
        QVERIFY2(Children.contains(Shown), qPrintable(Shown->objectName()));
        // The round trip through indexOfChild and child must lead back to the same widget, so each
        // shown control has one consistent place in the tree.
        QCOMPARE(
            Accessible(&Form)->child(Accessible(&Form)->indexOfChild(Accessible(Shown)))->object(),
            Shown);
    }
}

void AccessibilityTest::WindowIsAFrameNamedSorvane()
{
    TForm1 Form;
    QAccessibleInterface *Window = Accessible(&Form);
    QCOMPARE(Window->role(), QAccessible::Window);
    QCOMPARE(Window->text(QAccessible::Name), QStringLiteral("Sorvane"));
}

void AccessibilityTest::ControlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("Name");
    QTest::newRow("Edit2") << "Keywords and Keyphrases";
    QTest::newRow("Button1") << "Search";
    QTest::newRow("Button3") << "Stop";
    QTest::newRow("ListView1") << "Search results";
    QTest::newRow("RichEdit1") << "Meta tags";
    QTest::newRow("Image1") << "Busy";
    QTest::newRow("Image2") << "Idle";
    QTest::newRow("vxCoolGauge1") << "Search progress";
}

void AccessibilityTest::ControlsHaveAccessibleNames()
{
    QFETCH(QString, Name);
    TForm1 Form;
    // The data tag doubles as the object name to look up, so each row names the control it checks.
    auto *Control = Form.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(Control);
    QCOMPARE(Accessible(Control)->text(QAccessible::Name), Name);
}

void AccessibilityTest::StatusTextIsTheLabelsNameAndFollowsIt()
{
    TForm1 Form;
    QAccessibleInterface *Status = Accessible(Form.Label3);
    // The label's text is its accessible name, with "Status" as its description. Pressing Stop
    // changes the text, and the same interface must report the new name.
    QCOMPARE(Status->text(QAccessible::Name), QStringLiteral("Idle...."));
    QCOMPARE(Status->text(QAccessible::Description), QStringLiteral("Status"));
    Form.Button3Click();
    QCOMPARE(Status->text(QAccessible::Name), QStringLiteral("Not connected - not doing anything"));
}

void AccessibilityTest::GaugeReportsValueAndRange()
{
    TForm1 Form;
    TvxCoolGauge *Gauge = Form.vxCoolGauge1;
    QAccessibleInterface *Bar = Accessible(Gauge);
    QCOMPARE(Bar->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface *Value = Bar->valueInterface();
    QVERIFY(Value);
    QCOMPARE(Value->minimumValue(), QVariant(0));
    QCOMPARE(Value->maximumValue(), QVariant(21));
    QCOMPARE(Value->currentValue(), QVariant(0));

    Gauge->SetProgress(7);
    Gauge->SetProgress(22);    // outside the range: kept at 7
    Value->setCurrentValue(3); // the program sets the gauge, assistive technology does not
    QCOMPARE(Value->currentValue(), QVariant(7));
    // 7 in the range 0 to 21 is a third, shown as the whole percent "33%".
    QCOMPARE(Bar->text(QAccessible::Value), QStringLiteral("33%"));
    Gauge->SetMaxValue(5); // the range shrinks under the value, which follows it
    QCOMPARE(Value->maximumValue(), QVariant(5));
    QCOMPARE(Value->currentValue(), QVariant(5));
}

void AccessibilityTest::PanelsAreNamedGroupsWithoutTheirDrawnFrames()
{
    TForm1 Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    // Panels appear as Grouping nodes, with their controls one level deeper, and no node stands
    // for a drawn frame. The list and the meta-tag view end their branches, because AddTree stops
    // at scroll areas. Neither hidden control appears.
    QStringList Tree;
    AddTree(Accessible(&Form), 0, Tree);
    QCOMPARE(Tree, QStringList({
                       "Window Sorvane",
                       "  Grouping Keyword search",
                       "    StaticText Keywords and Keyphrases",
                       "    EditableText Keywords and Keyphrases",
                       "    Button Search",
                       "    Button Stop",
                       "    StaticText Enter keywords to search google above, the top 20 will be "
                       "listed below.",
                       "    StaticText Click on the url to get the meta tags, the tags will be "
                       "colored if any keywords are found",
                       "  Grouping Status",
                       "    Animation Busy",
                       "    Graphic Idle",
                       "    StaticText Idle....",
                       "    ProgressBar Search progress",
                       "  Tree Search results",
                       "  EditableText Meta tags",
                   }));
    // The hints below the keyword box describe the box and the list.
    QCOMPARE(Accessible(Form.Edit2)->text(QAccessible::Description),
             QStringLiteral("Enter keywords to search google above, the top 20 will be listed "
                            "below."));
    QCOMPARE(Accessible(Form.ListView1)->text(QAccessible::Description),
             QStringLiteral("Click on the url to get the meta tags, the tags will be colored if "
                            "any keywords are found"));
}

void AccessibilityTest::CurrentCellIsFocusedOnlyWithTheList()
{
    TForm1 Form;
    ListRows(Form, {"http://a.example/", "http://b.example/"});
    Form.show();
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.ListView1->setFocus();
    // After two Down presses the second row is current, and both the list and that row's cell
    // report the focus.
    QTest::keyClick(Form.ListView1, Qt::Key_Down);
    QTest::keyClick(Form.ListView1, Qt::Key_Down);
    QCOMPARE(Form.ListView1->currentItem(), Form.ListView1->topLevelItem(1));
    QCOMPARE(Focused(Accessible(&Form)), QStringList({"Tree Search results", "TreeItem 2"}));

    // Tab moves the focus to Search. The row's cell then stops reporting focus, but the selection
    // stays on it.
    QTest::keyClick(Form.ListView1, Qt::Key_Tab);
    QVERIFY(Form.Button1->hasFocus());
    QCOMPARE(Focused(Accessible(&Form)), QStringList({"Button Search"}));
    QCOMPARE(Form.ListView1->selectedItems(), {Form.ListView1->topLevelItem(1)});

    // Back in the list, at the row it left.
    QTest::keyClick(Form.Button1, Qt::Key_Backtab);
    QCOMPARE(Form.ListView1->currentItem(), Form.ListView1->topLevelItem(1));
    QCOMPARE(Focused(Accessible(&Form)), QStringList({"Tree Search results", "TreeItem 2"}));
    // Up from the restored second row reaches the first, which shows that keys act on the row the
    // list kept.
    QTest::keyClick(Form.ListView1, Qt::Key_Up);
    QCOMPARE(Form.ListView1->currentItem(), Form.ListView1->topLevelItem(0));
}

void AccessibilityTest::OneObjectReportsTheFocus_data()
{
    QTest::addColumn<QString>("Control");
    QTest::addColumn<QStringList>("Focused");
    QTest::newRow("keyword box") << "Edit2" << QStringList{"EditableText Keywords and Keyphrases"};
    QTest::newRow("meta-tag view") << "RichEdit1" << QStringList{"EditableText Meta tags"};
    QTest::newRow("result list, no row current")
        << "ListView1" << QStringList{"Tree Search results"};
    QTest::newRow("Search") << "Button1" << QStringList{"Button Search"};
}

// Each row gives the focus to one control and expects exactly the listed objects, and no others,
// to report it.
void AccessibilityTest::OneObjectReportsTheFocus()
{
    QFETCH(QString, Control);
    QFETCH(QStringList, Focused);
    TForm1 Form;
    Form.show();
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Form.findChild<QWidget *>(Control)->setFocus();
    // The global-scope prefix reaches the helper, which the fetched local list of the same name
    // hides.
    QCOMPARE(::Focused(Accessible(&Form)), Focused);
}

void AccessibilityTest::ReportWindowsAreFramesNamedByTheirTitles()
{
    TForm1 Form;
    TSearchReportWindow Search(&Form);
    TPageReportWindow Page(&Form);
    Search.show();
    Page.show();
    const auto NameOf = [](QObject *Object) { return Accessible(Object)->text(QAccessible::Name); };
    // Both reports must be top-level windows to accessibility, titled with the program's name
    // after a dash.
    QCOMPARE(Accessible(&Search)->role(), QAccessible::Window);
    QCOMPARE(NameOf(&Search), QStringLiteral("Search report - Sorvane"));
    QCOMPARE(NameOf(Search.Summary), QStringLiteral("The result pages of the last search"));
    QCOMPARE(NameOf(Search.Results), QStringLiteral("Google's own results on them"));
    QCOMPARE(Accessible(&Page)->role(), QAccessible::Window);
    QCOMPARE(NameOf(&Page), QStringLiteral("Page report - Sorvane"));
    QCOMPARE(NameOf(Page.Summary), QStringLiteral("Summary"));
    QCOMPARE(NameOf(Page.MetaTags), QStringLiteral("Meta tags"));
    // Each label of a report is the buddy of what it names.
    for (const QLabel *Label : Search.findChildren<QLabel *>())
        QVERIFY2(Label->buddy(), qPrintable(Label->text()));
}

void AccessibilityTest::EveryFocusableObjectHasAName()
{
    // Google's own results, all on https: the search report's table has rows, the list none.
    TWindowOnFixture Window(QStringLiteral("https"));
    TForm1 &Form = Window.Form;
    Form.show();
    Form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    // Search runs against the https fixture so that the search report has rows. ListRows then adds
    // one row by hand, and ClickRow loads its meta tags into RichEdit1.
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    ListRows(Form, {QString::fromStdString(Window.Server.BaseURL() + "/site/a.html")});
    ClickRow(Form, 0);
    QVERIFY(!Form.RichEdit1->document()->isEmpty());
    // The two shortcuts open the search and page reports, which are then found among the form's
    // children by object name.
    QTest::keyClick(&Form, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(&Form, Qt::Key_I, Qt::ControlModifier);
    auto *Search = Form.findChild<TSearchReportWindow *>(QStringLiteral("SearchReport"));
    auto *Page = Form.findChild<TPageReportWindow *>(QStringLiteral("PageReport"));
    QVERIFY(Search && Page);
    // Non-empty tables make sure the walk below meets table cells, which may be named by their
    // column header instead of by text.
    QVERIFY(Search->Results->rowCount() > 0);
    QVERIFY(Page->MetaTags->rowCount() > 0);

    // The form and both reports are each walked from the top. Each unnamed focusable object is
    // printed by its path, one per line.
    for (QWidget *Top : {static_cast<QWidget *>(&Form), static_cast<QWidget *>(Search),
                         static_cast<QWidget *>(Page)}) {
        QStringList Unnamed;
        FindUnnamedFocusable(Accessible(Top), QString(), Unnamed);
        QVERIFY2(Unnamed.isEmpty(), qPrintable(Unnamed.join(u'\n')));
    }
}

int main(int argc, char **argv)
{
    // The shared window-test entry point runs this class's slots.
    return WindowTestMain<AccessibilityTest>(argc, argv);
}
#include "AccessibilityTest.moc"
