// How the window's handlers wait: pauses, waits for a condition, and long work in slices
// (blocking work waits on the threads of WorkerPool.h). Every wait processes the window's
// events, so other handlers run nested inside the waiting one; a wait that would spin sleeps
// until the next event instead.
//
// A wait is told how to see that its window went away (`Gone`), so a handler that resumes
// after a nested one closed or deleted the window ends without touching it.
#pragma once

#include <chrono>
#include <functional>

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
    // What tells that the window went away.
    const std::function<bool()> &GoneTest() const { return FGone; }

private:
    std::function<bool()> FGone;
    std::chrono::steady_clock::time_point FSliceStart;
};
