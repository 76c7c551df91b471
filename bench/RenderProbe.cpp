// A render as the page report asks for it, beside the plain fetch of the same page in the same
// run: the time from the request to the answer of renders of a small fixture page (its load,
// the 500 ms of a quiet network, the reading of its document), against the GET of that page;
// and the window's private memory before and after the renders, since the browser's memory
// belongs to the page loader's processes. Goals: each render within 1.2 s, and the window's
// private memory within 2 MB of where it was. Run it as
//   QT_QPA_PLATFORM=offscreen build/test/bin/render_probe
#include "FixtureServer.h"
#include "HTTPClient.h"
#include "WebBrowser.h"

#include <QApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Private_Clean and Private_Dirty of the process, in MB.
double PrivateMB()
{
    std::ifstream Rollup("/proc/self/smaps_rollup");
    std::string Line;
    long Private = 0;
    while (std::getline(Rollup, Line)) {
        long Kilobytes = 0;
        if (std::sscanf(Line.c_str(), "Private_Clean: %ld", &Kilobytes) == 1 ||
            std::sscanf(Line.c_str(), "Private_Dirty: %ld", &Kilobytes) == 1)
            Private += Kilobytes;
    }
    return double(Private) / 1024.0;
}

double Milliseconds(TClock::duration Time)
{
    return std::chrono::duration<double, std::milli>(Time).count();
}

// The time to the answer; negative when the render failed.
double TimeRender(TWebBrowser &Browser, const std::string &URL)
{
    QEventLoop Loop;
    bool Failed = false;
    const TClock::time_point Start = TClock::now();
    Browser.Render(QString::fromStdString(URL), false, [&](const TRendered &Answer) {
        Failed = !Answer.HTML;
        Loop.quit();
    });
    Loop.exec();
    const double Time = Milliseconds(TClock::now() - Start);
    return Failed ? -Time : Time;
}

void Report(const char *What, std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    std::printf("%-34s median %7.1f ms, slowest %7.1f ms (%zu runs)\n", What,
                Times[Times.size() / 2], Times.back(), Times.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    TFixtureServer Server;
    TWebBrowser Browser;
    const std::string Small = Server.BaseURL() + "/site/meta.html";
    const std::string Scripted = Server.BaseURL() + "/scripted/sets-facts.html";
    // The first render starts the page loader and its browser, as the window's first showing
    // does before any search.
    TimeRender(Browser, Small);

    constexpr int Runs = 15;
    const double Before = PrivateMB();
    std::vector<double> Renders, ScriptedRenders, Fetches;
    THTTPClient Client;
    for (int Run = 0; Run < Runs; ++Run) {
        const TClock::time_point Start = TClock::now();
        Client.Get(Small);
        Fetches.push_back(Milliseconds(TClock::now() - Start));
        Renders.push_back(TimeRender(Browser, Small));
        ScriptedRenders.push_back(TimeRender(Browser, Scripted));
    }
    const double After = PrivateMB();
    if (std::any_of(Renders.begin(), Renders.end(), [](double T) { return T < 0; }) ||
        std::any_of(ScriptedRenders.begin(), ScriptedRenders.end(), [](double T) { return T < 0; })) {
        std::printf("a render failed\n");
        return 1;
    }
    Report("plain GET of the small page", Fetches);
    Report("render of the small page", Renders);
    Report("render of the scripted page", ScriptedRenders);
    std::printf("goal: every render of the small page within 1200 ms: %s\n",
                *std::max_element(Renders.begin(), Renders.end()) <= 1200 ? "met" : "missed");
    std::printf("window's private memory: %.1f MB before the renders, %.1f MB after %d (goal: "
                "within 2 MB): %s\n",
                Before, After, 2 * Runs, After - Before <= 2.0 ? "met" : "missed");
    return 0;
}
