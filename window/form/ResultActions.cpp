#include "ResultActions.h"

#include "PageInspection.h"
#include "ResultCopies.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <vector>

namespace {

std::vector<TResultRow> RowsOf(const QTreeWidget &List)
{
    std::vector<TResultRow> Rows;
    for (int I = 0; I < List.topLevelItemCount(); ++I) {
        const QTreeWidgetItem &Row = *List.topLevelItem(I);
        Rows.push_back({Row.text(0).toStdString(), TListView::URLOf(Row).toStdString()});
    }
    return Rows;
}

void Copy(const QString &Text)
{
    QApplication::clipboard()->setText(Text);
}

// The menu's entries, in the order shown. Row stays in the list while the menu is open: a
// handler suspended below the menu cannot resume before it closes. A command that runs a
// handler of the window runs it once the menu has closed, from the window's event loop.
void AddRowMenuEntries(QMenu &Menu, TForm1 &Form, QTreeWidgetItem *Row)
{
    const QTreeWidget &List = *Form.ListView1;
    const QString URL = Row ? TListView::URLOf(*Row) : QString();
    const auto Add = [&Menu](const QString &Text, bool Enabled, auto Command) {
        Menu.addAction(Text, &Menu, Command)->setEnabled(Enabled);
    };
    const bool HasRow = Row != nullptr;
    const bool HasRows = List.topLevelItemCount() > 0;

    Add(QStringLiteral("Open in browser"), HasRow, [URL] { QDesktopServices::openUrl(QUrl(URL)); });
    Add(QStringLiteral("Copy URL"), HasRow, [URL] { Copy(URL); });
    Add(QStringLiteral("Copy all results"), HasRows,
        [&List] { Copy(AllResultsTabSeparated(List)); });
    Add(QStringLiteral("Copy all results as Markdown"), HasRows,
        [&List] { Copy(AllResultsMarkdown(List)); });
    Menu.addSeparator();
    const auto AddRowCommand = [&Add, &Form, Row, HasRow](const QString &Text,
                                                          void (TForm1::*Command)()) {
        Add(Text, HasRow, [&Form, Row, Command] {
            Form.ListView1->setCurrentItem(Row);
            QMetaObject::invokeMethod(&Form, Command, Qt::QueuedConnection);
        });
    };
    AddRowCommand(CommandName(TFetchCommand::MetaTags), &TForm1::ListView1Click);
    AddRowCommand(CommandName(TFetchCommand::HTTPSMetaTags), &TForm1::GetMetaTagsOverHTTPS);
    AddRowCommand(QStringLiteral("Page report"), &TForm1::ShowPageReport);
}

} // namespace

QString AllResultsTabSeparated(const QTreeWidget &List)
{
    return QString::fromStdString(ResultsAsTabSeparated(RowsOf(List)));
}

QString AllResultsMarkdown(const QTreeWidget &List)
{
    return QString::fromStdString(ResultsAsMarkdown(RowsOf(List)));
}

void ShowRowMenu(TForm1 &Form, QTreeWidgetItem *Row, const QPoint &At)
{
    QMenu Menu(&Form);
    AddRowMenuEntries(Menu, Form, Row);
    Menu.exec(At);
}
