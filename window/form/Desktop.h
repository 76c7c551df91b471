// How the window's status pictures meet the screen: they come in two densities, chosen by the
// device pixel ratio of the screen.
#pragma once

#include <QImage>
#include <QString>

// The resource path of a status picture ("busy.gif", "idle.png") for a screen of
// DevicePixelRatio: from a ratio of 1.5 on, the picture drawn at twice the size, whose "@2x"
// name makes Qt's image reader give it a device pixel ratio of 2.
QString StatusPicture(const QString &Name, double DevicePixelRatio);

// The picture of the PNG file at Path, with the device pixel ratio that an "@2x" name gives it,
// read by the PNG reader built into Qt. Asked for a format, Qt's image reader would first load
// every image plugin installed (GIF, ICO, JPEG with its library) to ask each whether it reads
// that format: before the window first appears, 2.4 million instructions of the 23 million
// that the window adds to a bare one (callgrind). Exec to the window mapped, against the same
// program loading the plugins (startup_probe, three paired runs of 15 each): 0.91 to 1.10 times
// idle, 0.91 to 0.99 times with one busy loop per core.
QImage ReadPNG(const QString &Path);
