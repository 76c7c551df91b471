// TRankingStrip: what the result list says, once, when none of a run's rows is one of the
// engine's organic results although the engine listed some: a grey line "None of these links is
// one of Google's N results." with the action "Search report (Ctrl+R)" as a link-like button.
//
// It hides no row and changes none: it stands below the last row where the viewport has room,
// else it is a one-line strip at the bottom of the list, for which the list makes room with a
// viewport margin. Below the rows it lies in the viewport, so that clicks beside its button
// reach the list as before; Tab reaches its button after the list and the empty-list notice.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TListView;

class TRankingStrip : public QWidget
{
    Q_OBJECT

public:
    // TabAfter is the control after which Tab reaches the strip's button.
    TRankingStrip(TListView *List, QWidget *TabAfter);

    // Shows the strip for a run whose pages held Organic results of the engine.
    void ShowFor(int Organic);
    // Hides it and gives the list its room back.
    void Remove();

    QLabel *Text = nullptr;
    QPushButton *Report = nullptr;

signals:
    void ReportRequested();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Place();

    TListView *FList;
    QWidget *FTabAfter;
    bool FWanted = false;
    bool FPlacing = false;
};
