// How the window's handlers wait: pauses, waits for a condition, and blocking work run on a
// worker thread. Every wait processes the window's events, so other handlers run nested
// inside the waiting one; a wait that would spin sleeps until the next event instead.
//
// A wait is told how to see that its window went away (`Gone`), so a handler that resumes
// after a nested one closed or deleted the window ends without touching it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Waits at least Milliseconds while processing events.
void Delay(int Milliseconds);

enum class TWaitEnd
{
    Done,
    TimedOut,
    WindowGone
};

// Processes events until Gone() holds (asked first), Done() holds, or TimeoutMs have passed
// (a negative TimeoutMs waits without limit).
TWaitEnd WaitFor(const std::function<bool()> &Gone, const std::function<bool()> &Done,
                 int TimeoutMs);

// Long work on the window's thread, done in slices so that the window answers its events in
// between: after each small piece the work asks Due(); when a slice has run for SliceLength,
// the work brings what it changed into a state that may be shown and calls Pause(), which
// processes the pending events. Pause() returns false when the window went away meanwhile
// (Gone(), asked after the events); the work then ends without touching it.
class TSlices
{
public:
    static constexpr std::chrono::milliseconds SliceLength{20};

    explicit TSlices(std::function<bool()> Gone);
    bool Due() const;
    bool Pause();

private:
    std::function<bool()> FGone;
    std::chrono::steady_clock::time_point FSliceStart;
};

// Threads that run blocking work for the window's thread. A thread stays for the next job
// once its job is done: every new thread gets a malloc arena of its own that keeps the
// memory of the large bodies it read, so a thread per fetch makes the process grow with
// every fetch. A job starts at once, on a second thread when the first is busy (a fetch
// nested inside another one must not wait for it).
class TWorkerPool
{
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

    // How many threads the pool has started so far.
    std::size_t Threads() const;

private:
    struct TJob;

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
