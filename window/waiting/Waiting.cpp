#include "Waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A deadline with a timer that wakes a sleep for the next event when it is due. A coarse timer
// may fire a little early, so the clock is asked again until it says the time is up.
class TDeadline
{
public:
    explicit TDeadline(int Milliseconds) : FMilliseconds(Milliseconds)
    {
        FClock.start();
        FWake.setSingleShot(true);
        FWake.setTimerType(Qt::PreciseTimer);
    }

    bool Passed() const { return FClock.elapsed() >= FMilliseconds; }

    // Processes events, or sleeps until the next one or until the deadline.
    void ProcessOrSleep()
    {
        if (!FWake.isActive())
            FWake.start(int(std::max<qint64>(0, FMilliseconds - FClock.elapsed())));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private:
    qint64 FMilliseconds;
    QElapsedTimer FClock;
    QTimer FWake;
};

} // namespace

void Delay(int Milliseconds)
{
    TDeadline Due(Milliseconds);
    while (!Due.Passed())
        Due.ProcessOrSleep();
    QCoreApplication::processEvents();
}

TSlices::TSlices(std::function<bool()> Gone)
    : FGone(std::move(Gone)), FSliceStart(std::chrono::steady_clock::now())
{}

bool TSlices::Due() const
{
    return std::chrono::steady_clock::now() - FSliceStart >= SliceLength;
}

bool TSlices::Pause()
{
    QCoreApplication::processEvents();
    FSliceStart = std::chrono::steady_clock::now();
    return !FGone();
}

TWaitEnd WaitFor(const std::function<bool()> &Gone, const std::function<bool()> &Done,
                 int TimeoutMs)
{
    TDeadline Due(TimeoutMs);
    for (;;) {
        if (Gone())
            return TWaitEnd::WindowGone;
        if (Done())
            return TWaitEnd::Done;
        if (TimeoutMs < 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        if (Due.Passed())
            return TWaitEnd::TimedOut;
        Due.ProcessOrSleep();
    }
}

struct TWorkerPool::TJob
{
    TWork Work;
    std::atomic<bool> Cancel = false;
    std::atomic<bool> Finished = false;
    std::exception_ptr Error;
    std::mutex EndMutex;
    std::condition_variable Ended;

    void Finish()
    {
        {
            const std::lock_guard Lock(EndMutex);
            Finished = true;
        }
        Ended.notify_all();
    }

    void WaitUntilFinished()
    {
        std::unique_lock Lock(EndMutex);
        Ended.wait(Lock, [this] { return Finished.load(); });
    }
};

TWorkerPool::~TWorkerPool()
{
    {
        const std::lock_guard Lock(FMutex);
        FStopping = true;
        for (const auto &Job : FRunning)
            Job->Cancel = true;
        for (const auto &Job : FQueue) {
            Job->Cancel = true;
            Job->Finish();
        }
        FQueue.clear();
    }
    FWake.notify_all();
    for (std::thread &Worker : FWorkers)
        Worker.join();
}

std::size_t TWorkerPool::Threads() const
{
    const std::lock_guard Lock(FMutex);
    return FWorkers.size();
}

std::shared_ptr<TWorkerPool::TJob> TWorkerPool::Start(TWork Work)
{
    auto Job = std::make_shared<TJob>();
    Job->Work = std::move(Work);
    {
        const std::lock_guard Lock(FMutex);
        FQueue.push_back(Job);
        if (FIdle < FQueue.size()) {
            ++FIdle;
            FWorkers.emplace_back([this] { Serve(); });
        }
    }
    FWake.notify_one();
    return Job;
}

void TWorkerPool::Serve()
{
    std::unique_lock Lock(FMutex);
    for (;;) {
        FWake.wait(Lock, [this] { return FStopping || !FQueue.empty(); });
        if (FStopping)
            return;
        const std::shared_ptr<TJob> Job = FQueue.front();
        FQueue.pop_front();
        --FIdle;
        FRunning.push_back(Job);
        Lock.unlock();
        try {
            Job->Work(Job->Cancel);
        } catch (...) {
            Job->Error = std::current_exception();
        }
        Job->Work = nullptr;
        Lock.lock();
        std::erase(FRunning, Job);
        ++FIdle;
        Job->Finish();
        // Wakes the window's thread from its wait for the next event.
        if (QCoreApplication *Application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                Application, [] {}, Qt::QueuedConnection);
    }
}

bool TWorkerPool::Run(const std::function<bool()> &Gone, TWork Work)
{
    const std::shared_ptr<TJob> Job = Start(std::move(Work));
    // A nested handler may have destroyed the pool by the time this wait ends: only Job is
    // looked at from here on.
    const TWaitEnd End = WaitFor(
        Gone, [&Job] { return Job->Finished.load(); }, -1);
    if (End != TWaitEnd::Done) {
        Job->Cancel = true;
        Job->WaitUntilFinished();
        return false;
    }
    if (Job->Error)
        std::rethrow_exception(Job->Error);
    return true;
}
