// The rows of the report windows' tables as the lines of a tab-separated copy.
#pragma once

#include <QString>

class QTableWidget;

// Row of Table as one tab-separated line, without its line break: each cell as
// TabSeparatedCell (ResultCopies.h) gives it, an empty cell as nothing.
QString TabSeparatedRow(const QTableWidget &Table, int Row);
