/*
 * Renders inspected pages in the page loader and reports, for each by its index, how the rendered
 * page differs from the served one. Add queues a page, and StartNext keeps at most MostAtOnce
 * renders running, refilling whenever an answer arrives. Clear drops the queue and raises
 * FGeneration, so renders already under way still free their slot but report nothing.
 */
#include "AuditRenders.h"

#include "PageInspection.h"
#include "RenderComparison.h"
#include "WebBrowser.h"

#include <QPointer>

TAuditRenders::TAuditRenders(std::function<TWebBrowser *()> Browser, QObject *parent)
    : QObject(parent), FBrowser(std::move(Browser))
{}

void TAuditRenders::Add(std::size_t Index, std::shared_ptr<const TInspection> Served)
{
    FWaiting.emplace_back(Index, std::move(Served));
    StartNext();
}

void TAuditRenders::Clear()
{
    FWaiting.clear();
    // FRunning is left alone: renders already started hold their slots until they answer.
    ++FGeneration;
}

void TAuditRenders::StartNext()
{
    TWebBrowser *Browser = FBrowser();
    while (FRunning < MostAtOnce && !FWaiting.empty()) {
        auto [Index, Served] = std::move(FWaiting.front());
        FWaiting.pop_front();
        // Without a browser, every queued page is reported at once with -1 and no render starts.
        if (!Browser) {
            emit Rendered(Index, -1, QStringLiteral("There is no page loader to render with"));
            continue;
        }
        ++FRunning;
        const std::string &URL = Served->FinalURL.empty() ? Served->URL : Served->FinalURL;
        Browser->Render(QString::fromStdString(URL), false,
                        [Self = QPointer<TAuditRenders>(this), Generation = FGeneration,
                         Index = Index, Served = Served](const TRendered &Answer) {
                            if (!Self)
                                return;
                            // The slot is freed before the generation check, so stale answers too
                            // let the queue move on.
                            --Self->FRunning;
                            if (Generation == Self->FGeneration)
                                Self->Done(Index, *Served, Answer);
                            Self->StartNext();
                        });
    }
}

void TAuditRenders::Done(std::size_t Index, const TInspection &Served, const TRendered &Answer)
{
    // A render without HTML is reported with -1 and a sentence naming its failure.
    if (!Answer.HTML) {
        emit Rendered(Index, -1,
                      QString::fromStdString(
                          RenderFailureSentence(Answer.Failure, Answer.FailureReason)));
        return;
    }
    std::string FactsFailure;
    const TFactComparison Comparison = CompareRendered(Served, *Answer.HTML, FactsFailure);
    QStringList Lines;
    for (const TFactRow &Row : Comparison.Rows)
        if (Row.Change != TFactChange::Same)
            Lines << QString::fromStdString(Row.Fact) + QStringLiteral(" (") +
                         QString::fromLatin1(ChangeName(Row.Change)) + u')';
    if (Answer.CutShort)
        Lines << QStringLiteral("The render was cut short at 20 s, its network never quiet");
    if (!FactsFailure.empty())
        Lines << QString::fromStdString(FactsFailure);
    // Lines holds one entry per fact that changed, then any notes, joined by line breaks.
    emit Rendered(Index, int(Comparison.Differing()), Lines.join(u'\n'));
}
