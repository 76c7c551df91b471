// TSearchReportWindow: the search report, a window of its own beside the main window. For each
// result page of the last search it shows the requested and the final address, the verdict,
// and how many of the page's links the search's filter kept or dropped and why; below, one
// table of the engine's results on those pages in page order: the organic ones with their
// position, the ads and features in their place, drawn grey, each with where it leads and what
// the list made of it.
//
// It is a workbench for the engine's own ranking, whatever the list holds: a row's menu (also
// the Menu key) opens, copies or fetches the result's target and shows its page report; the
// find box marks the rows whose domain or URL holds its text and says where that ranks.
//
// The window does not change the search; it only shows what it is given. Everything in it
// that came from the web (titles, addresses) is plain text. The table sorts by any column,
// selects whole rows, and copies the selected rows (Ctrl+C) as tab-separated text, a tab or
// line break inside a cell read as a blank; "Copy all" copies the pages' summaries and then the
// whole table.
#pragma once

#include "ResultPageReport.h"

#include <QTableWidget>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The table of the engine's results. A right click, the Menu key or Shift+F10 ask for the menu
// of the row they are on (MenuRequested, At in global coordinates).
class TSearchResultTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit TSearchResultTable(QWidget *parent = nullptr);

    // The target of the row shown at Row.
    QString TargetOf(int Row) const;

signals:
    void MenuRequested(int Row, QPoint At);

protected:
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void RequestMenuAtCurrentRow();
};

class TSearchReportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TSearchReportWindow(QWidget *parent = nullptr);

    void ShowReports(const std::vector<TPageReport> &Reports);

    // What "Copy all" puts on the clipboard.
    QString AllText() const;

    QPlainTextEdit *Summary = nullptr;
    QLineEdit *Find = nullptr;
    QLineEdit *Found = nullptr; // where the find box's text ranks
    TSearchResultTable *Results = nullptr;
    QPushButton *CopyAll = nullptr;
    QPushButton *Audit = nullptr;

signals:
    // "Audit these results" was pressed.
    void AuditRequested();
    // The row menu's fetch that follows redirects and "Page report", for a result's target.
    void FetchRequested(const QString &URL);
    void PageReportRequested(const QString &URL);

private:
    void ShowRowMenu(int Row, QPoint At);
    void FindSite();

    std::vector<TPageReport> FReports;
};

// What the list made of an engine's result: "listed as rank N", or why it is not listed.
QString ListedText(const TRankedResult &Result);

// Where the results whose domain or URL holds Text (in any case) rank among the engine's organic
// results: "Text: position 3 on page 1, position 4 on page 2", or "Text: not among Google's N
// results"; empty for an empty Text.
QString WhereItRanks(const std::vector<TPageReport> &Reports, const QString &Text);
