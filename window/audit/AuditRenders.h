// TAuditRenders: the renders of an audit's pages, for its column "Changed by scripts": each
// fetched page is rendered by the window's page loader, at most MostAtOnce at a time, and its
// facts compared with the page as fetched (CompareRendered). Clear drops what waits, and
// makes the answers of renders under way nobody's.
#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

class TWebBrowser;
struct TInspection;
struct TRendered;

class TAuditRenders : public QObject
{
    Q_OBJECT

public:
    static constexpr int MostAtOnce = 2;

    // Browser gives the window's page loader when a render starts; null when it has none.
    TAuditRenders(std::function<TWebBrowser *()> Browser, QObject *parent);

    // Renders the page of Served, the audit's Index-th target.
    void Add(std::size_t Index, std::shared_ptr<const TInspection> Served);
    void Clear();

signals:
    // Changed is how many facts the scripts changed, added or removed, and Details lists
    // them a line each; a failed render has Changed -1 and its reason as Details.
    void Rendered(std::size_t Index, int Changed, const QString &Details);

private:
    void StartNext();
    void Done(std::size_t Index, const TInspection &Served, const TRendered &Answer);

    std::function<TWebBrowser *()> FBrowser;
    std::deque<std::pair<std::size_t, std::shared_ptr<const TInspection>>> FWaiting;
    int FRunning = 0;
    unsigned FGeneration = 0;
};
