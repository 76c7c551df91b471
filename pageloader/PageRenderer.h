// TPageRenderer: the helper's renders, the page as the browser shows it after its scripts ran,
// for the window's comparison with the page as served. Each render has a page of its own on a
// profile of its own, off the record and apart from the search's, so that neither shares
// cookies or the consent choice with the other; renders as a phone share a second such
// profile, since the user agent is the profile's.
//
// Scripts run; dialogs, pop-ups, file choosers and downloads are refused, and so is every
// scheme other than http and https. A render ends when its load has finished and the network
// has been quiet for QuietMs, or at LimitMs with what the page holds then (cut short). Its
// answer is one Rendered with the request's id; every failure has its kind and reason.
#pragma once

#include "PageLoaderProtocol.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineProfile;

class TPageRenderer : public QObject
{
public:
    using TSend = std::function<void(const TPageLoaderMessage &)>;

    static constexpr int QuietMs = 500;
    static constexpr int LimitMs = 20000;

    // Refusal is why the browser must not start in this process, if it must not; every
    // render then fails with it.
    TPageRenderer(std::optional<QString> Refusal, TSend Send);
    ~TPageRenderer() override;

    void Render(const TRender &Request);

private:
    class TJob;

    QWebEngineProfile &Profile(bool Phone);
    void Finish(TRequestId Id, TRendered Answer);

    std::optional<QString> FRefusal;
    TSend FSend;
    // Declared after the profiles, so that the jobs' pages go before the profiles they use.
    std::unique_ptr<QWebEngineProfile> FDesktop;
    std::unique_ptr<QWebEngineProfile> FPhone;
    std::map<TRequestId, std::unique_ptr<TJob>> FJobs;
    std::vector<std::unique_ptr<TJob>> FEndedJobs;
};
