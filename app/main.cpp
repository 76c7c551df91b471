// Sorvane: start-up only. The window does the rest.
#include "Desktop.h"
#include "ErrorGuard.h"
#include "Unit1.h"

#include <QApplication>

#ifndef SORVANE_SEARCH_HOST
#define SORVANE_SEARCH_HOST "www.google.com"
#endif

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    SetDesktopIdentity();

    TForm1 Form1;
    Form1.SearchHost = QStringLiteral(SORVANE_SEARCH_HOST);
    Form1.show();
    return QApplication::exec();
}
