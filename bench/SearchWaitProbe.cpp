// What a search costs the window, against the fixture server:
// - the first search against later ones: the time from the click to page 1 requested at the
//   server, the first search clicked once the page loader has said it is ready;
// - while a search waits 10 s for a page that the fixture answers later still: the CPU of the
//   window's process and of its main thread, and how quickly the window answers an event;
// - after the searches: the window's resident memory against a bare window's (YARDSTICK, run
//   as a child under the same display), and the shared libraries mapped in the window that the
//   bare window does not map.
// Run it under the X server that users have, or any other platform:
//   xvfb-run -a build/rel/bin/search_wait_probe build/rel/bin/startup_bare
// A window has one first search, which one run times once; with --first-searches N it times
// N windows, each in a process of its own, and gives the medians of their first and later
// searches instead:
//   xvfb-run -a build/rel/bin/search_wait_probe --first-searches 7
#include "FixtureServer.h"
#include "Unit1.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration Duration)
{
    return std::chrono::duration<double, std::milli>(Duration).count();
}

// RUSAGE_SELF for the process, RUSAGE_THREAD for the calling thread.
double CpuSeconds(int Who)
{
    rusage Usage{};
    getrusage(Who, &Usage);
    return double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
           double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double RssMB(const std::string &Process)
{
    std::ifstream Status("/proc/" + Process + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.starts_with("VmRSS:"))
            return std::stod(Line.substr(6)) / 1024;
    return -1;
}

std::set<std::string> MappedLibraries(const std::string &Process)
{
    std::ifstream Maps("/proc/" + Process + "/maps");
    std::set<std::string> Libraries;
    for (std::string Line; std::getline(Maps, Line);)
        if (const std::size_t Path = Line.find('/');
            Path != std::string::npos && Line.find(".so", Path) != std::string::npos)
            Libraries.insert(Line.substr(Line.rfind('/') + 1));
    return Libraries;
}

class TProbeEvent : public QEvent
{
public:
    TProbeEvent() : QEvent(QEvent::User), Posted(Clock::now()) {}
    Clock::time_point Posted;
};

// Keeps the delay between posting each probe event (from another thread) and its delivery.
class TProbeReceiver : public QObject
{
public:
    std::vector<double> DelaysMs;

protected:
    bool event(QEvent *Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        DelaysMs.push_back(Milliseconds(Clock::now() - static_cast<TProbeEvent *>(Event)->Posted));
        return true;
    }
};

// Notes when each request reached the server, woken by each arrival on a thread of its own.
// Polling the list instead, every 250 us, cost the process 4.6% of a core, which the wait's
// figure counted as the window's.
class TRequestWatch
{
public:
    explicit TRequestWatch(const TFixtureServer &Server)
        : FWatcher([this, &Server] {
              for (std::size_t Seen = 0; !FStop;)
                  if (Server.WaitForRequests(Seen + 1, std::chrono::milliseconds(100))) {
                      const Clock::time_point Now = Clock::now();
                      const std::lock_guard Lock(FMutex);
                      FArrivals.resize(++Seen, Now);
                  }
          })
    {}
    ~TRequestWatch()
    {
        FStop = true;
        FWatcher.join();
    }

    std::size_t Count() const
    {
        const std::lock_guard Lock(FMutex);
        return FArrivals.size();
    }
    Clock::time_point Arrival(std::size_t Request) const
    {
        const std::lock_guard Lock(FMutex);
        return FArrivals.at(Request);
    }

private:
    std::atomic<bool> FStop = false;
    mutable std::mutex FMutex;
    std::vector<Clock::time_point> FArrivals;
    std::thread FWatcher;
};

// Runs a whole search for Keywords and returns the time from its click to page 1 requested.
double TimeToPage1(TForm1 &Form, const TRequestWatch &Requests, const QString &Keywords)
{
    Form.Edit2->setText(Keywords);
    const std::size_t Before = Requests.Count();
    const Clock::time_point Click = Clock::now();
    Form.Button1->click(); // the whole search runs in here
    while (Requests.Count() == Before)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Milliseconds(Requests.Arrival(Before) - Click);
}

// The window's CPU and event delay while it waits 10 s for a page answered after 11 s; then
// Stop, so that the search ends with that page.
void ProbeTheWait(TForm1 &Form, TFixtureServer &Server)
{
    constexpr int WaitMs = 10000;
    TFixtureResponse Slow = FixtureAnswer(200, "<html><body><p>Late.</p></body></html>");
    Slow.Pieces.front().Delay = std::chrono::milliseconds(WaitMs + 1000);
    Server.SetRoute("/search", Slow);
    TProbeReceiver Receiver;
    std::atomic<bool> Probing = false;
    std::thread Poster;
    double CpuAtStart[2] = {};
    Clock::time_point WallAtStart;
    double CpuPercent[2] = {};
    const std::size_t Before = Server.Requests().size();

    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Form, [&] {
        if (Server.Requests().size() == Before || Probing)
            return;
        Watch.stop();
        Probing = true;
        CpuAtStart[0] = CpuSeconds(RUSAGE_SELF);
        CpuAtStart[1] = CpuSeconds(RUSAGE_THREAD);
        WallAtStart = Clock::now();
        Poster = std::thread([&] {
            while (Probing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                QCoreApplication::postEvent(&Receiver, new TProbeEvent);
            }
        });
        QTimer::singleShot(WaitMs, &Form, [&] {
            const double Wall = std::chrono::duration<double>(Clock::now() - WallAtStart).count();
            CpuPercent[0] = 100.0 * (CpuSeconds(RUSAGE_SELF) - CpuAtStart[0]) / Wall;
            CpuPercent[1] = 100.0 * (CpuSeconds(RUSAGE_THREAD) - CpuAtStart[1]) / Wall;
            Probing = false;
            Form.Button3->click();
        });
    });
    Watch.start(5);
    Form.Edit2->setText(QStringLiteral("wait"));
    Form.Button1->click();
    Probing = false;
    if (Poster.joinable())
        Poster.join();

    std::vector<double> &Delays = Receiver.DelaysMs;
    if (Delays.empty()) {
        std::printf("search wait: no probe events were delivered\n");
        return;
    }
    std::sort(Delays.begin(), Delays.end());
    std::printf("search wait of %d s: CPU of the process %.2f%% of one core, of the window's "
                "thread %.2f%%; event delivery over %zu events: median %.3f ms, max %.3f ms\n",
                WaitMs / 1000, CpuPercent[0], CpuPercent[1], Delays.size(),
                Delays[Delays.size() / 2], Delays.back());
}

// The window's memory and libraries after its searches, against the yardstick's.
void CompareWithYardstick(const QString &Yardstick)
{
    const double WindowRss = RssMB("self");
    const std::set<std::string> WindowLibraries = MappedLibraries("self");
    std::printf("window process after the searches: RSS %.1f MB\n", WindowRss);
    if (Yardstick.isEmpty())
        return;
    QProcess Bare;
    Bare.start(Yardstick, {});
    if (!Bare.waitForStarted())
        return;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string Process = std::to_string(Bare.processId());
    const double BareRss = RssMB(Process);
    const std::set<std::string> BareLibraries = MappedLibraries(Process);
    Bare.kill();
    Bare.waitForFinished();
    std::printf("bare window: RSS %.1f MB; the window's: %.2f times\n", BareRss,
                WindowRss / BareRss);
    std::printf("libraries mapped in the window and not in the bare window:");
    for (const std::string &Library : WindowLibraries)
        if (!BareLibraries.contains(Library))
            std::printf(" %s", Library.c_str());
    std::printf("\n");
}

} // namespace

// Runs the probe Windows times with --one-window, each run a window of its own.
int TimeFirstSearches(int Windows)
{
    std::vector<double> First, Later;
    for (int Run = 0; Run < Windows; ++Run) {
        QProcess Child;
        Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one-window")});
        Child.waitForFinished(120000);
        double FirstMs = 0, LaterMs = 0;
        if (std::sscanf(Child.readAllStandardOutput().constData(), "first %lf later %lf", &FirstMs,
                        &LaterMs) != 2) {
            std::printf("window %d gave no times\n", Run + 1);
            return 1;
        }
        First.push_back(FirstMs);
        Later.push_back(LaterMs);
    }
    std::printf("click to page 1 requested over %d windows: first searches median %.1f ms, "
                "later searches median %.1f ms: %.2f times\n",
                Windows, Median(First), Median(Later), Median(First) / Median(Later));
    return 0;
}

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments().mid(1);
    if (Arguments.size() == 2 && Arguments[0] == QStringLiteral("--first-searches"))
        return TimeFirstSearches(Arguments[1].toInt());
    const bool OneWindow = Arguments == QStringList{QStringLiteral("--one-window")};
    const QString Yardstick = !OneWindow && !Arguments.isEmpty() ? Arguments[0] : QString();
    TFixtureServer Server;
    TRequestWatch Requests(Server);
    TForm1 Form;
    Form.SearchHost = QStringLiteral("127.0.0.1:%1").arg(Server.Port());
    const Clock::time_point Shown = Clock::now();
    Form.show();

    QTimer::singleShot(0, &Form, [&] {
        while (!Form.WebBrowser1->HelperReady())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double Ready = Milliseconds(Clock::now() - Shown);
        const double First = TimeToPage1(Form, Requests, QStringLiteral("first"));
        std::vector<double> Later;
        for (int Search = 0; Search < 5; ++Search)
            Later.push_back(TimeToPage1(Form, Requests, QStringLiteral("later")));
        if (OneWindow) {
            std::printf("first %.3f later %.3f\n", First, Median(Later));
            QApplication::quit();
            return;
        }
        std::printf("page loader ready %.0f ms after the window was shown\n", Ready);
        std::printf("click to page 1 requested: first search %.1f ms, later searches median "
                    "%.1f ms of %zu: %.2f times\n",
                    First, Median(Later), Later.size(), First / Median(Later));
        ProbeTheWait(Form, Server);
        CompareWithYardstick(Yardstick);
        QApplication::quit();
    });
    return QApplication::exec();
}
