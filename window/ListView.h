// TListView: the result list. Its Click is what the window's click handler answers: once for
// every left click in its rows' area, on the selected row too and on empty space, and once
// for a double click; never for keyboard moves, other buttons or the header.
#pragma once

#include <QTreeWidget>

class TListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    bool FLeftPressed = false;
    bool FInDoubleClick = false;
};
