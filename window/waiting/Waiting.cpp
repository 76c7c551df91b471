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
