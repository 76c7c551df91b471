#include "TableCopies.h"

#include "ResultCopies.h"

#include <QStringList>
#include <QTableWidget>

#include <string>
#include <vector>

namespace {

QStringList ColumnTitles(const QTableWidget &Table)
{
    QStringList Titles;
    for (int Column = 0; Column < Table.columnCount(); ++Column) {
        const QTableWidgetItem *Title = Table.horizontalHeaderItem(Column);
        Titles << (Title ? Title->text() : QString());
    }
    return Titles;
}

} // namespace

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

QString TabSeparatedTable(const QTableWidget &Table)
{
    QString Text = ColumnTitles(Table).join(u'\t') + u'\n';
    for (int Row = 0; Row < Table.rowCount(); ++Row)
        Text += TabSeparatedRow(Table, Row) + u'\n';
    return Text;
}

QString TabSeparatedSelection(const QTableWidget &Table)
{
    QString Text;
    // A sorted table keeps its rows in the order it shows them.
    for (int Row = 0; Row < Table.rowCount(); ++Row)
        if (Table.selectionModel()->isRowSelected(Row, QModelIndex()))
            Text += TabSeparatedRow(Table, Row) + u'\n';
    return Text;
}

QString MarkdownRows(const QTableWidget &Table)
{
    std::vector<std::vector<std::string>> Rows(1);
    for (const QString &Title : ColumnTitles(Table))
        Rows[0].push_back(Title.toStdString());
    for (int Row = 0; Row < Table.rowCount(); ++Row) {
        Rows.emplace_back();
        for (int Column = 0; Column < Table.columnCount(); ++Column) {
            const QTableWidgetItem *Cell = Table.item(Row, Column);
            Rows.back().push_back(Cell ? Cell->text().toStdString() : std::string());
        }
    }
    return QString::fromStdString(MarkdownTable(Rows));
}
