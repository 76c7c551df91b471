// What repeated fetches of a hostile page leave behind: the window's resident size after each
// of twelve clicks on a row whose page runs into the GET's body limit. The fetches run on the
// window's worker threads, which keep their malloc arenas between fetches; the goal is that
// the twelfth click ends within 10% of the size after the first. Run it as
//   QT_QPA_PLATFORM=offscreen build/test/bin/fetch_memory_probe
#include "FixtureServer.h"
#include "HTTPClient.h"
#include "Unit1.h"

#include "Resident.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    TFixtureServer Server;
    TForm1 Form;
    Form.show();
    const std::string URL =
        Server.BaseURL() + "/big?bytes=" + std::to_string(HTTPBodyLimit + 1024 * 1024);
    auto *Row =
        new QTreeWidgetItem(Form.ListView1, {QStringLiteral("1"), QString::fromStdString(URL)});
    Form.ListView1->setCurrentItem(Row);

    constexpr int Clicks = 12;
    double AfterFirst = 0;
    double AfterLast = 0;
    for (int Click = 1; Click <= Clicks; ++Click) {
        Form.ListView1Click();
        AfterLast = ResidentMB();
        if (Click == 1)
            AfterFirst = AfterLast;
        std::printf("click %2d: %.0f MB resident\n", Click, AfterLast);
    }
    std::printf("after click %d: %.1f%% of the size after click 1 (goal: at most 110%%)\n", Clicks,
                100.0 * AfterLast / AfterFirst);
    return 0;
}
