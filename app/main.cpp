// Sorvane: start-up only. The window does the rest.
#include "Desktop.h"
#include "ErrorGuard.h"
#include "Unit1.h"

#include <QApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <future>

#ifndef SORVANE_SEARCH_HOST
#define SORVANE_SEARCH_HOST "www.google.com"
#endif

int main(int argc, char *argv[])
{
    // Connecting to the display keeps this thread waiting for the server most of the time; a
    // second thread meanwhile reads what the window needs from the disk. At the lowest priority
    // it takes only the time that this thread and the display server leave idle.
    std::future<std::vector<QImage>> IconPictures = std::async(std::launch::async, [] {
        setpriority(PRIO_PROCESS, gettid(), 19);
        LoadFontConfiguration();
        return ReadIconPictures();
    });
    QApplication Application(argc, argv);
    // Qt's accessibility waits for the session bus when the window's first control is made; a
    // third thread opens the connection meanwhile, while this one goes on making the window.
    const std::future<void> SessionBus = std::async(std::launch::async, ConnectToSessionBus);
    QApplication::setApplicationName(ApplicationTitle);
    SetDesktopIdentity(IconPictures.get());

    TForm1 Form1;
    Form1.SearchHost = QStringLiteral(SORVANE_SEARCH_HOST);
    Form1.show();
    return QApplication::exec();
}
