// The main window: the search, the result list and the meta-tag inspector.
//
// Every handler runs on the window's thread. The long ones (Search, a click in the list) wait
// by processing window events, so other handlers run nested inside them: Stop, a new search,
// another click. After each wait a handler first checks that the window still exists and is
// not closing, and ends at once when it is gone.
#pragma once

#include "HTTPClient.h"
#include "vxHTMLParser.h"

#include "ui_Unit1.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

class QMovie;

// Waits at least Milliseconds while processing window events; it sleeps between events.
void Delay(int Milliseconds);

class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The host of the web search; tests and the offline demo point it at a fixture server.
    QString SearchHost = QStringLiteral("www.google.com");

    bool StopRequested = false;
    bool NavigationDone = false;

    TvxHTMLParser vxHTMLParser1;
    THTTPClient IdHTTP1;

public slots:
    void FormCreate();
    void Button1Click();
    void Button3Click();
    void ListView1Click();
    void WebBrowser1NavigateComplete2();

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    enum class TWaitEnd
    {
        Done,
        TimedOut,
        WindowGone
    };
    enum class TRunEnd
    {
        Ended,
        WindowGone
    };
    struct TFetchJob;

    static TWaitEnd WaitFor(const QPointer<TForm1> &Self, const std::function<bool()> &Done,
                            int TimeoutMs);
    TRunEnd SearchPages(const QPointer<TForm1> &Self);
    TRunEnd SearchPage(const QPointer<TForm1> &Self, int Page, const QString &Keywords,
                       TStringList &ResultList);
    std::optional<QString> ReadBodyOuterHTML(const QPointer<TForm1> &Self);
    std::optional<std::string> Fetch(const QPointer<TForm1> &Self, const std::string &URL);
    void ShowMetaTags(const TStringList &Tags);
    void ShowFetchFailure();
    QString SelectedURL() const;
    void ShowBusy();
    void ShowIdle();

    QMovie *FBusyMovie = nullptr;
    bool FNavigationFailed = false;
    unsigned FNavigations = 0;
    bool FClosing = false;
    bool FCentred = false;
    std::list<std::shared_ptr<TFetchJob>> FFetchJobs;
};
