// The rows of the report windows' tables as the lines of a tab-separated copy.
#pragma once

#include <QString>

class QTableWidget;

// Row of Table as one tab-separated line, without its line break: each cell as
// TabSeparatedCell (ResultCopies.h) gives it, an empty cell as nothing.
QString TabSeparatedRow(const QTableWidget &Table, int Row);

// The header line, then every row; each line ends with a line break.
QString TabSeparatedTable(const QTableWidget &Table);
// The selected rows in the order shown, each ended by a line break: what Ctrl+C copies.
QString TabSeparatedSelection(const QTableWidget &Table);
