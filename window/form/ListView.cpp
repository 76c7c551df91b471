#include "ListView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QUrl>

#include <algorithm>

TListView::TListView(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QString TListView::URLOf(const QTreeWidgetItem &Row)
{
    return Row.text(1);
}

void TListView::SetHeaderHeightFromItsFont()
{
    QHeaderView &Header = *header();
    QStyleOptionHeader Option;
    Option.initFrom(&Header);
    Option.orientation = Qt::Horizontal;
    int Height = 0;
    for (int Column = 0; Column < columnCount(); ++Column) {
        Option.text = headerItem()->text(Column);
        const QSize Size =
            Header.style()->sizeFromContents(QStyle::CT_HeaderSection, &Option, QSize(), &Header);
        Height = std::max(Height, Size.height());
    }
    // A section's own size hint is what the header takes instead of measuring its caption;
    // only the height counts, the widths are the sections' own.
    for (int Column = 0; Column < columnCount(); ++Column)
        headerItem()->setSizeHint(Column, QSize(0, Height));
}

QMimeData *TListView::mimeData(const QList<QTreeWidgetItem *> &Items) const
{
    if (Items.isEmpty())
        return nullptr;
    auto *Data = new QMimeData;
    const QString URL = URLOf(*Items.first());
    Data->setUrls({QUrl(URL)});
    Data->setText(URL);
    return Data;
}

Qt::DropActions TListView::supportedDropActions() const
{
    return Qt::CopyAction;
}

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

void TListView::keyPressEvent(QKeyEvent *Event)
{
    if (Event->matches(QKeySequence::Copy)) {
        // The row's URL, not the cell that happens to have the focus.
        if (const QList<QTreeWidgetItem *> Rows = selectedItems(); !Rows.isEmpty())
            QApplication::clipboard()->setText(URLOf(*Rows.first()));
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!Event->isAutoRepeat() && !selectedItems().isEmpty())
            emit Click();
        return;
    }
    if (Event->key() == Qt::Key_Menu ||
        (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier)) {
        RequestMenuAtSelectedRow();
        return;
    }
    QTreeWidget::keyPressEvent(Event);
}

void TListView::contextMenuEvent(QContextMenuEvent *Event)
{
    if (Event->reason() == QContextMenuEvent::Mouse)
        emit RowMenuRequested(itemAt(Event->pos()), Event->globalPos());
    else
        RequestMenuAtSelectedRow();
}

// A menu opened by keyboard belongs to the selected row and opens on it; without one, at the
// list's top left corner.
void TListView::RequestMenuAtSelectedRow()
{
    const QList<QTreeWidgetItem *> Rows = selectedItems();
    QTreeWidgetItem *Row = Rows.isEmpty() ? nullptr : Rows.first();
    if (Row)
        scrollToItem(Row);
    const QPoint At = Row ? visualItemRect(Row).center() : QPoint(0, 0);
    emit RowMenuRequested(Row, viewport()->mapToGlobal(At));
}
