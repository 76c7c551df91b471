// TPageReportWindow: the page report, a window of its own beside the main window, for the last
// fetch of a result row: what was asked and by which command, each answer on the way (its
// status and Location), the final URL, the headers that matter to a site's owner, why the
// fetch failed, the page's facts, and a table of every meta tag in page order.
//
// Everything in it came from the web and is shown as plain text; in the text part a control
// character of a value reads as a blank, so that no value can pose as a line of the report.
// "Copy all" copies the text, then the table as tab-separated lines under a header line.
#pragma once

#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TRenderComparison;
struct TInspection;

class TPageReportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TPageReportWindow(QWidget *parent = nullptr);

    // RowURL is the selected row's URL, empty when no row is selected; Inspection is null when
    // the row has not been fetched yet.
    void ShowInspection(const QString &RowURL, std::shared_ptr<const TInspection> Inspection);

    // What "Copy all" puts on the clipboard.
    QString AllText() const;

    QPlainTextEdit *Summary = nullptr;
    QTableWidget *MetaTags = nullptr;
    QPushButton *CopyAll = nullptr;
    // The page as served beside the page as rendered; "Copy all" copies it last.
    TRenderComparison *Rendering = nullptr;
};
