// The grey of what the window says beside its described contents: the empty list's notice, the
// strip below the rows, rows that are not the engine's results. Halfway between a palette's text
// and its background, so that it reads as secondary in any theme.
#pragma once

#include <QColor>

class QPalette;

QColor GreyText(const QPalette &Palette);
