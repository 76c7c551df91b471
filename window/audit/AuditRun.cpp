/*
 * Runs the fetches of one audit on FThread, started by the constructor, and hands every result to
 * the object's own thread by queued calls, so PageDone and Finished are emitted there. Each
 * outcome becomes a TInspection filled by RecordPage or RecordFailure, then shared as const. Both
 * threads touch only FCancel, hence atomic; FRunning changes only in End, on the object's thread.
 */
#include "AuditRun.h"

#include <QMetaObject>

TAuditRun::TAuditRun(std::vector<std::string> URLs, std::string CAFile, QObject *parent)
    : QObject(parent)
{
    FThread = std::thread([this, URLs = std::move(URLs), CAFile = std::move(CAFile)] {
        const auto Post = [this](auto Call) {
            // A queued call on this runs Call later on the thread this object lives in, not on the
            // fetch thread.
            QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
        };
        try {
            FetchPages(URLs, {CAFile, &FCancel}, [&](std::size_t Index, TPageOutcome Outcome) {
                auto Inspection = std::make_shared<TInspection>();
                Inspection->URL = URLs[Index];
                Inspection->Command = TFetchCommand::HTTPSMetaTags;
                if (Outcome.Page) {
                    RecordPage(*Outcome.Page, *Inspection);
                } else {
                    RecordFailure(*Outcome.Error, *Inspection);
                }
                Post([this, Index,
                      Kept = std::shared_ptr<const TInspection>(std::move(Inspection))] {
                    emit PageDone(Index, Kept);
                });
            });
        } catch (const std::exception &Error) {
            Post([this, Failure = QString::fromStdString(Error.what())] { End(Failure); });
            // Returning here makes End run once, with the failure, and not a second time with an
            // empty one.
            return;
        }
        Post([this] { End(QString()); });
    });
}

TAuditRun::~TAuditRun()
{
    Cancel();
    // Join waits until FetchPages has returned after Cancel, so the thread never outlives the
    // object it captured.
    FThread.join();
}

void TAuditRun::Cancel()
{
    FCancel = true;
}

void TAuditRun::End(const QString &Failure)
{
    FRunning = false;
    emit Finished(Failure);
}
