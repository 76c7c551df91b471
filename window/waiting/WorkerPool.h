// TWorkerPool: the threads that run the window's blocking work (a fetch, a scan) while the
// window's thread waits for it the way Waiting.h describes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads that run blocking work for the window's thread. A thread stays for the next job
// once its job is done: every new thread gets a malloc arena of its own that keeps the
// memory of the large bodies it read, so a thread per fetch makes the process grow with
// every fetch. A job starts at once, on a second thread when the first is busy (a fetch
// nested inside another one must not wait for it).
class TWorkerPool
{
    struct TJob;

public:
    using TWork = std::function<void(const std::atomic<bool> &Cancel)>;

    TWorkerPool() = default;
    // Cancels every job and waits until the workers have ended.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    // Runs Work on a worker while this thread processes events, and rethrows what Work threw.
    // When Gone() turns true first, Work's Cancel turns true and Run returns false once Work
    // has ended; Work must then end soon. The pool may be destroyed by a handler nested in
    // this wait: Run then returns false.
    bool Run(const std::function<bool()> &Gone, TWork Work);

    // Work started on a worker while this thread goes on with its own, and waited for later.
    // A job not waited for is cancelled and waited for when its TPending goes, so that it never
    // outlives what it works on.
    class TPending
    {
    public:
        TPending() = default;
        ~TPending();
        TPending(TPending &&) noexcept = default;
        TPending &operator=(TPending &&) noexcept;

        // Waits for the work as Run does, and rethrows what it threw; true when no work was
        // begun.
        bool Wait(const std::function<bool()> &Gone);

    private:
        friend class TWorkerPool;
        explicit TPending(std::shared_ptr<TJob> Job) : FJob(std::move(Job)) {}
        std::shared_ptr<TJob> FJob;
    };
    TPending Begin(TWork Work);

    // How many threads the pool has started so far.
    std::size_t Threads() const;

private:
    // Waits for Job as Run does.
    static bool Wait(const std::function<bool()> &Gone, const std::shared_ptr<TJob> &Job);

    std::shared_ptr<TJob> Start(TWork Work);
    void Serve();

    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::shared_ptr<TJob>> FQueue;
    std::vector<std::shared_ptr<TJob>> FRunning;
    std::vector<std::thread> FWorkers;
    std::size_t FIdle = 0;
    bool FStopping = false;
};
