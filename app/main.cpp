// Sorvane: start-up only. The window does the rest.
#include "Desktop.h"
#include "ErrorGuard.h"
#include "Unit1.h"

#include <QApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <future>

int main(int argc, char *argv[])
{
    // Connecting to the display keeps this thread waiting for the server most of the time; a
    // second thread meanwhile reads what the window needs from the disk: the font configuration,
    // which its first control needs, then the icon, which only its showing does. At the lowest
    // priority it takes only the time that this thread and the display server leave idle.
    std::promise<void> FontsLoaded;
    std::future<void> Fonts = FontsLoaded.get_future();
    std::future<std::vector<QImage>> IconPictures = std::async(std::launch::async, [&FontsLoaded] {
        setpriority(PRIO_PROCESS, gettid(), 19);
        LoadFontConfiguration();
        FontsLoaded.set_value();
        return ReadIconPictures();
    });
    QApplication Application(argc, argv);
    // Qt's accessibility waits for the session bus when the window's first control is made; a
    // third thread opens the connection meanwhile, while this one goes on making the window.
    const std::future<void> SessionBus = std::async(std::launch::async, ConnectToSessionBus);
    QApplication::setApplicationName(ApplicationTitle);

    Fonts.wait();
    TForm1 Form1;
#ifdef SORVANE_SEARCH_HOST // the demo's, on its fixture server
    Form1.SearchHost = QStringLiteral(SORVANE_SEARCH_HOST);
#endif
    SetDesktopIdentity(IconPictures.get());
    Form1.show();
    return QApplication::exec();
}
