// What every report window shares beside its contents, so that each behaves as the others do:
// Esc and Ctrl+W close it, and so does the Close button of its button row; it opens beside the
// main window within the screen's available area, at the size that the last window of its kind
// had in this run (nothing is kept on disk); assistive technology sees a frame named by its
// title, with each control named by the label that is its buddy; Ctrl+C on any of its tables
// copies the whole selected rows as tab-separated lines.
//
// A report window is a QWidget made with the Qt::Window flag and the main window as its parent.
// It calls SetUpReportWindow first in its constructor, before it makes its controls: the frame
// has to be in place before anything asks for the window's accessible face, which Qt keeps.
#pragma once

#include <QRect>
#include <QSize>

class QBoxLayout;
class QPushButton;
class QString;
class QWidget;

// Makes Window a report window titled Title. Its kind is its class: it opens at DefaultSize
// until a window of that kind has had another size in this run.
void SetUpReportWindow(QWidget &Window, const QString &Title, QSize DefaultSize);

// Adds the Close button of Window at the end of its button row Buttons.
QPushButton *AddCloseButton(QWidget &Window, QBoxLayout &Buttons);

// Shows Window, or brings it to the front when it is open already.
void ShowReportWindow(QWidget &Window);

// Where a report window opens, frames included: Wanted is its size, Main the main window's
// frame, Available the screen's available area. It stands beside Main on the side with room,
// narrowed to the room when that still leaves a readable report; where neither side has room,
// against the screen's edge on the roomier side. It always lies within Available, its top at
// Main's top where it fits.
QRect ReportWindowPlace(const QRect &Main, const QRect &Available, QSize Wanted);
