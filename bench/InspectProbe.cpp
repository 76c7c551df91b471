// What the inspector's commands cost beyond their fetch: the time from the command to its tags
// shown in the view for a small page, less the time of the same fetch alone, as medians over
// many runs against the fixture server over loopback (http, and https with the fixture's own
// certificate authority). Run under the offscreen platform:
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

double MedianMs(const std::function<void()> &Work)
{
    std::vector<double> Ms;
    for (int I = 0; I < Runs; ++I) {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        Ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
                .count());
    }
    std::sort(Ms.begin(), Ms.end());
    return Ms[Ms.size() / 2];
}

void Report(const char *What, double CommandMs, double FetchMs)
{
    std::printf("%-44s command %.2f ms, fetch alone %.2f ms, beyond the fetch %.2f ms\n", What,
                CommandMs, FetchMs, CommandMs - FetchMs);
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
    Report("click (plain GET), http", MedianMs(Run(&TForm1::ListView1Click)),
           MedianMs([&] { Client.Get(PlainURL); }));
    Report("Get meta tags over HTTPS..., http", MedianMs(Run(&TForm1::GetMetaTagsOverHTTPS)),
           MedianMs([&] { FetchPage(PlainURL); }));

    const std::string SecureURL = Secure.BaseURL() + "/site/a.html";
    Row->setText(1, QString::fromStdString(SecureURL));
    Report("Get meta tags over HTTPS..., https", MedianMs(Run(&TForm1::GetMetaTagsOverHTTPS)),
           MedianMs([&] { FetchPage(SecureURL, {Certificates.CAFile()}); }));
    if (Form.RichEdit1->toPlainText().count(QStringLiteral("<meta")) != 4) {
        std::printf("the view does not list the page's tags\n");
        return 1;
    }
    return 0;
}
