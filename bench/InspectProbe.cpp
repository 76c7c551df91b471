// What the inspector's commands cost beyond their fetch: the time from the command to its tags
// shown in the view for a small page, less the time of the same fetch alone, as medians over
// many runs against the fixture server over loopback (http, and https with the fixture's own
// certificate authority). The fixture's TLS server leaves Nagle's algorithm on, so some of its
// answers wait about 40 ms for the client's delayed acknowledgement, in the command's fetch or
// in the fetch alone: the fastest runs show the cost beyond the fetch where the medians cannot.
// Run under the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/rel/bin/inspect_probe
#include "FixtureCertificates.h"
#include "FixtureServer.h"
#include "Unit1.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 60;

double Ms(const std::function<void()> &Work)
{
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
        .count();
}

double Median(std::vector<double> &Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// The command and the fetch alone take turns, so that both meet the same load of the machine
// (the page loader's helper starting beside them, other processes).
void Report(const char *What, const std::function<void()> &Command,
            const std::function<void()> &Fetch)
{
    std::vector<double> CommandMs, FetchMs;
    for (int I = 0; I < Runs; ++I) {
        CommandMs.push_back(Ms(Command));
        FetchMs.push_back(Ms(Fetch));
    }
    const double CommandMedian = Median(CommandMs), FetchMedian = Median(FetchMs);
    std::printf("%-36s median: command %.2f ms, fetch alone %.2f ms, beyond the fetch %.2f ms; "
                "fastest: %.2f, %.2f, beyond %.2f ms\n",
                What, CommandMedian, FetchMedian, CommandMedian - FetchMedian, CommandMs.front(),
                FetchMs.front(), CommandMs.front() - FetchMs.front());
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    TFixtureCertificates Certificates;
    TFixtureServer Plain;
    TFixtureServer Secure(Certificates.ServerTLS());
    TForm1 Form;
    Form.HTTPSCAFile = Certificates.CAFile();
    Form.Edit2->setText(QStringLiteral("metal music"));
    Form.show();
    auto *Row = new QTreeWidgetItem(Form.ListView1, {QStringLiteral("1"), QString()});
    Form.ListView1->setCurrentItem(Row);
    // Each command ends with its tags in the view; the events after it paint them.
    const auto Run = [&Form](void (TForm1::*Command)()) {
        return [&Form, Command] {
            (Form.*Command)();
            QCoreApplication::processEvents();
        };
    };

    const std::string PlainURL = Plain.BaseURL() + "/site/a.html";
    Row->setText(1, QString::fromStdString(PlainURL));
    THTTPClient Client;
    Report("click (plain GET), http", Run(&TForm1::ListView1Click), [&] { Client.Get(PlainURL); });
    Report("Get meta tags, following redirects..., http", Run(&TForm1::GetMetaTagsOverHTTPS),
           [&] { FetchPage(PlainURL); });

    const std::string SecureURL = Secure.BaseURL() + "/site/a.html";
    Row->setText(1, QString::fromStdString(SecureURL));
    Report("Get meta tags, following redirects..., https", Run(&TForm1::GetMetaTagsOverHTTPS),
           [&] { FetchPage(SecureURL, {Certificates.CAFile()}); });
    if (Form.RichEdit1->toPlainText().count(QStringLiteral("<meta")) != 4) {
        std::printf("the view does not list the page's tags\n");
        return 1;
    }
    return 0;
}
