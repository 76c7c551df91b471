// What the audit and a click on a deeply nested page cost, each beside its yardstick:
//   - the audit of 20 fixture pages that each answer after 300 ms, against fetching them one
//     after the other, with the window's longest gap between two ticks of a 5 ms timer during
//     the audit (goals: the audit within 1.2 s, no gap of 100 ms);
//   - the audit of 20 pages of 1 MB: the resident size at its peak and after it, above the size
//     before it (goal: at most 60 MB more);
//   - a click on a 12 KB page of 4096 nested elements: the time to its tags in the view beyond
//     the plain GET alone, and the resident size it adds (goals: 50 ms, 40 MB).
// The pages lie on ten fixture servers, two on each, since the audit fetches at most two at a
// time from one host. Run it as
//   QT_QPA_PLATFORM=offscreen build/test/bin/audit_probe
#include "AuditWindow.h"
#include "FixtureServer.h"
#include "HTTPClient.h"
#include "Resident.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TAuditMeasure
{
    double Ms = 0;
    double LongestGapMs = 0;
    double PeakMB = 0;
};

TAuditMeasure Audit(const std::vector<std::string> &URLs)
{
    TAuditWindow Window;
    Window.show();
    std::vector<TAuditTarget> Targets;
    for (const std::string &URL : URLs)
        Targets.push_back({int(Targets.size()) + 1, URL});
    TAuditMeasure Measure;
    QElapsedTimer Since, Tick;
    QTimer Ticker;
    Ticker.setInterval(5);
    QObject::connect(&Ticker, &QTimer::timeout, &Window, [&] {
        Measure.LongestGapMs = std::max(Measure.LongestGapMs, Tick.nsecsElapsed() / 1e6);
        Measure.PeakMB = std::max(Measure.PeakMB, ResidentMB());
        Tick.restart();
    });
    QSignalSpy Finished(&Window, &TAuditWindow::Finished);
    Since.start();
    Tick.start();
    Ticker.start();
    Window.Audit(std::move(Targets), {"fixture"}, {});
    Finished.wait(60000);
    Measure.Ms = Since.nsecsElapsed() / 1e6;
    Measure.PeakMB = std::max(Measure.PeakMB, ResidentMB());
    return Measure;
}

double SerialMs(const std::vector<std::string> &URLs)
{
    QElapsedTimer Since;
    Since.start();
    for (const std::string &URL : URLs)
        FetchPage(URL);
    return Since.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    std::vector<std::unique_ptr<TFixtureServer>> Servers;
    std::vector<std::string> Late, Big;
    TFixtureResponse LatePage;
    LatePage.Add("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     std::to_string(FixtureSitePage.size()) + "\r\n\r\n" +
                     std::string(FixtureSitePage),
                 300ms);
    LatePage.End = TFixtureEnd::feKeepAlive;
    for (int I = 0; I < 10; ++I) {
        Servers.push_back(std::make_unique<TFixtureServer>());
        Servers.back()->SetRoute("/late.html", LatePage);
        for (int J = 0; J < 2; ++J) {
            Late.push_back(Servers.back()->BaseURL() + "/late.html?" + std::to_string(J));
            Big.push_back(Servers.back()->BaseURL() + "/big?bytes=1048576&" + std::to_string(J));
        }
    }

    const TAuditMeasure Timed = Audit(Late);
    std::printf("audit of 20 pages answering after 300 ms: %.0f ms (one after the other: %.0f ms); "
                "longest gap between the window's events: %.1f ms\n",
                Timed.Ms, SerialMs(Late), Timed.LongestGapMs);

    const double Before = ResidentMB();
    const TAuditMeasure Sized = Audit(Big);
    std::printf("audit of 20 pages of 1 MB: resident %.1f MB before, %.1f MB more at the peak, "
                "%.1f MB more after\n",
                Before, Sized.PeakMB - Before, ResidentMB() - Before);

    // 4096 nested elements in 12 KB, the most that the facts read of a page.
    std::string Nested = "<html><head><title>Nested</title>"
                         "<meta name=\"description\" content=\"fixture\"></head><body>";
    for (int I = 0; I < 4096; ++I)
        Nested += "<b>";
    TFixtureServer Server;
    Server.SetRoute("/nested.html", FixtureAnswer(200, Nested));
    const std::string URL = Server.BaseURL() + "/nested.html";
    TForm1 Form;
    Form.Edit2->setText(QStringLiteral("fixture"));
    Form.show();
    auto *Row =
        new QTreeWidgetItem(Form.ListView1, {QStringLiteral("1"), QString::fromStdString(URL)});
    Form.ListView1->setCurrentItem(Row);
    THTTPClient Client;
    std::vector<double> Clicks, Fetches;
    const double BeforeClick = ResidentMB();
    double MostAdded = 0;
    for (int I = 0; I < 15; ++I) {
        QElapsedTimer Since;
        Since.start();
        Form.ListView1Click();
        QCoreApplication::processEvents();
        Clicks.push_back(Since.nsecsElapsed() / 1e6);
        MostAdded = std::max(MostAdded, ResidentMB() - BeforeClick);
        Since.restart();
        Client.Get(URL);
        Fetches.push_back(Since.nsecsElapsed() / 1e6);
    }
    std::sort(Clicks.begin(), Clicks.end());
    std::sort(Fetches.begin(), Fetches.end());
    std::printf("click on a 12 KB page of 4096 nested elements: median %.1f ms, the GET alone "
                "%.1f ms, beyond the fetch %.1f ms; at most %.1f MB more resident\n",
                Clicks[Clicks.size() / 2], Fetches[Fetches.size() / 2],
                Clicks[Clicks.size() / 2] - Fetches[Fetches.size() / 2], MostAdded);
    return Form.RichEdit1->toPlainText().contains(QStringLiteral("<meta")) ? 0 : 1;
}
