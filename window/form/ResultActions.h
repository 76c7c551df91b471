// What a user can do with the result list's rows beyond the click: the row menu and the texts
// that its copy commands put on the clipboard.
//
// The row menu, in the order it shows its entries:
//   Open in browser               the row's URL in the desktop's default browser
//   Copy URL                      the row's URL
//   Copy all results              ResultsAsTabSeparated of every row, in list order
//   Copy all results as Markdown  ResultsAsMarkdown of the same
//   ---
//   Get meta tags                 the click on the row, once the menu has closed
//   Get meta tags, following redirects (HTTPS where the site uses it)
//                                 the click's work with the fetch that follows redirects
//   Page report                   the page report of the row's last fetch
// (each of the last three on the row, once the menu has closed)
// Every entry is added in AddRowMenuEntries (ResultActions.cpp); a new command joins the list
// there, at the place where it is to be shown.
#pragma once

#include <QPoint>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TForm1;

// Opens the row menu for Row (null: no row, so only the commands on all rows are enabled)
// at At, in global coordinates, and returns when it has closed.
void ShowRowMenu(TForm1 &Form, QTreeWidgetItem *Row, const QPoint &At);

// The clipboard texts of "Copy all results" and "Copy all results as Markdown".
QString AllResultsTabSeparated(const QTreeWidget &List);
QString AllResultsMarkdown(const QTreeWidget &List);
