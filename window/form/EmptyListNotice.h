// TEmptyListNotice: what the empty result list says after a search that listed nothing. It
// lies over the list's viewport, not in the list: a line per searched page, centred in grey,
// and below it the actions that apply, as link-like buttons that Tab reaches from the list.
// It hides itself as soon as the list gets a row.
//
// Clicks anywhere but on a button go through to the list, which reports them as before.
// Assistive technology meets it, while it is shown, as a pane named by its lines among the
// window's children (Accessibility.h), with its buttons inside.
#pragma once

#include "ResultPageReport.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// A push button drawn as a link, named Name, as the notices beside the list show their actions.
QPushButton *LinkButton(const QString &Text, const QString &Name, QWidget *Parent);

class TEmptyListNotice : public QWidget
{
    Q_OBJECT

public:
    explicit TEmptyListNotice(QTreeWidget *List);

    // "Page N: " and the report's text for each report; "Search report" always, "Reject all
    // and search again" when a page is a consent wall, "Show the page" when a page is a
    // consent wall or a CAPTCHA.
    void ShowReports(const std::vector<TPageReport> &Reports);
    // While an action runs, the buttons take no second press.
    void SetActionsEnabled(bool Enabled);

    QLabel *Lines = nullptr;
    QPushButton *Report = nullptr;
    QPushButton *RejectConsent = nullptr;
    QPushButton *ShowPage = nullptr;

signals:
    void ReportRequested();
    void RejectConsentRequested();
    void ShowPageRequested();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
