// TAuditWindow: the audit, a window of its own beside the main window. It fetches the page of
// every result it is given, side by side (TAuditRun), and lists one row per result as its page
// arrives: its way there, time and size, title and description with their widths as the
// engine's result would show them, H1, canonical, whether it is indexable and why not,
// hreflang, Open Graph, structured data and which of the typed keywords it uses where. Cells
// a site's owner should look at are marked, with the reason as their tooltip.
//
// It is a report window (ReportWindowFrame.h). Stop, and closing the window (Esc, Ctrl+W,
// Close) or the main window, cancel every fetch at once. The table sorts by any column; its
// row menu opens a page in the browser, copies its URL or opens its page report. Ctrl+C copies
// the selected rows, "Copy all" and "Copy all as Markdown" every row. Everything in it that
// came from the web is plain text. With "Render pages too", each page is also rendered
// (TAuditRenders), and the column "Changed by scripts" counts the facts that its scripts changed.
#pragma once

#include "ResultPageReport.h"

#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TAuditRenders;
class TAuditRun;
class TPageReportWindow;
struct TInspection;

// A result to audit: its position in the engine's ranking and the page it leads to.
struct TAuditTarget
{
    int Position = 0;
    std::string URL;
};

class TAuditWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TAuditWindow(QWidget *parent = nullptr);
    ~TAuditWindow() override;

    // Starts the audit of Targets afresh, ending one that runs. Keywords are the typed ones;
    // CAFile: see TFetchOptions.
    void Audit(std::vector<TAuditTarget> Targets, std::vector<std::string> Keywords,
               std::string CAFile);
    bool Running() const;
    // Cancels every fetch; the rows that arrived stay.
    void Stop();

    // The inspection of the page in the table's Row, or null while it is being fetched.
    std::shared_ptr<const TInspection> InspectionOf(int Row) const;

    // The table's columns, in the order shown.
    enum TColumn
    {
        cPosition,
        cURL,
        cStatus,
        cTime,
        cSize,
        cTitle,
        cTitleWidth,
        cDescription,
        cDescriptionWidth,
        cH1,
        cCanonical,
        cIndexable,
        cHrefLang,
        cOpenGraph,
        cStructuredData,
        cKeywordsIn,
        cChangedByScripts,
        ColumnCount
    };

    QTableWidget *Table = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *Count = nullptr; // "12 of 20 pages"
    QPushButton *StopButton = nullptr;
    QPushButton *CopyAll = nullptr;
    QPushButton *CopyMarkdown = nullptr;
    // Renders each page as it arrives, for the column "Changed by scripts".
    QCheckBox *RenderPages = nullptr;

signals:
    // The audit ended: every page arrived, or it was stopped.
    void Finished();

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    int RowOf(std::size_t Index) const;
    void ShowPage(std::size_t Index, std::shared_ptr<const TInspection> Inspection);
    void ShowRendered(std::size_t Index, int Changed, const QString &Details);
    void ShowCount();
    void End(const QString &Failure);
    void ShowRowMenu(const QPoint &At);
    void ShowPageReport(int Row);

    std::vector<TAuditTarget> FTargets;
    std::vector<std::string> FKeywords;
    std::size_t FDone = 0;
    std::unique_ptr<TAuditRun> FRun;
    TAuditRenders *FRenders = nullptr;
    QPointer<TPageReportWindow> FReportWindow;
};

// The targets of the engine's organic results on the result pages of a search, in its order,
// numbered across pages; where the reports found none, the rows of the result list (Listed).
std::vector<TAuditTarget> AuditTargets(const std::vector<TPageReport> &Reports,
                                       const std::vector<TAuditTarget> &Listed);

// Brings Window (made as a window of Parent when there is none) to the front, auditing the
// targets anew with the typed Keywords unless an audit runs there. CAFile: see TFetchOptions.
void ShowAudit(QPointer<TAuditWindow> &Window, QWidget *Parent, std::vector<TAuditTarget> Targets,
               const QString &Keywords, const std::string &CAFile);
