/*
 * Gives three kinds of widget their own accessible interfaces through a Qt factory: the TForm1
 * window and frames that hold child widgets list as children only the child widgets that lie
 * inside them, recomputed on every query, and scroll-area viewports never report focus. A dynamic
 * property marks decorations to leave out of those lists. Apart from the factory, a helper object
 * filters an item view's focus events, clearing its current index when focus leaves and restoring
 * it when focus returns.
 */
#include "Accessibility.h"

#include "Unit1.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPersistentModelIndex>
#include <QWidget>

namespace {

// The property that LeaveOutOfTree sets and ShownChildren reads.
const char *const LeftOut = "sorvaneLeftOutOfTree";

// A window or a panel whose children in the tree are the controls that stand at least partly
// inside it, without the frames drawn around them.
class TShownChildrenAccessible : public QAccessibleWidget
{
public:
    TShownChildrenAccessible(QWidget *Widget, QAccessible::Role Role)
        : QAccessibleWidget(Widget, Role)
    {}

    // The children are computed again on every call, so childCount, child and indexOfChild agree
    // only while no child moves, appears or goes between calls.
    int childCount() const override { return int(ShownChildren().size()); }

    QAccessibleInterface *child(int Index) const override
    {
        const QList<QWidget *> Children = ShownChildren();
        if (Index < 0 || Index >= Children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(Children[Index]);
    }

    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        if (!Child)
            return -1;
        return int(ShownChildren().indexOf(qobject_cast<QWidget *>(Child->object())));
    }

private:
    // A direct child counts when it is not a window of its own, its geometry, in the parent's
    // coordinates, overlaps the parent's rect, and it lacks the property; a child moved wholly
    // outside the parent drops out.
    QList<QWidget *> ShownChildren() const
    {
        QList<QWidget *> Shown;
        for (QWidget *Child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!Child->isWindow() && Child->geometry().intersects(widget()->rect()) &&
                !Child->property(LeftOut).toBool())
                Shown.append(Child);
        return Shown;
    }
};

// The viewport of a scroll area (a text view's page, say) takes the focus through the area, and
// Qt reports both focused; only the area, which has the name and the text, is.
class TViewportAccessible : public QAccessibleWidget
{
public:
    explicit TViewportAccessible(QWidget *Viewport) : QAccessibleWidget(Viewport) {}

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.focused = false;
        return State;
    }
};

// The form, a plain frame that holds controls (a panel, which Qt would make a border), and the
// viewport of a scroll area.
QAccessibleInterface *CreateFormAccessible(const QString &ClassName, QObject *Object)
{
    if (!Object->isWidgetType())
        return nullptr;
    auto *Widget = static_cast<QWidget *>(Object);
    // The viewport is recognised by Qt's own object name for it, since its class is a plain
    // QWidget.
    if (ClassName == QLatin1String("QWidget") && Widget->objectName() == "qt_scrollarea_viewport")
        return new TViewportAccessible(Widget);
    if (ClassName == QLatin1String("TForm1"))
        return new TShownChildrenAccessible(Widget, QAccessible::Window);
    // A QFrame counts as a panel only if it has at least one direct child widget; a bare frame
    // keeps Qt's own interface.
    if (ClassName == QLatin1String("QFrame") &&
        Widget->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        return new TShownChildrenAccessible(Widget, QAccessible::Grouping);
    // Null lets Qt make its default interface.
    return nullptr;
}

const QString CurrentCellKeeperName = QStringLiteral("CurrentCellKeeper");

class TCurrentCellKeeper : public QObject
{
public:
    // Parented to the view so it is deleted with it; the object name is how
    // ReportCurrentCellOnlyWithFocus finds it again.
    explicit TCurrentCellKeeper(QAbstractItemView &View) : QObject(&View), FView(View)
    {
        setObjectName(CurrentCellKeeperName);
        View.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusOut) {
            // A persistent index follows its row when rows move and becomes invalid when the row
            // is removed, in which case nothing is restored.
            FKept = FView.currentIndex();
            SetCurrent(QModelIndex());
        } else if (Event->type() == QEvent::FocusIn && FKept.isValid() &&
                   !FView.currentIndex().isValid()) {
            SetCurrent(FKept);
        }
        // Returning false lets the view handle the focus event as usual.
        return false;
    }

private:
    void SetCurrent(const QModelIndex &Index)
    {
        // Auto-scroll is off while the index is set, so restoring does not scroll the view;
        // NoUpdate leaves the selection as it is.
        const bool AutoScroll = FView.hasAutoScroll();
        FView.setAutoScroll(false);
        FView.selectionModel()->setCurrentIndex(Index, QItemSelectionModel::NoUpdate);
        FView.setAutoScroll(AutoScroll);
    }

    QAbstractItemView &FView;
    QPersistentModelIndex FKept;
};

} // namespace

void ReportCurrentCellOnlyWithFocus(QAbstractItemView &View)
{
    if (!View.findChild<QObject *>(CurrentCellKeeperName, Qt::FindDirectChildrenOnly))
        new TCurrentCellKeeper(View);
}

void DescribeToAssistiveTechnology(TForm1 &Form)
{
    Form.Panel1->setAccessibleName(QStringLiteral("Keyword search"));
    Form.Panel3->setAccessibleName(QStringLiteral("Status"));
    for (QWidget *Bevel : {Form.Bevel1, Form.Bevel2, Form.Bevel3})
        LeaveOutOfTree(*Bevel);
    Form.Edit2->setAccessibleDescription(Form.Label1->text());
    Form.ListView1->setAccessibleDescription(Form.Label4->text());
    ReportCurrentCellOnlyWithFocus(*Form.ListView1);
}

void LeaveOutOfTree(QWidget &Decoration)
{
    Decoration.setProperty(LeftOut, true);
}

void InstallFormAccessible()
{
    // The static is initialised only once, so the factory is installed once, however often this is
    // called.
    static const bool Installed = (QAccessible::installFactory(CreateFormAccessible), true);
    Q_UNUSED(Installed);
}
