// TRenderComparison: the page as served beside the page as the browser renders it, a part of
// the page report. "Render the page" and "Render as a phone" ask the page loader for a render
// of the row's URL (TWebBrowser::Render); the table then shows each fact of the page as the
// row's last fetch served it beside its value after the scripts ran, with the rows that the
// scripts changed, added or removed marked, under a line that says how many they were.
//
// The served side is the row's last fetch: without one there is nothing to compare, and a
// render asked meanwhile runs once the fetch has come (Render). A newer render, or another
// row, makes the answer of an older one nobody's. Everything shown is plain text.
#pragma once

#include "FactComparison.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class TWebBrowser;
struct TInspection;
struct TRendered;

// The facts of Served's page beside those of its render's HTML, read as the page was: with
// its headers and within the fetch's limits. FactsFailure receives why the rendered page's
// facts could not be read, if they could not.
TFactComparison CompareRendered(const TInspection &Served, const std::string &HTML,
                                std::string &FactsFailure);

class TRenderComparison : public QWidget
{
    Q_OBJECT

public:
    // Browser gives the window's page loader when a render starts; null when it has none.
    TRenderComparison(std::function<TWebBrowser *()> Browser, QWidget *parent);

    // The row's URL and its last fetch, or null when it has none yet.
    void SetServed(const QString &URL, std::shared_ptr<const TInspection> Served);
    // Renders the row's page, as a phone when Phone; without a fetch yet, once it has come.
    void Render(bool Phone);

    // The summary line, then the table as tab-separated lines under its header; empty before
    // a render.
    QString AllText() const;

    QPushButton *RenderPage = nullptr;
    QPushButton *RenderPhone = nullptr;
    QLabel *Summary = nullptr;
    QTableWidget *Facts = nullptr;

private:
    void Show(const TRendered &Answer, bool Phone);

    std::function<TWebBrowser *()> FBrowser;
    QString FURL;
    std::shared_ptr<const TInspection> FServed;
    std::optional<bool> FWaitingRender; // asked before the fetch came: as a phone?
    unsigned FRender = 0;
};
