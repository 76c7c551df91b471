// How the program meets the desktop. The desktop file name lets a desktop shell match the window
// to the program's entry in its menu; the window icon is the icon of that entry, compiled in,
// so that the window shows it also when the program runs from its build tree. The status
// pictures come in two densities, chosen by the device pixel ratio of the screen.
#pragma once

#include <QString>

inline const QString DesktopFileName = QStringLiteral("org.sorvane.Sorvane");

// Sets the application's desktop file name and window icon; needs the application object.
void SetDesktopIdentity();

// The resource path of a status picture ("busy.gif", "idle.png") for a screen of
// DevicePixelRatio: from a ratio of 1.5 on, the picture drawn at twice the size, whose "@2x"
// name makes Qt's image reader give it a device pixel ratio of 2.
QString StatusPicture(const QString &Name, double DevicePixelRatio);
