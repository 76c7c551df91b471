// TPageReportWindow: the page report, a window of its own beside the main window, for the last
// fetch of a result row: the page as a result of the engine would show it; what was asked and
// by which command, each answer on the way (its status and Location, a downgrade from https to
// http marked), the final URL, the status line, time and size, every header as it was read,
// why the fetch failed; the page's facts with the verdicts a site's owner acts on
// (indexability, widths, canonical, robots, alternates, Open Graph, Twitter card, the outline
// of its headings, its structured data); and a table of every meta tag in page order. Under
// the preview, tabs hold the facts as a form (a marked value in the mark colour, its reason
// after it and in its tooltip), the headers as a table, the meta tags and the rendered page.
//
// Everything in it came from the web and is shown as plain text (PageReportSections.h).
// "Copy all" copies the preview's texts, the form's lines as text, then the table of meta
// tags as tab-separated lines under a header line, then the rendered comparison.
#pragma once

#include "PageReportSections.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QPushButton;
class QScrollArea;
class QTabWidget;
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

    // Shows the rendered comparison and renders the page, as a phone when Phone.
    void Render(bool Phone);

    // What "Copy all" puts on the clipboard.
    QString AllText() const;

    TSnippetPreview *Preview = nullptr; // the page as a result of the engine shows it
    QTabWidget *Parts = nullptr;
    QScrollArea *Summary = nullptr; // the facts as a form
    QTableWidget *Headers = nullptr;
    QTableWidget *MetaTags = nullptr;
    QPushButton *CopyAll = nullptr;
    // The page as served beside the page as rendered; "Copy all" copies it last.
    TRenderComparison *Rendering = nullptr;

signals:
    // A fetch of FetchAndShow has ended and is shown.
    void Shown();

private:
    void ShowSections(QList<TReportSection> Sections);

    QPointer<TAuditRun> FRun;
    QList<TReportSection> FSections;
};
