// TSearchReportWindow: the search report, a window of its own beside the main window. For each
// result page of the last search it shows the requested and the final address, the verdict,
// and how many of the page's links the search's filter kept or dropped and why; below, one
// table of the engine's own results on those pages, with what the list made of each.
//
// The window does not change the search; it only shows what it is given. Everything in it
// that came from the web (titles, addresses) is plain text. The table sorts by any column,
// selects whole rows, and copies the selected rows (Ctrl+C) or all of them ("Copy all") as
// tab-separated text, a tab or line break inside a cell read as a blank.
#pragma once

#include "ResultPageReport.h"

#include <QTableWidget>
#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QPushButton;

// The table of the engine's results.
class TSearchResultTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit TSearchResultTable(QWidget *parent = nullptr);
};

class TSearchReportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TSearchReportWindow(QWidget *parent = nullptr);

    void ShowReports(const std::vector<TPageReport> &Reports);

    QPlainTextEdit *Summary = nullptr;
    TSearchResultTable *Results = nullptr;
    QPushButton *CopyAll = nullptr;
};

// What the list made of an engine's result: "listed as rank N", or why it is not listed.
QString ListedText(const TRankedResult &Result);
