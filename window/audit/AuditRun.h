// TAuditRun: the fetches of one audit, on a thread of its own. Every page is fetched with the
// HTTPS fetch's options, side by side (FetchPages), and its facts are read on that thread too;
// each outcome comes back to the window's thread as a TInspection, in the order the fetches
// end. Cancel, or the run's destruction, ends every fetch within about 50 ms.
#pragma once

#include "PageInspection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TAuditRun : public QObject
{
    Q_OBJECT

public:
    // CAFile: see TFetchOptions.
    TAuditRun(std::vector<std::string> URLs, std::string CAFile, QObject *parent = nullptr);
    ~TAuditRun() override;

    void Cancel();
    bool Running() const { return FRunning; }

signals:
    // Index is the URL's place in the list the run was given.
    void PageDone(std::size_t Index, std::shared_ptr<const TInspection> Inspection);
    // Every page is done, or the run was cancelled; Failure says why the fetches could not run
    // at all, and is empty when they could.
    void Finished(const QString &Failure);

private:
    void End(const QString &Failure);

    std::atomic<bool> FCancel = false;
    bool FRunning = true;
    std::thread FThread;
};
