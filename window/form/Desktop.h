// How the window's status pictures meet the screen: they come in two densities, chosen by the
// device pixel ratio of the screen.
#pragma once

#include <QString>

// The resource path of a status picture ("busy.gif", "idle.png") for a screen of
// DevicePixelRatio: from a ratio of 1.5 on, the picture drawn at twice the size, whose "@2x"
// name makes Qt's image reader give it a device pixel ratio of 2.
QString StatusPicture(const QString &Name, double DevicePixelRatio);
