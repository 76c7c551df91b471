// The handlers' waits: they process events while they wait, end when their window goes, and
// run blocking work on threads that stay for the next job.
#include "Waiting.h"
#include "WorkerPool.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

class WaitingTest : public QObject
{
    Q_OBJECT

private slots:
    void DelayWaitsAndProcessesEvents();
    void WaitForEndsByDoneTimeOutOrGone_data();
    void WaitForEndsByDoneTimeOutOrGone();
    void RunGivesTheWorkersResultOrRethrows();
    void JobsInARowShareOneThreadAndANestedJobGetsItsOwn();
    void GoneCancelsTheWorkAndWaitsForItsEnd();
    void PoolDestroyedByANestedHandlerEndsTheRun();
    void BegunWorkRunsBesideTheThreadAndEndsBeforeItsPending();
};

void WaitingTest::DelayWaitsAndProcessesEvents()
{
    bool TimerRan = false;
    QTimer::singleShot(20, this, [&TimerRan] { TimerRan = true; });
    QElapsedTimer Clock;
    Clock.start();
    Delay(100);
    QVERIFY(Clock.elapsed() >= 100);
    QVERIFY(TimerRan);

    // Even a wait of nothing processes what is pending.
    bool Posted = false;
    QMetaObject::invokeMethod(
        this, [&Posted] { Posted = true; }, Qt::QueuedConnection);
    Delay(0);
    QVERIFY(Posted);
}

void WaitingTest::WaitForEndsByDoneTimeOutOrGone_data()
{
    QTest::addColumn<bool>("Done");
    QTest::addColumn<bool>("Gone");
    QTest::addColumn<int>("TimeoutMs");
    QTest::addColumn<int>("Expected");
    QTest::newRow("done") << true << false << 5000 << int(TWaitEnd::Done);
    QTest::newRow("done without limit") << true << false << -1 << int(TWaitEnd::Done);
    QTest::newRow("timed out") << false << false << 50 << int(TWaitEnd::TimedOut);
    QTest::newRow("gone") << false << true << 5000 << int(TWaitEnd::WindowGone);
    QTest::newRow("gone is asked first") << true << true << 5000 << int(TWaitEnd::WindowGone);
}

void WaitingTest::WaitForEndsByDoneTimeOutOrGone()
{
    QFETCH(bool, Done);
    QFETCH(bool, Gone);
    QFETCH(int, TimeoutMs);
    QFETCH(int, Expected);
    // One event, 30 ms into the wait, turns both on at once.
    bool DoneNow = false;
    bool GoneNow = false;
    QTimer::singleShot(30, this, [&, Done, Gone] {
        DoneNow = Done;
        GoneNow = Gone;
    });
    const TWaitEnd End =
        WaitFor([&GoneNow] { return GoneNow; }, [&DoneNow] { return DoneNow; }, TimeoutMs);
    QCOMPARE(int(End), Expected);
}

void WaitingTest::RunGivesTheWorkersResultOrRethrows()
{
    TWorkerPool Pool;
    const auto Never = [] { return false; };
    std::thread::id WorkedOn;
    // The work ends once the window's thread has processed an event meanwhile, or gives up.
    std::atomic<bool> EventDuringWork = false;
    QTimer::singleShot(0, this, [&EventDuringWork] { EventDuringWork = true; });
    QVERIFY(Pool.Run(Never, [&WorkedOn, &EventDuringWork](const std::atomic<bool> &) {
        const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!EventDuringWork && std::chrono::steady_clock::now() < GiveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        WorkedOn = std::this_thread::get_id();
    }));
    QVERIFY(WorkedOn != std::thread::id());
    QVERIFY(WorkedOn != std::this_thread::get_id());
    QVERIFY(EventDuringWork);

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Pool.Run(Never, [](const std::atomic<bool> &) {
        throw std::runtime_error("failed on the worker");
    }));
}

void WaitingTest::JobsInARowShareOneThreadAndANestedJobGetsItsOwn()
{
    TWorkerPool Pool;
    const auto Never = [] { return false; };
    const auto Quick = [](const std::atomic<bool> &) {};
    for (int I = 0; I < 12; ++I)
        QVERIFY(Pool.Run(Never, Quick));
    QCOMPARE(Pool.Threads(), std::size_t(1));

    // A job started from a handler nested in the wait of a running one ends first, although
    // the outer one is still busy.
    std::atomic<bool> OuterMayEnd = false;
    bool NestedEndedFirst = false;
    QTimer::singleShot(20, this, [&] {
        NestedEndedFirst = Pool.Run(Never, Quick) && !OuterMayEnd;
        OuterMayEnd = true;
    });
    QVERIFY(Pool.Run(Never, [&OuterMayEnd](const std::atomic<bool> &) {
        while (!OuterMayEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }));
    QVERIFY(NestedEndedFirst);
    QCOMPARE(Pool.Threads(), std::size_t(2));
}

void WaitingTest::GoneCancelsTheWorkAndWaitsForItsEnd()
{
    TWorkerPool Pool;
    bool Gone = false;
    QTimer::singleShot(30, this, [&Gone] { Gone = true; });
    bool WorkEnded = false;
    QVERIFY(!Pool.Run([&Gone] { return Gone; },
                      [&WorkEnded](const std::atomic<bool> &Cancel) {
                          while (!Cancel)
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                          WorkEnded = true;
                      }));
    QVERIFY(WorkEnded);
}

void WaitingTest::PoolDestroyedByANestedHandlerEndsTheRun()
{
    auto Pool = std::make_unique<TWorkerPool>();
    QTimer::singleShot(30, this, [&Pool] { Pool.reset(); });
    TWorkerPool &Running = *Pool;
    QVERIFY(!Running.Run([&Pool] { return !Pool; },
                         [](const std::atomic<bool> &Cancel) {
                             while (!Cancel)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                         }));
}

void WaitingTest::BegunWorkRunsBesideTheThreadAndEndsBeforeItsPending()
{
    TWorkerPool Pool;
    const auto Never = [] { return false; };
    // The work waits for this thread to go on past Begin, so it cannot run inside Begin.
    std::atomic<bool> WentOn = false;
    bool Worked = false;
    TWorkerPool::TPending Begun = Pool.Begin([&](const std::atomic<bool> &) {
        while (!WentOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Worked = true;
    });
    WentOn = true;
    QVERIFY(Begun.Wait(Never));
    QVERIFY(Worked);
    // Nothing begun: nothing to wait for.
    QVERIFY(TWorkerPool::TPending().Wait(Never));

    Begun = Pool.Begin([](const std::atomic<bool> &) { throw std::runtime_error("failed"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Begun.Wait(Never));

    // Work never waited for is cancelled, and has ended once its pending is gone.
    bool Cancelled = false;
    {
        const TWorkerPool::TPending Left =
            Pool.Begin([&Cancelled](const std::atomic<bool> &Cancel) {
                while (!Cancel)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                Cancelled = true;
            });
    }
    QVERIFY(Cancelled);
}

QTEST_GUILESS_MAIN(WaitingTest)

#include "WaitingTest.moc"
