// What a click on a page flooded with meta tags costs the window: the time from the click to
// "Idle....", the longest stretch in which the window processed no events (the largest gap
// between the ticks of a 10 ms timer), and the process's peak memory. The fixture server runs
// in a process of its own, so that its copy of the page is not counted:
//   build/rel/bin/sorvane-fixture-server --port 47011 &
//   QT_QPA_PLATFORM=offscreen build/rel/bin/flood_click_probe
//       'http://127.0.0.1:47011/flood?bytes=67108864' ['keywords']
// (the probe on one line, in the same shell: the server ends when the shell that started it
// ends).
// The keywords default to "meta flood", which colour two places of every listed tag.
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

double PeakMemoryMB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return double(Usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: flood_click_probe URL [keywords]\n");
        return 2;
    }
    QApplication Application(argc, argv);
    TForm1 Form;
    Form.Edit2->setText(QString::fromLocal8Bit(argc == 3 ? argv[2] : "meta flood"));
    Form.show();
    auto *Row =
        new QTreeWidgetItem(Form.ListView1, {QStringLiteral("1"), QString::fromLocal8Bit(argv[1])});
    Form.ListView1->setCurrentItem(Row);

    QElapsedTimer SinceTick;
    double LongestGapMs = 0;
    QTimer Tick;
    Tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Tick, &QTimer::timeout, &Form, [&] {
        LongestGapMs = std::max(LongestGapMs, double(SinceTick.nsecsElapsed()) / 1e6);
        SinceTick.restart();
    });
    double ClickMs = 0;
    const double MemoryBeforeMB = PeakMemoryMB();
    QTimer::singleShot(0, &Form, [&] {
        QElapsedTimer Click;
        Click.start();
        SinceTick.start();
        Tick.start(10);
        Form.ListView1Click();
        ClickMs = double(Click.nsecsElapsed()) / 1e6;
        Tick.stop();
        LongestGapMs = std::max(LongestGapMs, double(SinceTick.nsecsElapsed()) / 1e6);
        QApplication::quit();
    });
    QApplication::exec();

    std::printf("click to \"%s\": %.0f ms; longest gap between 10 ms ticks: %.0f ms; "
                "peak memory %.0f MB (%.0f MB before the click); the view: %d lines\n",
                qPrintable(Form.Label3->text()), ClickMs, LongestGapMs, PeakMemoryMB(),
                MemoryBeforeMB, Form.RichEdit1->document()->blockCount());
    std::printf("view's tooltip: %s\n", qPrintable(Form.RichEdit1->toolTip()));
    return 0;
}
