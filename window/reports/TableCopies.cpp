#include "TableCopies.h"

#include "ResultCopies.h"

#include <QStringList>
#include <QTableWidget>

QString TabSeparatedRow(const QTableWidget &Table, int Row)
{
    QStringList Cells;
    for (int Column = 0; Column < Table.columnCount(); ++Column) {
        const QTableWidgetItem *Cell = Table.item(Row, Column);
        Cells << (Cell ? QString::fromStdString(TabSeparatedCell(Cell->text().toStdString()))
                       : QString());
    }
    return Cells.join(u'\t');
}
