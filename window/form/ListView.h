// TListView: the result list. Its Click is what the window's click handler answers: once for
// every left click in its rows' area, on the selected row too and on empty space, and once
// for a double click; for Enter while a row is selected, so that a keyboard fetches a row as
// a click does; never for keyboard moves, other buttons or the header.
//
// Beside the click it takes results out of the window: Ctrl+C copies the selected row's URL,
// a dragged row carries its URL, and a right click, the Menu key or Shift+F10 ask for the
// row menu (RowMenuRequested), which the window builds.
#pragma once

#include <QTreeWidget>

class TListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);

    // The URL that a row lists.
    static QString URLOf(const QTreeWidgetItem &Row);

    // Gives the header the height that Qt gives it, measured in the header's own font; call
    // it once the captions and the font are set. Qt measures the captions in the bold face of
    // the font, which then only for that is opened and shaped at every start (about 2 ms before
    // the window can appear), for the height of a line that the regular face shares.
    void SetHeaderHeightFromItsFont();

    // A dragged row's URL, as text/uri-list and as text.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &Items) const override;
    // A row leaves by copy only: a drop that moved it would take it from the list.
    Qt::DropActions supportedDropActions() const override;

signals:
    void Click();
    // Row is the row the menu is for, or null on empty space; At is in global coordinates.
    void RowMenuRequested(QTreeWidgetItem *Row, QPoint At);

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    void RequestMenuAtSelectedRow();

    bool FLeftPressed = false;
    bool FInDoubleClick = false;
};
