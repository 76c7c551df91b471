#include "ListView.h"

#include <QHeaderView>
#include <QMouseEvent>

TListView::TListView(QWidget *parent) : QTreeWidget(parent) {}

void TListView::mousePressEvent(QMouseEvent *Event)
{
    FLeftPressed = Event->button() == Qt::LeftButton;
    FInDoubleClick = false;
    // A click below the rows leaves no row selected, so the click handler fetches nothing.
    if (FLeftPressed && !indexAt(Event->position().toPoint()).isValid())
        clearSelection();
    QTreeWidget::mousePressEvent(Event);
}

void TListView::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The first click of the pair has been reported already. The base class may handle the
    // second press as a plain press, so the flags are set after it.
    QTreeWidget::mouseDoubleClickEvent(Event);
    FInDoubleClick = true;
}

void TListView::mouseReleaseEvent(QMouseEvent *Event)
{
    QTreeWidget::mouseReleaseEvent(Event);
    const bool IsClick = Event->button() == Qt::LeftButton && FLeftPressed && !FInDoubleClick &&
                         viewport()->rect().contains(Event->position().toPoint());
    FLeftPressed = false;
    FInDoubleClick = false;
    if (IsClick)
        emit Click();
}
