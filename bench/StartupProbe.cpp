// Start-up probe: the program's start (application, then the main window) or, built with
// BARE_WINDOW, a bare Qt Widgets window of the same size; it ends as soon as the window is
// on screen, so that timing the whole process measures start-up. Compare the two with
//   farm-bench --vs 'build/release/bin/startup_bare' -- build/release/bin/startup_form
#include <QApplication>
#include <QTimer>
#include <QWidget>

#ifndef BARE_WINDOW
#include "ErrorGuard.h"
#include "Unit1.h"
#endif

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication Application(argc, argv);
#ifdef BARE_WINDOW
    QWidget Window;
    Window.resize(657, 365);
#else
    QApplication::setApplicationName(ApplicationTitle);
    TForm1 Window;
#endif
    Window.show();
    // Posted behind the show: it runs once the window has been shown and painted.
    QTimer::singleShot(0, &Window, [] { QApplication::quit(); });
    return QApplication::exec();
}
