#include "StartUp.h"

#include "Desktop.h"
#include "ErrorGuard.h"
#include "Unit1.h"

#include <QIcon>
#include <QPixmap>

#include <fontconfig/fontconfig.h>

static void InitIcon()
{
    Q_INIT_RESOURCE(StartUp);
}

void LoadFontConfiguration()
{
    // Qt's own FcInit finds the configuration loaded and returns at once.
    FcInit();
}

std::vector<QImage> ReadIconPictures()
{
    InitIcon();
    std::vector<QImage> Pictures;
    for (const int Size : WindowIconSizes)
        Pictures.push_back(ReadPNG(QStringLiteral(":/icons/%1.png").arg(Size)));
    return Pictures;
}

void SetDesktopIdentity(const std::vector<QImage> &IconPictures)
{
    QGuiApplication::setDesktopFileName(DesktopFileName);
    QIcon Icon;
    for (const QImage &Picture : IconPictures)
        Icon.addPixmap(QPixmap::fromImage(Picture));
    QGuiApplication::setWindowIcon(Icon);
}

// Connecting to the display keeps the main thread waiting for the server most of the time; a second
// thread, at the main thread's priority, meanwhile reads the font configuration, which the window's
// first control needs. Exec to the window mapped, against the same program reading it on the main
// thread (startup_probe, 15 runs each): 0.83 to 0.92 times idle, 0.71 to 0.84 times with one busy
// loop per core (on a later machine, reading it after the application object made instead took 1.02
// to 1.06 times as long idle, 1.06 to 1.11 busy). Opening the session bus on a third thread gained
// nothing (0.93 times idle, 1.26 times busy), so the window's first control opens it. Nor did,
// paired with this start-up, reading the configuration without fontconfig's templates of
// conf.avail, 40% less of the thread's time (0.87 to 1.08 times idle, 0.81 to 1.10 busy), or
// filling Qt's font database and the fallbacks of the window's font on the thread while the
// accessibility bridge waits for the session bus (0.98 to 1.16 idle, 0.91 busy).
TStartUp::TStartUp(int &argc, char **argv)
    : FFonts(std::async(std::launch::async, LoadFontConfiguration)), FApplication(argc, argv)
{
    QApplication::setApplicationName(ApplicationTitle);
}

TStartUp::~TStartUp() = default;

int TStartUp::Run(const QString &SearchHost, const std::string &CAFile)
{
    FFonts.wait();
    TForm1 Form1;
    if (!SearchHost.isEmpty())
        Form1.SearchHost = SearchHost;
    Form1.HTTPSCAFile = CAFile;
    SetDesktopIdentity();
    Form1.show();
    return QApplication::exec();
}
