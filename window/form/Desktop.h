// How the program meets the desktop. The desktop file name lets a desktop shell match the window
// to the program's entry in its menu; the window icon is the icon of that entry, compiled in,
// so that the window shows it also when the program runs from its build tree. The status
// pictures come in two densities, chosen by the device pixel ratio of the screen.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

inline const QString DesktopFileName = QStringLiteral("org.sorvane.Sorvane");
// The window icon's sizes: those at which a window manager draws a window's own icon. Docks and
// switchers that draw larger take the installed icon of the entry that the desktop file name
// matches; the window would otherwise hand the display 330 KB more of pictures before it can
// appear, converted pixel by pixel.
inline constexpr int WindowIconSizes[] = {16, 32, 48, 64};

// Two readings from the disk that the window needs before it can appear, which need no
// application object: the system's font configuration (its dozens of XML files take longer
// to parse than a bare window takes to appear) and the icon's pictures, at each size. Both are
// safe on any thread, so that the program can run them while the application object connects
// to the display.
void LoadFontConfiguration();
std::vector<QImage> ReadIconPictures();

// Opens the connection to the session bus, on which Qt's accessibility looks for the desktop's
// assistive technologies when the window's first control is made, and waits for it there. Safe
// on any thread once the application object exists.
void ConnectToSessionBus();

// Sets the application's desktop file name and the window icon made of IconPictures; needs the
// application object.
void SetDesktopIdentity(const std::vector<QImage> &IconPictures = ReadIconPictures());

// The resource path of a status picture ("busy.gif", "idle.png") for a screen of
// DevicePixelRatio: from a ratio of 1.5 on, the picture drawn at twice the size, whose "@2x"
// name makes Qt's image reader give it a device pixel ratio of 2.
QString StatusPicture(const QString &Name, double DevicePixelRatio);
