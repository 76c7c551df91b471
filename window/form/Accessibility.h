// The main window's face to assistive technology. Qt gives a plain widget the role of a client
// area and lists every child, also those that lie outside the window and are never seen: the
// hidden scratch copy and the page loader's widget. Here the window is a frame
// (QAccessible::Window, a frame on AT-SPI) whose children are only the controls that stand at
// least partly inside its client area, so that a screen reader neither announces nor enters
// the others. Its two panels are named groups of the controls they hold, and the frames drawn
// around controls (the bevels, the gauge's edge), which tell nothing, are not in the tree.
#pragma once

class QAbstractItemView;
class QWidget;
class TForm1;

// Installs the accessible interfaces of TForm1 windows, their panels, and the viewports of
// scroll areas, which are not reported focused beside their area; calling it again does
// nothing.
void InstallFormAccessible();

// Names the form's panels, leaves its bevels out of the tree, gives the keyword box and the
// result list the hints that the labels below the keyword box give, and keeps the list's
// current cell to the list's focus (ReportCurrentCellOnlyWithFocus).
void DescribeToAssistiveTechnology(TForm1 &Form);

// Takes Decoration, a frame drawn around controls, out of the tree of a window or a panel
// whose interfaces come from here.
void LeaveOutOfTree(QWidget &Decoration);

// Qt reports the current cell of an item view as focused whether the view has the focus or
// not, so that a screen reader meets two focused objects at once. The view given here has a
// current cell only while it has the focus: it is put aside when the focus leaves and back
// when the focus returns, without scrolling; the selection stays as it is. Calling it again
// for the same view does nothing.
void ReportCurrentCellOnlyWithFocus(QAbstractItemView &View);
