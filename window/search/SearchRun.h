// TSearchRun: the search of the form's Search button, a flow of the form (FormFlow.h). It
// loads the two result pages of the keywords in the hidden page loader, reads and parses
// each page's body, lists the result links with their ranks, and hands each page to
// TLastSearch for its report.
#pragma once

#include "FormFlow.h"
#include "ResultPageReport.h"
#include "StringList.h"

#include <QString>

#include <optional>
#include <string>

class TLastSearch;

class TSearchRun : public TFormFlow
{
public:
    TSearchRun(TForm1 &Form, TLastSearch &LastSearch);

    // One run, from the empty list to idle again.
    void Run();

    // The page loader reported that its load failed.
    void NavigationFailed() { FNavigationFailed = true; }

private:
    enum class TRunEnd
    {
        Ended,
        WindowGone
    };

    TRunEnd StopWithError(const QPointer<TForm1> &Self, const QString &Message);
    TRunEnd SearchPages(const QPointer<TForm1> &Self);
    TRunEnd SearchPage(const QPointer<TForm1> &Self, int Run, int Page, const QString &Keywords,
                       TStringList &ResultList);
    TLoadedPage LoadedPage(int Page, const QString &URL, std::string Body) const;
    static TLoadedPage FailedPage(int Page, const QString &URL, std::string Reason);
    std::optional<QString> ReadBodyOuterHTML(const QPointer<TForm1> &Self);

    TLastSearch &FLastSearch;
    bool FNavigationFailed = false;
    unsigned FNavigations = 0; // navigations started, by every run
};
