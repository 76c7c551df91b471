/*
 * Runs blocking jobs on threads that are kept for the next job. Start queues a job and adds a
 * thread only when the queue outgrows the idle threads. Serve pops a job, runs it without the
 * lock, stores what it threw, marks it finished and posts an empty queued call so that the
 * window's thread wakes. FMutex guards the queue, the running list, the idle count, the stop flag
 * and the threads, while each job's end is signalled on its own EndMutex.
 */
#include "WorkerPool.h"

#include "Waiting.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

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
            // Setting Finished under EndMutex keeps a waiter from missing the notify between its
            // predicate check and its sleep.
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
        // No worker will ever take a queued job now, so it is finished here to free anyone blocked
        // in WaitUntilFinished.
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
        // A new thread is counted idle before it serves. For example, with one busy worker FIdle
        // is 0 and the queue size is 1, so a second thread starts; with one idle worker FIdle is
        // 1, which is not below 1, so none starts.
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
        // Drops Work's captures on the worker before Finish lets the waiter resume.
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

bool TWorkerPool::Wait(const std::function<bool()> &Gone, const std::shared_ptr<TJob> &Job)
{
    // A nested handler may have destroyed the pool by the time this wait ends: only Job is
    // looked at from here on.
    const TWaitEnd End = WaitFor(
        Gone, [&Job] { return Job->Finished.load(); }, -1);
    if (End != TWaitEnd::Done) {
        Job->Cancel = true;
        // Blocks without processing events until the worker has returned from Work.
        Job->WaitUntilFinished();
        return false;
    }
    if (Job->Error)
        std::rethrow_exception(Job->Error);
    return true;
}

bool TWorkerPool::Run(const std::function<bool()> &Gone, TWork Work)
{
    return Wait(Gone, Start(std::move(Work)));
}

TWorkerPool::TPending TWorkerPool::Begin(TWork Work)
{
    return TPending(Start(std::move(Work)));
}

TWorkerPool::TPending::~TPending()
{
    if (FJob) {
        FJob->Cancel = true;
        FJob->WaitUntilFinished();
    }
}

TWorkerPool::TPending &TWorkerPool::TPending::operator=(TPending &&Other) noexcept
{
    // The old job moves into Ended, whose destructor cancels and waits for it as this call
    // returns.
    TPending Ended(std::move(*this));
    FJob = std::move(Other.FJob);
    return *this;
}

bool TWorkerPool::TPending::Wait(const std::function<bool()> &Gone)
{
    // Emptying FJob first keeps the destructor from cancelling a job that was already waited for.
    const std::shared_ptr<TJob> Job = std::exchange(FJob, nullptr);
    return !Job || TWorkerPool::Wait(Gone, Job);
}
