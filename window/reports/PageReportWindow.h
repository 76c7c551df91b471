// TPageReportWindow: the page report, a window of its own beside the main window, for the last
// fetch of a result row: the page as a result of the engine would show it; what was asked and
// by which command, each answer on the way (its status and Location, a downgrade from https to
// http marked), the final URL, the status line, time and size, every header as it was read,
// why the fetch failed; the page's facts with the verdicts a site's owner acts on
// (indexability, widths, canonical, robots, alternates, Open Graph, Twitter card, the outline
// of its headings, its structured data); and a table of every meta tag in page order. Each
// part of the text is made by a small function of its own.
//
// Everything in it came from the web and is shown as plain text; in the text part a control
// character of a value reads as a blank, so that no value can pose as a line of the report.
// "Copy all" copies the text, then the table as tab-separated lines under a header line.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TAuditRun;
class TRenderComparison;
class TSnippetPreview;
struct TInspection;

class TPageReportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TPageReportWindow(QWidget *parent = nullptr);

    // RowURL is the selected row's URL, empty when no row is selected; Inspection is null when
    // the row has not been fetched yet.
    void ShowInspection(const QString &RowURL, std::shared_ptr<const TInspection> Inspection);

    // Fetches URL with FetchPage on a thread of its own and shows it once it has arrived;
    // CAFile: see TFetchOptions. Closing the window ends the fetch.
    void FetchAndShow(const QString &URL, const std::string &CAFile);

    // What "Copy all" puts on the clipboard.
    QString AllText() const;

    TSnippetPreview *Preview = nullptr; // the page as a result of the engine shows it
    QPlainTextEdit *Summary = nullptr;
    QTableWidget *MetaTags = nullptr;
    QPushButton *CopyAll = nullptr;
    // The page as served beside the page as rendered; "Copy all" copies it last.
    TRenderComparison *Rendering = nullptr;

signals:
    // A fetch of FetchAndShow has ended and is shown.
    void Shown();

private:
    QPointer<TAuditRun> FRun;
};
