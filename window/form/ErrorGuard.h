// The one place where an error that a handler did not catch itself is shown: every event
// handler of the window runs inside Guarded, so no exception ever crosses the Qt event loop.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

inline const QString ApplicationTitle = QStringLiteral("Sorvane");

// The error text as the standard message shows it: a full stop is added unless the text is
// empty or already ends in a full stop or a character that sorts before it.
QString WithFullStop(const QString &Text);

// Shows the standard message of an unhandled error: stop icon, the application title, OK.
void ShowUnhandledError(const QString &Text);

// The modal error message of the window's own failures: critical icon, "Error", one OK
// button that Enter and Esc press.
void ShowErrorMessage(const QString &Text);

// Runs Body; an exception that escapes it ends Body and is shown by ShowUnhandledError.
void Guarded(const std::function<void()> &Body);
