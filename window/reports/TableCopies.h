// The rows of the report windows' tables as the lines of a tab-separated copy.
#pragma once

#include <QString>

class QTableWidget;

// Row of Table as one tab-separated line, without its line break: each cell as
// TabSeparatedCell (ResultCopies.h) gives it, an empty cell as nothing.
QString TabSeparatedRow(const QTableWidget &Table, int Row);

// The rows of Table in the order shown, each as TabSeparatedRow gives it and ended by a line
// break: all of them under a line of the column titles, or only the selected ones.
QString TabSeparatedRows(const QTableWidget &Table, bool SelectedOnly);

// Every row of Table in the order shown as a Markdown table under the column titles.
QString MarkdownRows(const QTableWidget &Table);
