/*
 * Turns a QTableWidget's header and rows into tab-separated lines, each cell passed through
 * TabSeparatedCell. Both the full copy and the selection copy build their lines with
 * TabSeparatedRow.
 */
#include "TableCopies.h"

#include "ResultCopies.h"

#include <QStringList>
#include <QTableWidget>

QString TabSeparatedRow(const QTableWidget &Table, int Row)
{
    QStringList Cells;
    for (int Column = 0; Column < Table.columnCount(); ++Column) {
        const QTableWidgetItem *Cell = Table.item(Row, Column);
        // A column with no item still yields an empty field, so every line has columnCount() - 1
        // tabs.
        Cells << (Cell ? QString::fromStdString(TabSeparatedCell(Cell->text().toStdString()))
                       : QString());
    }
    return Cells.join(u'\t');
}

QString TabSeparatedTable(const QTableWidget &Table)
{
    QStringList Header;
    for (int Column = 0; Column < Table.columnCount(); ++Column) {
        const QTableWidgetItem *Title = Table.horizontalHeaderItem(Column);
        Header << (Title ? Title->text() : QString());
    }
    QString Text = Header.join(u'\t') + u'\n';
    for (int Row = 0; Row < Table.rowCount(); ++Row)
        Text += TabSeparatedRow(Table, Row) + u'\n';
    return Text;
}

QString TabSeparatedSelection(const QTableWidget &Table)
{
    // Stays empty when no row is selected. Each row is tested by its index in the view, with the
    // root as parent.
    QString Text;
    // A sorted table keeps its rows in the order it shows them.
    for (int Row = 0; Row < Table.rowCount(); ++Row)
        if (Table.selectionModel()->isRowSelected(Row, QModelIndex()))
            Text += TabSeparatedRow(Table, Row) + u'\n';
    return Text;
}
