// The window to keyboard users and assistive technology: Tab walks the visible controls in the
// design's order and never enters the hidden ones; the accessibility tree names each control,
// leaves out what lies outside the window, and reads the gauge's value and range.
#include "Unit1.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QtTest>

namespace {

QAccessibleInterface *Accessible(QObject *Object)
{
    return QAccessible::queryAccessibleInterface(Object);
}

QList<QObject *> AccessibleChildren(QObject *Object)
{
    QList<QObject *> Children;
    QAccessibleInterface *Parent = Accessible(Object);
    for (int I = 0; I < Parent->childCount(); ++I)
        Children.append(Parent->child(I)->object());
    return Children;
}

} // namespace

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
};

void AccessibilityTest::TabWalksTheVisibleControlsInTheDesignsOrder_data()
{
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
    for (qsizetype I = 1; I < Order.size(); ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), Order[I]);
    }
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
    const QList<QObject *> Children = AccessibleChildren(&Form);
    for (QWidget *Hidden :
         {static_cast<QWidget *>(Form.RichEdit2), static_cast<QWidget *>(Form.WebBrowser1)}) {
        QCOMPARE(Hidden->focusPolicy(), Qt::NoFocus);
        QVERIFY2(!Children.contains(Hidden), qPrintable(Hidden->objectName()));
        QCOMPARE(Accessible(&Form)->indexOfChild(Accessible(Hidden)), -1);
    }
    for (QWidget *Shown :
         {static_cast<QWidget *>(Form.Panel1), static_cast<QWidget *>(Form.Panel3),
          static_cast<QWidget *>(Form.ListView1), static_cast<QWidget *>(Form.RichEdit1)}) {
        QVERIFY2(Children.contains(Shown), qPrintable(Shown->objectName()));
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
    auto *Control = Form.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(Control);
    QCOMPARE(Accessible(Control)->text(QAccessible::Name), Name);
}

void AccessibilityTest::StatusTextIsTheLabelsNameAndFollowsIt()
{
    TForm1 Form;
    QAccessibleInterface *Status = Accessible(Form.Label3);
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
    QCOMPARE(Bar->text(QAccessible::Value), QStringLiteral("33%"));
    Gauge->SetMaxValue(5); // the range shrinks under the value, which follows it
    QCOMPARE(Value->maximumValue(), QVariant(5));
    QCOMPARE(Value->currentValue(), QVariant(5));
}

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
