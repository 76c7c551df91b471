// What the window tests share: a window pointed at a fixture server, the answering of modal
// message boxes, and actions that run when the server has seen a number of requests.
#pragma once

#include "FixtureServer.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

// The view's message after a failed fetch.
inline const QString FetchFailure =
    QStringLiteral("Could not retrieve meta tags, either url is invalid, "
                   "your internet isn't working or there site contains none");

// FixtureSitePage's tags that hold "meta", lower-cased, one line each.
inline const QString SitePageTags =
    QStringLiteral("<meta name=\"keywords\" content=\"metal, music, fixture\">\n"
                   "<meta name=\"description\" content=\"a small site about metal music\">\n"
                   "<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\n"
                   "<meta name=\"author\"\n"
                   "  content=\"the fixture\">\n"
                   "<a href=\"metal.htm\">\n");

inline QString HostOf(const TFixtureServer &Server)
{
    return QStringLiteral("127.0.0.1:%1").arg(Server.Port());
}

// The number of requests the server has received for paths that start with Path.
inline int RequestCount(const TFixtureServer &Server, const std::string &Path)
{
    int Count = 0;
    for (const std::string &Request : Server.Requests())
        if (Request.starts_with("GET " + Path))
            ++Count;
    return Count;
}

inline int SearchRequestCount(const TFixtureServer &Server)
{
    return RequestCount(Server, "/search");
}

struct TMessageBoxSeen
{
    QString Title;
    QString Text;
    QMessageBox::Icon Icon;
};

// Presses OK in every message box that opens while it exists, and keeps what each one showed.
// A box in a test is never left open.
class TMessageBoxAnswerer : public QObject
{
public:
    TMessageBoxAnswerer()
    {
        connect(&FPoll, &QTimer::timeout, this, [this] {
            auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!Box || !Box->isVisible())
                return;
            Seen.append({Box->windowTitle(), Box->text(), Box->icon()});
            Box->button(QMessageBox::Ok)->click();
        });
        FPoll.start(20);
    }

    QList<TMessageBoxSeen> Seen;

private:
    QTimer FPoll;
};

// Runs Action once, as soon as the server has received Count requests for paths that start
// with Path; the check runs inside whatever wait the window is in.
class TOnRequest : public QObject
{
public:
    TOnRequest(const TFixtureServer &Server, std::string Path, int Count,
               std::function<void()> Action)
    {
        connect(&FPoll, &QTimer::timeout, this, [this, &Server, Path, Count, Action] {
            if (RequestCount(Server, Path) < Count)
                return;
            FPoll.stop();
            Action();
        });
        FPoll.start(10);
    }

private:
    QTimer FPoll;
};

// Runs Act on the next popup menu once it shows, inside the menu's own event loop; Act must
// close the menu.
inline void OnNextMenu(QObject *Context, std::function<void(QMenu &)> Act)
{
    auto *Poll = new QTimer(Context);
    QObject::connect(Poll, &QTimer::timeout, Context, [Poll, Act] {
        auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!Menu || !Menu->isVisible())
            return;
        Poll->deleteLater();
        Poll->stop();
        Act(*Menu);
    });
    Poll->start(10);
}

// The menu's entry that shows Text (without its mnemonic and shortcut), or null.
inline QAction *EntryOf(const QMenu &Menu, const QString &Text)
{
    for (QAction *Action : Menu.actions())
        if (Action->text().remove(u'&').section(u'\t', 0, 0) == Text)
            return Action;
    return nullptr;
}

// The texts of the menu's entries, a separator as "-".
inline QStringList EntriesOf(const QMenu &Menu)
{
    QStringList Texts;
    for (const QAction *Action : Menu.actions())
        Texts << (Action->isSeparator() ? QStringLiteral("-")
                                        : Action->text().remove(u'&').section(u'\t', 0, 0));
    return Texts;
}

// Chooses the entry with the mouse, as a user does; the menu closes.
inline void Choose(QMenu &Menu, const QString &Text)
{
    QAction *Entry = EntryOf(Menu, Text);
    QVERIFY2(Entry, qPrintable(Text));
    QTest::mouseClick(&Menu, Qt::LeftButton, {}, Menu.actionGeometry(Entry).center());
}

// The result list holds these URLs, as a search would have left it.
inline void ListRows(TForm1 &Form, const QStringList &URLs)
{
    for (qsizetype I = 0; I < URLs.size(); ++I)
        new QTreeWidgetItem(Form.ListView1, {QString::number(I + 1), URLs[I]});
}

inline QPoint RowCentre(TForm1 &Form, int Row)
{
    return Form.ListView1->visualItemRect(Form.ListView1->topLevelItem(Row)).center();
}

inline void ClickRow(TForm1 &Form, int Row, Qt::MouseButton Button = Qt::LeftButton)
{
    QTest::mouseClick(Form.ListView1->viewport(), Button, {}, RowCentre(Form, Row));
}

// A window whose searches go to a fresh fixture server, with every message box answered.
struct TWindowOnFixture
{
    explicit TWindowOnFixture(const QString &Keywords = {})
    {
        Form.SearchHost = HostOf(Server);
        Form.Edit2->setText(Keywords);
    }

    TFixtureServer Server;
    TForm1 Form;
    TMessageBoxAnswerer Boxes;
};

// The rows of the result list as "rank url" lines.
inline QStringList RowsOf(const QTreeWidget *List)
{
    QStringList Rows;
    for (int I = 0; I < List->topLevelItemCount(); ++I)
        Rows << List->topLevelItem(I)->text(0) + ' ' + List->topLevelItem(I)->text(1);
    return Rows;
}

// The rows that a page's kept links give, ranked from FirstRank.
inline QStringList RankedRows(const std::vector<std::string> &Links, int FirstRank)
{
    QStringList Rows;
    for (std::size_t I = 0; I < Links.size(); ++I)
        Rows << QString::number(FirstRank + int(I)) + ' ' + QString::fromStdString(Links[I]);
    return Rows;
}

inline void VerifyIdle(const TForm1 &Form)
{
    QVERIFY(Form.Button1->isEnabled());
    QVERIFY(!Form.Button3->isEnabled());
    QCOMPARE(Form.Label3->text(), QStringLiteral("Idle...."));
    QCOMPARE(Form.vxCoolGauge1->Progress(), 0);
    QVERIFY(Form.Image1->isHidden());
    QVERIFY(!Form.Image2->isHidden());
}

// Closing the window while a handler waits, in a child process of the test (the program's
// own end): the parent tells the child to close once the wait has begun, as the fixture server
// or the child's own record shows; the child says when it closes the window, on the machine's
// monotonic clock, and the parent sees when the process has ended.
inline long long MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// In the child: Start begins the wait at once, and the window closes when a line arrives on
// standard input.
inline int RunAndCloseDuringTheWait(TForm1 &Form, const std::function<void()> &Start)
{
    Form.show();
    QTimer::singleShot(0, &Form, Start);
    QSocketNotifier Parent(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&Parent, &QSocketNotifier::activated, &Form, [&Form, &Parent] {
        Parent.setEnabled(false);
        std::printf("close-at %lld\n", MonotonicMs());
        std::fflush(stdout);
        Form.close();
    });
    return QApplication::exec();
}

// In the parent: runs this test program with Arguments, tells it to close its window once
// WaitBegan holds, and checks that it ended normally, with status 0, within a second of closing
// its window.
inline void VerifyChildEndsPromptlyAfterClose(const QStringList &Arguments,
                                              const std::function<bool()> &WaitBegan)
{
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(), Arguments);
    QVERIFY(Child.waitForStarted());
    QVERIFY(QTest::qWaitFor(WaitBegan, 30000));
    Child.write("close\n");
    QVERIFY(Child.waitForReadyRead(30000));
    const QString Line = QString::fromUtf8(Child.readLine()).trimmed();
    QVERIFY2(Line.startsWith("close-at "), qPrintable(Line));
    QVERIFY(Child.waitForFinished(30000));
    const long long EndedAfterMs = MonotonicMs() - Line.mid(9).toLongLong();
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 0);
    QVERIFY2(EndedAfterMs < 1000, qPrintable(QString::number(EndedAfterMs)));
}

// The part of a test program that runs as the child of one of its cases: it gets the option's
// argument, and makes its own application from argc and argv.
using TChildMain = std::function<int(const QString &Argument, int argc, char **argv)>;

// The main of every window test: "PROGRAM OPTION ARGUMENT" runs the child of that option,
// anything else runs the test's cases.
template <typename TTest>
int WindowTestMain(int argc, char **argv,
                   std::initializer_list<std::pair<std::string_view, TChildMain>> Children = {})
{
    for (const auto &[Option, Child] : Children)
        if (argc == 3 && Option == argv[1])
            return Child(QString::fromLocal8Bit(argv[2]), argc, argv);
    QApplication Application(argc, argv);
    TTest Test;
    return QTest::qExec(&Test, argc, argv);
}

// In the child: a window listing URL alone, closed while Start's fetch of that row waits.
inline int FetchAndCloseDuringTheWait(const QString &URL, int argc, char **argv,
                                      const std::function<void(TForm1 &)> &Start)
{
    QApplication Application(argc, argv);
    TForm1 Form;
    ListRows(Form, {URL});
    return RunAndCloseDuringTheWait(Form, [&Form, &Start] { Start(Form); });
}

// In the parent: the child of Option fetches a page that stalls, and ends promptly when its
// window closes.
inline void VerifyStalledFetchEndsPromptlyAfterClose(const QString &Option)
{
    TFixtureServer Server;
    VerifyChildEndsPromptlyAfterClose({Option, QString::fromStdString(Server.BaseURL() + "/stall")},
                                      [&Server] { return RequestCount(Server, "/stall") > 0; });
    QCOMPARE(RequestCount(Server, "/stall"), 1);
}
