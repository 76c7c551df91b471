// The form's two long flows, the search run (TSearchRun) and the row inspection
// (TRowInspection), and the contract they keep.
//
// A flow runs on the window's thread and waits by processing the window's events (Waiting.h,
// WorkerPool.h), so the form's other handlers run nested inside its waits: Stop, a new search,
// a click in the list, the window's closing. Hence, in each flow:
// - After every wait (a pause, a wait for a condition or for work on a worker, a slice's
//   pause, an event pass) the flow first asks IsGone(Self) and, when the form was deleted or
//   is closing, returns at once touching neither the form nor itself: a flow is a part of the
//   form and goes with it. After a modal message it asks only whether the form still exists.
// - What one call of a flow keeps lives in its locals, so a flow can run nested inside its
//   own wait (a search started inside a stopped one) or the other's (a click during a search).
// - A search asks StopRequested at its steps and ends at the first that finds it set (Stop, a
//   failure of its own), keeping the rows listed so far.
// - A click that arrives while a click's listing is being made runs once that one has ended.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class TForm1;

// The status text with which both flows end.
inline const QString IdleText = QStringLiteral("Idle....");

class TFormFlow
{
public:
    // The form was deleted or is closing.
    static bool IsGone(const QPointer<TForm1> &Self);

protected:
    explicit TFormFlow(TForm1 &Form) : FForm(Form) {}

    // IsGone(Self) as a wait asks it; Self must outlive the wait.
    static std::function<bool()> GoneTest(const QPointer<TForm1> &Self);

    TForm1 &FForm;
};
