#include "Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPersistentModelIndex>
#include <QWidget>

#include <algorithm>

namespace {

// What the window says beside its result list lies over the list's viewport, where the list's
// own accessible face (cells and headers) does not show it. Each of these is a child of the
// window in the tree instead, after the list, while it is shown: a pane named by its text.
const QLatin1StringView BesideTheList[] = {QLatin1StringView("TEmptyListNotice"),
                                           QLatin1StringView("TRankingStrip")};

bool IsBesideTheList(const QObject &Object)
{
    return std::find(std::begin(BesideTheList), std::end(BesideTheList),
                     QLatin1StringView(Object.metaObject()->className())) !=
           std::end(BesideTheList);
}

class TBesideAccessible : public QAccessibleWidget
{
public:
    explicit TBesideAccessible(QWidget *Widget) : QAccessibleWidget(Widget, QAccessible::Pane) {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->window());
    }
};

class TFormAccessible : public QAccessibleWidget
{
public:
    explicit TFormAccessible(QWidget *Form) : QAccessibleWidget(Form, QAccessible::Window) {}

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
    QList<QWidget *> ShownChildren() const
    {
        QList<QWidget *> Shown;
        for (QWidget *Child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!Child->isWindow() && Child->geometry().intersects(widget()->rect()))
                Shown.append(Child);
        for (QWidget *Child : widget()->findChildren<QWidget *>()) {
            if (!IsBesideTheList(*Child) || !Child->isVisibleTo(widget()))
                continue;
            QWidget *Control = Child;
            while (Control->parentWidget() != widget())
                Control = Control->parentWidget();
            Shown.insert(Shown.indexOf(Control) + 1, Child);
        }
        return Shown;
    }
};

QAccessibleInterface *CreateFormAccessible(const QString &ClassName, QObject *Object)
{
    if (!Object->isWidgetType())
        return nullptr;
    if (ClassName == QLatin1String("TForm1"))
        return new TFormAccessible(static_cast<QWidget *>(Object));
    if (IsBesideTheList(*Object))
        return new TBesideAccessible(static_cast<QWidget *>(Object));
    return nullptr;
}

const QString CurrentCellKeeperName = QStringLiteral("CurrentCellKeeper");

class TCurrentCellKeeper : public QObject
{
public:
    explicit TCurrentCellKeeper(QAbstractItemView &View) : QObject(&View), FView(View)
    {
        setObjectName(CurrentCellKeeperName);
        View.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusOut) {
            FKept = FView.currentIndex();
            SetCurrent(QModelIndex());
        } else if (Event->type() == QEvent::FocusIn && !FView.currentIndex().isValid()) {
            SetCurrent(FKept);
        }
        return false;
    }

private:
    void SetCurrent(const QModelIndex &Index)
    {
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

void InstallFormAccessible()
{
    static const bool Installed = (QAccessible::installFactory(CreateFormAccessible), true);
    Q_UNUSED(Installed);
}
