// How the program starts: the readings that come before the window can appear (the font
// configuration, the desktop identity), the application object, the window.
// Both programs, sorvane and sorvane-demo, start this way; they differ only in the search host
// they give the window.
#pragma once

#include <QApplication>
#include <QImage>
#include <QString>

#include <future>
#include <string>
#include <vector>

inline const QString DesktopFileName = QStringLiteral("org.sorvane.Sorvane");
// The window icon's sizes: those at which a window manager draws a window's own icon. Docks and
// switchers that draw larger take the installed icon of the entry that the desktop file name
// matches; the window would otherwise hand the display 330 KB more of pictures before it can
// appear, converted pixel by pixel.
inline constexpr int WindowIconSizes[] = {16, 32, 48, 64};

// The system's font configuration: its dozens of XML files take longer to parse than a bare
// window takes to appear. Safe on any thread, before the application object exists too.
void LoadFontConfiguration();

// The window icon's pictures, one a size. Safe on any thread.
std::vector<QImage> ReadIconPictures();

// Sets the application's desktop file name, which lets a desktop shell match the window to the
// program's entry in its menu, and the window icon made of IconPictures, the icon of that entry
// compiled in, so that the window shows it also when the program runs from its build tree.
// Needs the application object.
void SetDesktopIdentity(const std::vector<QImage> &IconPictures = ReadIconPictures());

// The program from its first line to its last: made first thing in main, it makes the
// application object (which takes Qt's own options out of argc and argv); Run then makes the
// window and runs it until it closes.
class TStartUp
{
public:
    TStartUp(int &argc, char **argv);
    ~TStartUp();
    TStartUp(const TStartUp &) = delete;
    TStartUp &operator=(const TStartUp &) = delete;

    // Shows the window, its searches sent to SearchHost unless that is empty and its HTTPS
    // fetches trusting the certificates in CAFile where one is named, and returns the
    // program's exit status once the window has closed.
    int Run(const QString &SearchHost = {}, const std::string &CAFile = {});

private:
    std::future<void> FFonts; // made before the application object, which it runs beside
    QApplication FApplication;
};
