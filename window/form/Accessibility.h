// The main window's face to assistive technology. Qt gives a plain widget the role of a client
// area and lists every child, also those that lie outside the window and are never seen: the
// hidden scratch copy and the page loader's widget. Here the window is a frame
// (QAccessible::Window, a frame on AT-SPI) whose children are only the controls that stand at
// least partly inside its client area, so that a screen reader neither announces nor enters
// the others.
#pragma once

class QAbstractItemView;

// What the window says over its result list (the empty-list notice, the strip below the rows)
// is listed after the list while it is shown, each a pane named by its text.
//
// Installs the accessible interface of TForm1 windows; calling it again does nothing.
void InstallFormAccessible();

// Qt reports the current cell of an item view as focused whether the view has the focus or
// not, so that a screen reader meets two focused objects at once. The view given here has a
// current cell only while it has the focus: it is put aside when the focus leaves and back
// when the focus returns, without scrolling; the selection stays as it is. Calling it again
// for the same view does nothing.
void ReportCurrentCellOnlyWithFocus(QAbstractItemView &View);
