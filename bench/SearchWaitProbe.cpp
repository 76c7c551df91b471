// What a search costs while it waits: the window's process CPU and how quickly the window
// answers an event, measured during the wait for a result page that the fixture server
// answers after 3 s. Run under the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/release/bin/search_wait_probe
#include "FixtureServer.h"
#include "Unit1.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
           double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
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
        const auto Delay = Clock::now() - static_cast<TProbeEvent *>(Event)->Posted;
        DelaysMs.push_back(std::chrono::duration<double, std::milli>(Delay).count());
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication Application(argc, argv);
    TFixtureServer Server;
    TForm1 Form;
    Form.SearchHost = QStringLiteral("127.0.0.1:%1").arg(Server.Port());
    Form.Edit2->setText(QStringLiteral("slow"));
    Form.show();

    TProbeReceiver Receiver;
    std::atomic<bool> Probing = false;
    std::thread Poster;
    double CpuAtStart = 0;
    Clock::time_point WallAtStart;
    double CpuPercent = 0;

    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Form, [&] {
        if (Server.Requests().empty() || Probing)
            return;
        Watch.stop();
        Probing = true;
        CpuAtStart = ProcessCpuSeconds();
        WallAtStart = Clock::now();
        Poster = std::thread([&] {
            while (Probing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                QCoreApplication::postEvent(&Receiver, new TProbeEvent);
            }
        });
        QTimer::singleShot(2500, &Form, [&] {
            const double Wall = std::chrono::duration<double>(Clock::now() - WallAtStart).count();
            CpuPercent = 100.0 * (ProcessCpuSeconds() - CpuAtStart) / Wall;
            Probing = false;
        });
    });
    Watch.start(5);
    QTimer::singleShot(0, &Form, [&] {
        Form.Button1Click();
        QApplication::quit();
    });
    QApplication::exec();
    if (Poster.joinable())
        Poster.join();

    std::vector<double> &Delays = Receiver.DelaysMs;
    if (Delays.empty()) {
        std::printf("no probe events were delivered\n");
        return 1;
    }
    std::sort(Delays.begin(), Delays.end());
    std::printf("search wait: CPU %.2f%% of one core; event delivery over %zu events: "
                "median %.3f ms, max %.3f ms\n",
                CpuPercent, Delays.size(), Delays[Delays.size() / 2], Delays.back());
    return 0;
}
