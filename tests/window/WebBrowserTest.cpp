// The page loader in its helper process, run for real against the fixture server: what the
// window makes of a helper that is killed, hangs, garbles its messages or must not start, and
// that no helper outlives its window.
#include "WindowTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

using namespace std::string_literals;

// The exact text of the one message box a failed search shows. Every failing case below compares
// the box against it word for word.
const QString ConnectFailure =
    QStringLiteral("Unable to connect to google, check your internet connection and try again");

// The fields of /proc/PID/stat after the command's closing parenthesis: state, then parent.
std::optional<std::pair<char, pid_t>> StateAndParent(pid_t Process)
{
    // A process that has already been reaped has no stat file. The open then fails and the caller
    // gets nullopt rather than an error.
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Process));
    if (!Stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray Line = Stat.readAll();
    // The command name may itself hold spaces or ')', so splitting starts after the last ')',
    // skipping it and the following space (+2). For example, "42 (a) b) S 7 ..." gives Fields "S",
    // "7", ...
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    // A line with fewer than two fields is treated the same as a missing process.
    if (Fields.size() < 2)
        return std::nullopt;
    // Fields[0] is the one-letter state and Fields[1] the parent's id. toInt gives 0 for anything
    // that is not a number.
    return std::pair(Fields[0].at(0), pid_t(Fields[1].toInt()));
}

// Every process below Root: the helper and the browser's own processes.
QList<pid_t> Descendants(pid_t Root)
{
    // Keyed by parent, so that equal_range below yields every child of one process.
    std::multimap<pid_t, pid_t> Children;
    // Only numeric names in /proc are processes. Names such as "self" fail toInt and are skipped.
    for (const QString &Name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const pid_t Process = pid_t(Name.toInt(&Number));
        // A process that ends between the listing and the read yields no stat and is left out.
        if (Number)
            if (const auto Stat = StateAndParent(Process))
                Children.emplace(Stat->second, Process);
    }
    QList<pid_t> Found;
    // A breadth-first walk: each child found is queued so that its own children are found too, for
    // example helper, then zygote, then renderer. Root itself is never in Found, and processes
    // created after the scan are missed.
    QList<pid_t> Next{Root};
    while (!Next.isEmpty()) {
        // takeFirst pops the head of the queue. A process with no children gives an empty range.
        const auto [First, Last] = Children.equal_range(Next.takeFirst());
        for (auto Child = First; Child != Last; ++Child) {
            Found << Child->second;
            Next << Child->second;
        }
    }
    return Found;
}

// Ended: no such process, or only its exit status is left.
bool Ended(pid_t Process)
{
    const auto Stat = StateAndParent(Process);
    // 'Z' (a zombie not yet reaped) and 'X' (dead) both count as ended, as does a process whose
    // stat cannot be read.
    return !Stat || Stat->first == 'Z' || Stat->first == 'X';
}

bool AllEnded(const QList<pid_t> &Processes)
{
    // An empty list counts as all ended, so callers check for emptiness on their own first.
    return std::all_of(Processes.begin(), Processes.end(), Ended);
}

// The two ends of a pipe between this process and the helper, as paths in /proc: the one that
// the helper writes its answers to, or the one that it reads the window's messages from.
struct TPipeEnds
{
    // The path under /proc/<helper>/fd of the helper's descriptor on the pipe.
    QString Helpers;
    // The path under this process's own fd folder; its last part is the descriptor number in this
    // process.
    QString Ours;
};

// Matches the "pipe:" link targets of both processes' descriptors to find the pipe they share.
// ItsOutput true picks the pipe the helper writes and this process reads; false picks the pipe the
// window writes and the helper reads.
std::optional<TPipeEnds> HelperPipe(pid_t Helper, bool ItsOutput)
{
    struct TEnd
    {
        QString Path;
        bool Writes;
    };
    const auto PipesOf = [](pid_t Process) {
        std::map<QString, TEnd> Pipes;
        const QString Folder = QStringLiteral("/proc/%1/").arg(Process);
        // QDir::System makes entryList include these links, whose "pipe:[...]" targets are not
        // real files.
        for (const QString &Descriptor : QDir(Folder + "fd").entryList(QDir::System)) {
            const QString Path = Folder + "fd/" + Descriptor;
            // readlink does not terminate its result, so the buffer is zero-filled and its last
            // byte is never written.
            char Target[64] = {};
            // Only pipes are kept. Sockets, files and failed reads are skipped.
            if (readlink(QFile::encodeName(Path).constData(), Target, sizeof Target - 1) <= 0 ||
                std::strncmp(Target, "pipe:", 5) != 0)
                continue;
            QFile Info(Folder + "fdinfo/" + Descriptor);
            if (!Info.open(QIODevice::ReadOnly))
                continue;
            const QByteArray Text = Info.readAll();
            // fdinfo holds a line such as "flags: 02000001"; the +6 skips the label.
            const qsizetype Flags = Text.indexOf("flags:") + 6;
            // Base 8 because fdinfo prints the flags in octal. For example, 02000001 masked with
            // O_ACCMODE gives O_WRONLY, so Writes is true.
            const int Mode =
                Text.mid(Flags, Text.indexOf('\n', Flags) - Flags).trimmed().toInt(nullptr, 8);
            // Keyed by the link target, so the same pipe gets the same key in both processes.
            // Within one process, a later descriptor on the same pipe replaces an earlier one.
            Pipes[QString::fromLatin1(Target)] = {Path, (Mode & O_ACCMODE) == O_WRONLY};
        }
        return Pipes;
    };
    // One end in each process: a pipe that both merely inherited is not the window's.
    const std::map<QString, TEnd> Ours = PipesOf(getpid());
    // For ItsOutput true, the helper's end must write and ours must read; for false, the reverse.
    // Pipes held in the same direction by both processes are skipped.
    for (const auto &[Pipe, End] : PipesOf(Helper)) {
        const auto Our = Ours.find(Pipe);
        if (Our != Ours.end() && End.Writes == ItsOutput && Our->second.Writes != ItsOutput)
            return TPipeEnds{End.Path, Our->second.Path};
    }
    // nullopt when the helper has gone or no pipe matches.
    return std::nullopt;
}

// A new writing end of the helper's pipe, or -1.
int OpenHelperPipe(pid_t Helper, bool ItsOutput)
{
    const std::optional<TPipeEnds> Ends = HelperPipe(Helper, ItsOutput);
    // Opening /proc/<pid>/fd/N of a pipe end gives a fresh descriptor on that same pipe. Bytes
    // written to it enter the stream as if the proper writer had sent them. The caller owns the
    // descriptor and closes it.
    return Ends ? open(QFile::encodeName(Ends->Helpers).constData(), O_WRONLY) : -1;
}

// Blocks this thread, processing no events, until the helper's answers wait unread in the
// window's end of its pipe; false when none came within 30 s.
bool AnswerWaitsUnread(pid_t Helper)
{
    const std::optional<TPipeEnds> Ends = HelperPipe(Helper, true);
    if (!Ends)
        return false;
    // The descriptor number is the last part of the path, for example ".../fd/17" gives 17. It is
    // valid here because Ours comes from this process's own fd folder.
    const int Ours = Ends->Ours.section(u'/', -1).toInt();
    // 30000 tries with a 1 ms sleep each make the 30 s limit; overhead makes the real span
    // somewhat longer.
    for (int Tries = 0; Tries < 30000; ++Tries) {
        int Unread = 0;
        // FIONREAD reports the bytes queued without consuming them, so the window still reads them
        // later.
        if (ioctl(Ours, FIONREAD, &Unread) == 0 && Unread > 0)
            return true;
        usleep(1000);
    }
    return false;
}

// Unsets a variable of the environment for its lifetime.
class TUnsetEnvironment
{
public:
    // Records whether the variable was set, and its value, before removing it. This lets the
    // destructor tell an unset variable from one set to empty.
    explicit TUnsetEnvironment(const char *Name)
        : FName(Name), FWasSet(qEnvironmentVariableIsSet(Name)), FValue(qgetenv(Name))
    {
        qunsetenv(Name);
    }
    ~TUnsetEnvironment()
    {
        // A variable that was unset before stays unset; only a variable that was set gets its old
        // value back.
        if (FWasSet)
            qputenv(FName, FValue);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char *FName;
    bool FWasSet;
    QByteArray FValue;
};

bool WaitForHelper(TWebBrowser &Browser)
{
    // qWaitFor processes events while it polls, so the helper's start messages get handled.
    // Returns false after 30 s.
    return QTest::qWaitFor([&Browser] { return Browser.HelperReady(); }, 30000);
}

} // namespace

class WebBrowserTest : public QObject
{
    Q_OBJECT

private slots:
    void HelperKilledDuringALoadFailsTheSearchAndTheNextOneWorks();
    void HelperKilledWhileIdleIsStartedAgainForTheNextSearch();
    void GarbledStreamEndsTheHelperAndFailsTheLoad_data();
    void GarbledStreamEndsTheHelperAndFailsTheLoad();
    void HelperThatDoesNotAnswerIsEnded();
    void HungHelperStoppedThenANewSearchListsItsRows();
    void StaleLoadEndDoesNotEndANestedSearchsWait();
    void HelperOfAnotherVersionFailsTheLoadNamingBoth();
    void RendererKilledDuringARenderFailsItWithItsReason();
    void LoadsReportWhereTheyEndedAndWhy_data();
    void LoadsReportWhereTheyEndedAndWhy();
    void ConsentIsRefusedWhereThePageAsksForIt_data();
    void ConsentIsRefusedWhereThePageAsksForIt();
    void AsRootWithTheSandboxTheBrowserDoesNotStartAndTheWindowStays();
    void AsRootWithTheSandboxARenderFailsWithTheReason();
    void ClosingTheWindowDuringALoadLeavesNoHelper();
    void KilledWindowLeavesNoHelper();
};

// A search whose page 1 the fixture answers after 3 s; Disturb runs once the request is there.
static void SearchSlowly(TWindowOnFixture &Window, const std::function<void()> &Disturb)
{
    Window.Form.Edit2->setText(QStringLiteral("slow"));
    // The guard must exist before the click, because the click runs the whole search inside its
    // handler. Disturb fires from within that wait, and the guard lives until this function
    // returns.
    TOnRequest AtPage1(Window.Server, "/search", 1, Disturb);
    QTest::mouseClick(Window.Form.Button1, Qt::LeftButton);
}

static void VerifyNextSearchLists(TWindowOnFixture &Window)
{
    auto &[Server, Form, Boxes] = Window;
    // Clears boxes left by earlier searches, so the isEmpty check sees only this search.
    Boxes.Seen.clear();
    Form.Edit2->setText(QStringLiteral("again"));
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
    // A successful search shows no message box.
    QVERIFY(Boxes.Seen.isEmpty());
    // Page 1's kept links are ranked from 1 and page 2's from 11, so a full search reads two
    // pages.
    QCOMPARE(RowsOf(Form.ListView1),
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    VerifyIdle(Form);
}

static void VerifyFailedWithTheConnectMessage(const TWindowOnFixture &Window, const QString &Reason)
{
    // Exactly one box: the failure is reported once, not once per page or per retry.
    QCOMPARE(Window.Boxes.Seen.size(), 1);
    QCOMPARE(Window.Boxes.Seen[0].Text, ConnectFailure);
    const TLoadEnd &Load = Window.Form.WebBrowser1->LastLoad();
    QVERIFY(Load.Failed);
    // The reason is checked as a substring, and its text is printed when the check fails.
    QVERIFY2(QString::fromStdString(Load.FailureReason).contains(Reason),
             Load.FailureReason.c_str());
    // The final URL holds the slow query, which ties the failure to that search and not to some
    // other page.
    QVERIFY(QString::fromStdString(Load.FinalURL).contains(QStringLiteral("q=slow")));
    // A failed search lists no rows.
    QCOMPARE(Window.Form.ListView1->topLevelItemCount(), 0);
    VerifyIdle(Window.Form);
}

void WebBrowserTest::HelperKilledDuringALoadFailsTheSearchAndTheNextOneWorks()
{
    TWindowOnFixture Window;
    TWebBrowser &Browser = *Window.Form.WebBrowser1;
    // Set inside the callback; it stays 0 if the request never came, which the check after the
    // search catches.
    pid_t Killed = 0;
    SearchSlowly(Window, [&] {
        Killed = pid_t(Browser.HelperProcessId());
        // SIGKILL cannot be caught, so the helper dies mid-load without sending anything.
        kill(Killed, SIGKILL);
    });

    QVERIFY(Killed > 0);
    VerifyFailedWithTheConnectMessage(Window, QStringLiteral("crashed or was killed"));
    VerifyNextSearchLists(Window);
    // The next search ran on a newly started helper.
    QVERIFY(Browser.HelperProcessId() != Killed);
}

void WebBrowserTest::HelperKilledWhileIdleIsStartedAgainForTheNextSearch()
{
    TWindowOnFixture Window;
    TWebBrowser &Browser = *Window.Form.WebBrowser1;
    Window.Form.show();
    QVERIFY(WaitForHelper(Browser)); // started by the window's first showing
    kill(pid_t(Browser.HelperProcessId()), SIGKILL);
    // The browser notices the death without any search and clears its process id to 0 within 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(Browser.HelperProcessId(), 0, 5000);

    VerifyNextSearchLists(Window);
}

void WebBrowserTest::GarbledStreamEndsTheHelperAndFailsTheLoad_data()
{
    QTest::addColumn<bool>("FromTheHelper");
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Reason");
    const QByteArray OtherVersion("\0\0\0\x02\x07\x00", 6);
    const QByteArray Oversized("\x04\0\0\x01", 4); // one byte over 64 MiB
    // Bytes written into the helper's output are read by the window, which calls the stream
    // malformed. Bytes written into its input are read by the helper, which ends with status 2.
    QTest::newRow("malformed, from the helper") << true << OtherVersion << "malformed";
    QTest::newRow("oversized, from the helper") << true << Oversized << "malformed";
    QTest::newRow("malformed, to the helper") << false << OtherVersion << "ended with status 2";
    QTest::newRow("oversized, to the helper") << false << Oversized << "ended with status 2";
}

void WebBrowserTest::GarbledStreamEndsTheHelperAndFailsTheLoad()
{
    QFETCH(bool, FromTheHelper);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Reason);
    TWindowOnFixture Window;
    bool Written = false;
    SearchSlowly(Window, [&] {
        // The pipe is opened while the load waits, so the bytes land in the middle of a live
        // exchange.
        const int Pipe =
            OpenHelperPipe(pid_t(Window.Form.WebBrowser1->HelperProcessId()), FromTheHelper);
        Written =
            Pipe >= 0 && write(Pipe, Bytes.constData(), std::size_t(Bytes.size())) == Bytes.size();
        close(Pipe);
    });

    QVERIFY(Written);
    VerifyFailedWithTheConnectMessage(Window, Reason);
    VerifyNextSearchLists(Window);
}

void WebBrowserTest::HelperThatDoesNotAnswerIsEnded()
{
    TWindowOnFixture Window;
    TWebBrowser &Browser = *Window.Form.WebBrowser1;
    Window.Form.show();
    QVERIFY(WaitForHelper(Browser));
    // Set only after the helper is ready, so the helper's own start is not held to 1 s.
    Browser.AnswerTimeoutMs = 1000;
    pid_t Stopped = 0;
    SearchSlowly(Window, [&] {
        Stopped = pid_t(Browser.HelperProcessId());
        // SIGSTOP freezes the helper with its pipes still open, so only the answer limit can end
        // the wait.
        kill(Stopped, SIGSTOP);
    });

    VerifyFailedWithTheConnectMessage(Window, QStringLiteral("did not answer within 1 s"));
    // The window ended the frozen helper rather than leaving it stopped.
    QVERIFY(Ended(Stopped));
    Browser.AnswerTimeoutMs = 30000; // a new helper's start counts too
    VerifyNextSearchLists(Window);
}

// Stop in a search whose helper hangs, then a new search nested in the stopped one's wait.
void WebBrowserTest::HungHelperStoppedThenANewSearchListsItsRows()
{
    TWindowOnFixture Window;
    auto &[Server, Form, Boxes] = Window;
    pid_t Stopped = 0;
    QStringList RowsOfNewSearch;
    QList<TMessageBoxSeen> BoxesOfNewSearch;
    SearchSlowly(Window, [&] {
        Stopped = pid_t(Form.WebBrowser1->HelperProcessId());
        kill(Stopped, SIGSTOP);
        // Button3 stops the first search. The new search that follows runs nested inside the first
        // search's wait.
        QTest::mouseClick(Form.Button3, Qt::LeftButton);
        Form.Edit2->setText(QStringLiteral("again"));
        QTest::mouseClick(Form.Button1, Qt::LeftButton); // runs to its end in here
        // Rows and boxes are captured here, right after the nested search ends and before the
        // outer search unwinds and could change them.
        RowsOfNewSearch = RowsOf(Form.ListView1);
        BoxesOfNewSearch = Boxes.Seen;
    });

    QVERIFY(Stopped > 0);
    QVERIFY(BoxesOfNewSearch.isEmpty());
    QCOMPARE(RowsOfNewSearch,
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    // The frozen helper is gone by the time the outer search returns.
    QVERIFY(Ended(Stopped));
    // Unwinding the stopped outer search adds no failure box.
    QVERIFY(Boxes.Seen.isEmpty());
    VerifyIdle(Form);
}

// The first search's load end waits unread while a new search navigates: it must not end the
// new search's wait, which would then read the first search's page (one without results).
void WebBrowserTest::StaleLoadEndDoesNotEndANestedSearchsWait()
{
    // "nolinks" gives a first page without results. If its stale load end were taken for the new
    // search, the new rows would come out empty.
    TWindowOnFixture Window(QStringLiteral("nolinks"));
    auto &[Server, Form, Boxes] = Window;
    bool Unread = false;
    QStringList RowsOfNewSearch;
    QList<TMessageBoxSeen> BoxesOfNewSearch;
    TOnRequest AtPage1(Server, "/search", 1, [&] {
        // Blocks, handling no events, until the first search's load-end answer sits in the pipe.
        // It is therefore still unread when the new search starts.
        Unread = AnswerWaitsUnread(pid_t(Form.WebBrowser1->HelperProcessId()));
        QTest::mouseClick(Form.Button3, Qt::LeftButton);
        Form.Edit2->setText(QStringLiteral("slow"));
        // Starts the "slow" search nested in the first search's wait; it runs to its end inside
        // this call.
        QTest::mouseClick(Form.Button1, Qt::LeftButton);
        RowsOfNewSearch = RowsOf(Form.ListView1);
        BoxesOfNewSearch = Boxes.Seen;
    });

    // Starts the outer "nolinks" search; the whole scenario runs within this click.
    QTest::mouseClick(Form.Button1, Qt::LeftButton);

    QVERIFY(Unread);
    QVERIFY(BoxesOfNewSearch.isEmpty());
    QCOMPARE(RowsOfNewSearch,
             RankedRows(Server.KeptLinks(1), 1) + RankedRows(Server.KeptLinks(2), 11));
    VerifyIdle(Form);
}

// A stand-in helper whose Hello is of version 3, then silent until its input ends.
void WebBrowserTest::HelperOfAnotherVersionFailsTheLoadNamingBoth()
{
    QTemporaryDir Folder;
    QFile Script(Folder.filePath(QStringLiteral("other-version")));
    QVERIFY(Script.open(QIODevice::WriteOnly));
    Script.write("#!/bin/sh\nprintf '\\000\\000\\000\\002\\003\\000'\nexec cat >/dev/null\n");
    Script.close();
    // Read and execute for the owner only; nothing writes the script after this.
    QVERIFY(Script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    TWindowOnFixture Window(QStringLiteral("anything"));
    // Set before any search, so the first helper start runs the script.
    Window.Form.WebBrowser1->HelperProgram = Script.fileName();

    QTest::mouseClick(Window.Form.Button1, Qt::LeftButton);

    QCOMPARE(Window.Boxes.Seen.size(), 1);
    QCOMPARE(Window.Boxes.Seen[0].Text, ConnectFailure);
    const TLoadEnd &Load = Window.Form.WebBrowser1->LastLoad();
    QVERIFY(Load.Failed);
    QCOMPARE(QString::fromStdString(Load.FailureReason),
             QStringLiteral("The page loader speaks protocol version 3 and the window version 2; "
                            "both must come from the same installation"));
    // No search request reached the fixture, because the mismatch stops the load before any
    // navigation.
    QCOMPARE(SearchRequestCount(Window.Server), 0);
    VerifyIdle(Window.Form);
}

// Every renderer of the helper's browser is killed while a render waits for its page to go
// quiet: the helper stays, and says why the render failed.
void WebBrowserTest::RendererKilledDuringARenderFailsItWithItsReason()
{
    TFixtureServer Server;
    TWebBrowser Browser;
    int Killed = 0;
    // Runs when the page's script first requests tick.txt, which happens while the render waits
    // for the page to go quiet.
    TOnRequest AtPage(Server, "/scripted/tick.txt", 1, [&] {
        // The browser's zygotes are the helper's children; its renderers are theirs.
        const pid_t Helper = pid_t(Browser.HelperProcessId());
        // Processes whose parent is the helper itself are skipped; only deeper ones are killed.
        for (const pid_t Process : Descendants(Helper))
            if (const auto Stat = StateAndParent(Process); Stat && Stat->second != Helper)
                Killed += kill(Process, SIGKILL) == 0;
    });
    std::optional<TRendered> Answer;
    Browser.Render(QString::fromStdString(Server.BaseURL() + "/scripted/never-quiet.html"), false,
                   [&Answer](const TRendered &Rendered) { Answer = Rendered; });

    QTRY_VERIFY_WITH_TIMEOUT(Answer.has_value(), 30000);
    QVERIFY(Killed > 0);
    QCOMPARE(Answer->Failure, TRenderFailure::RendererCrashed);
    QVERIFY2(Answer->FailureReason.starts_with("The page's renderer crashed or was killed"),
             Answer->FailureReason.c_str());
    // The helper is still running after its renderers died.
    QVERIFY(Browser.HelperProcessId() > 0);
}

void WebBrowserTest::LoadsReportWhereTheyEndedAndWhy_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("Failed");
    QTest::addColumn<QString>("FinalPath");
    QTest::addColumn<int>("Status");
    QTest::addColumn<QString>("Title");
    // The redirect ends on meta.html, and a 404 still counts as a completed load. Only the
    // closed-port row fails, with status 0.
    QTest::newRow("redirected") << "/redirect" << false << "/site/meta.html" << 200
                                << "Fixture Site";
    QTest::newRow("error status") << "/status/404" << false << "/status/404" << 404
                                  << "Fixture answer";
    QTest::newRow("refused") << "closed port" << true << "/" << 0 << "";
}

void WebBrowserTest::LoadsReportWhereTheyEndedAndWhy()
{
    QFETCH(QString, Path);
    QFETCH(bool, Failed);
    QFETCH(QString, FinalPath);
    QFETCH(int, Status);
    QFETCH(QString, Title);
    TFixtureServer Server;
    TWebBrowser Browser;
    QSignalSpy Completed(&Browser, &TWebBrowser::NavigateComplete2);
    QSignalSpy Errors(&Browser, &TWebBrowser::NavigateError);
    // Rows whose path starts with '/' go to the fixture. The "closed port" row goes to a port
    // where nothing listens, at path "/".
    const QString Base = Path.startsWith('/')
                             ? QString::fromStdString(Server.BaseURL())
                             : QStringLiteral("http://127.0.0.1:%1").arg(FixtureClosedPort());
    Browser.Navigate(Base + (Path.startsWith('/') ? Path : QStringLiteral("/")));

    // One of the two signals fires per load; waiting for their sum to reach 1 covers both
    // outcomes.
    QTRY_COMPARE_WITH_TIMEOUT(Completed.size() + Errors.size(), 1, 30000);
    const TLoadEnd &Load = Browser.LastLoad();
    QCOMPARE(Errors.size(), Failed ? 1 : 0);
    QCOMPARE(Load.Failed, Failed);
    // FinalURL is where the load ended after redirects, for example Base + "/site/meta.html" for
    // the redirect row.
    QCOMPARE(QString::fromStdString(Load.FinalURL), Base + FinalPath);
    QCOMPARE(Load.HTTPStatus, Status);
    // The title is compared only for loads that did not fail.
    if (!Failed)
        QCOMPARE(QString::fromStdString(Load.Title), Title);
    // A reason is given exactly when the load failed.
    QCOMPARE(Load.FailureReason.empty(), !Failed);
    if (Failed)
        QCOMPARE(Errors[0][0].toString(), Base + FinalPath);
}

void WebBrowserTest::ConsentIsRefusedWhereThePageAsksForIt_data()
{
    QTest::addColumn<QByteArray>("Page");
    QTest::addColumn<bool>("Found");
    QTest::addColumn<QByteArray>("Request");
    // The consent host's page: a form that accepts and one that rejects, both posting to /save.
    const auto Form = [](const char *Query, const char *Eom, const char *Caption) {
        return "<form action=\"/save?"s + Query +
               "\" method=\"POST\"><input type=\"hidden\" "
               "name=\"set_eom\" value=\"" +
               Eom + "\"><button>" + Caption + "</button></form>";
    };
    // The trailing space in the expected request ends the path, so only "/save?reject" itself
    // matches.
    QTest::newRow("consent page") << QByteArray::fromStdString(
                                         "<html><body><p>Before you continue</p>" +
                                         Form("accept", "false", "Accept all") +
                                         Form("reject", "true", "Reject all") + "</body></html>")
                                  << true << QByteArray("POST /save?reject ");
    // Here the choice is two buttons that navigate by script; the reject button leads to GET
    // /rejected.
    QTest::newRow("inline dialog")
        << QByteArray("<html><body><div><button id=\"L2AGLb\" "
                      "onclick=\"location.href='/accepted'\">Accept all</button><button "
                      "id=\"W0wltc\" onclick=\"location.href='/rejected'\">Reject "
                      "all</button></div></body></html>")
        << true << QByteArray("GET /rejected ");
    // A form with only an accept button offers no choice to refuse, so nothing may be pressed.
    QTest::newRow("no consent asked")
        << QByteArray("<html><body><form action=\"/save\" method=\"POST\"><input "
                      "type=\"hidden\" name=\"set_eom\" value=\"false\"><button>Accept "
                      "all</button></form></body></html>")
        << false << QByteArray();
}

void WebBrowserTest::ConsentIsRefusedWhereThePageAsksForIt()
{
    QFETCH(QByteArray, Page);
    QFETCH(bool, Found);
    QFETCH(QByteArray, Request);
    TFixtureServer Server;
    // Serves the row's page at /consent for the navigation below.
    Server.SetRoute("/consent", FixtureAnswer(200, Page.toStdString()));
    TWebBrowser Browser;
    QSignalSpy Completed(&Browser, &TWebBrowser::NavigateComplete2);
    Browser.Navigate(QString::fromStdString(Server.BaseURL() + "/consent"));
    // The page must have loaded before RejectConsent looks at it.
    QVERIFY(Completed.wait(30000));

    std::optional<bool> Answer;
    Browser.RejectConsent([&Answer](bool PageAsked) { Answer = PageAsked; });

    QTRY_VERIFY_WITH_TIMEOUT(Answer.has_value(), 30000);
    QCOMPARE(*Answer, Found);
    // True when any request line received so far starts with Start.
    const auto Seen = [&Server](const QByteArray &Start) {
        const std::vector<std::string> Requests = Server.Requests();
        return std::any_of(Requests.begin(), Requests.end(), [&Start](const std::string &R) {
            return QByteArray::fromStdString(R).startsWith(Start);
        });
    };
    if (Found)
        QTRY_VERIFY_WITH_TIMEOUT(Seen(Request), 30000);
    // Consent is never given, and nothing is pressed on a page that does not ask.
    QVERIFY(!Seen("POST /save?accept") && !Seen("GET /accepted"));
    if (!Found)
        QVERIFY(!Seen("POST"));
}

void WebBrowserTest::AsRootWithTheSandboxTheBrowserDoesNotStartAndTheWindowStays()
{
    if (geteuid() != 0)
        QSKIP("only root has a sandbox that the browser cannot run with");
    // The helper takes the environment of its start, at the search's first navigation.
    TWindowOnFixture Window(QStringLiteral("slow"));
    {
        // Both variables are removed, since in Qt WebEngine either can switch the sandbox off and
        // let the browser start.
        TUnsetEnvironment NoSwitch("QTWEBENGINE_DISABLE_SANDBOX");
        TUnsetEnvironment NoFlags("QTWEBENGINE_CHROMIUM_FLAGS");
        QTest::mouseClick(Window.Form.Button1, Qt::LeftButton);
    }

    VerifyFailedWithTheConnectMessage(
        Window, QStringLiteral("the browser cannot run as root with its sandbox; start Sorvane "
                               "as a normal user"));
    // The browser never got as far as sending a request.
    QCOMPARE(SearchRequestCount(Window.Server), 0);
    QVERIFY(Window.Form.WebBrowser1->HelperProcessId() > 0); // it stays, and says so again
}

void WebBrowserTest::AsRootWithTheSandboxARenderFailsWithTheReason()
{
    if (geteuid() != 0)
        QSKIP("only root has a sandbox that the browser cannot run with");
    TWebBrowser Browser;
    std::optional<TRendered> Answer;
    {
        TUnsetEnvironment NoSwitch("QTWEBENGINE_DISABLE_SANDBOX");
        TUnsetEnvironment NoFlags("QTWEBENGINE_CHROMIUM_FLAGS");
        // The address is never reached; the render fails because the helper's browser cannot
        // start.
        Browser.Render(QStringLiteral("http://127.0.0.1:1/"), false,
                       [&Answer](const TRendered &Rendered) { Answer = Rendered; });
    }

    QTRY_VERIFY_WITH_TIMEOUT(Answer.has_value(), 30000);
    // Reported as the helper not running, not as a load failure.
    QCOMPARE(Answer->Failure, TRenderFailure::HelperNotRunning);
    QCOMPARE(QString::fromStdString(Answer->FailureReason),
             QStringLiteral("the browser cannot run as root with its sandbox; start Sorvane "
                            "as a normal user"));
}

// In a child process of the test: the processes below it, written to the file Record.
static void WriteHelpers(const QString &Record)
{
    QFile File(Record);
    // The child has no other way to report a failure. The parent sees an empty record and its wait
    // runs out.
    if (!File.open(QIODevice::WriteOnly))
        std::abort();
    // Called while the load waits, so the helper and its browser's processes are alive and get
    // listed.
    for (const pid_t Process : Descendants(getpid()))
        File.write(QByteArray::number(Process) + '\n');
}

static QList<pid_t> ReadHelpers(const QString &Record)
{
    QFile File(Record);
    QList<pid_t> Processes;
    // A missing or unreadable file gives an empty list, which callers treat as not yet written.
    if (File.open(QIODevice::ReadOnly))
        for (const QByteArray &Line : File.readAll().split('\n'))
            if (!Line.isEmpty())
                Processes << pid_t(Line.toInt());
    return Processes;
}

// The child of the two tests below: a window searching, whose processes are recorded once its
// page load waits.
static int SearchInChild(const QString &Record, bool CloseDuringTheWait, int argc, char **argv)
{
    // Each child builds its own application, fixture and window, independent of the parent test's.
    QApplication Application(argc, argv);
    TFixtureServer Server;
    TForm1 Form;
    // Points this window's searches at this child's own fixture.
    Form.SearchHost = HostOf(Server);
    Form.Edit2->setText(QStringLiteral("slow"));
    TOnRequest AtPage1(Server, "/search", 1, [&Record] { WriteHelpers(Record); });
    // The close variant leaves running and closing to RunAndCloseDuringTheWait. The other variant
    // runs the event loop until the process is killed.
    if (CloseDuringTheWait)
        return RunAndCloseDuringTheWait(Form, [&Form] { Form.Button1->click(); });
    Form.show();
    // Clicked once exec's loop is running, so the search's wait nests inside that loop.
    QTimer::singleShot(0, &Form, [&Form] { Form.Button1->click(); });
    return QApplication::exec();
}

void WebBrowserTest::ClosingTheWindowDuringALoadLeavesNoHelper()
{
    QTemporaryFile Record;
    QVERIFY(Record.open());
    // The child is started in its close mode with the record's path. The lambda tells when the
    // child has recorded its processes.
    VerifyChildEndsPromptlyAfterClose({"--close-during-load", Record.fileName()}, [&Record] {
        return !ReadHelpers(Record.fileName()).isEmpty();
    });
    const QList<pid_t> Helpers = ReadHelpers(Record.fileName());
    QVERIFY(!Helpers.isEmpty());
    // The helper has ended with the window; the browser's own processes follow it.
    QVERIFY(Ended(Helpers[0]));
    QTRY_VERIFY_WITH_TIMEOUT(AllEnded(Helpers), 1000);
}

void WebBrowserTest::KilledWindowLeavesNoHelper()
{
    QTemporaryFile Record;
    QVERIFY(Record.open());
    QProcess Child;
    Child.start(QCoreApplication::applicationFilePath(),
                {"--search-until-killed", Record.fileName()});
    QVERIFY(Child.waitForStarted());
    // The child writes the record only while its search waits, so a non-empty file means the
    // helper is running.
    QTRY_VERIFY_WITH_TIMEOUT(!ReadHelpers(Record.fileName()).isEmpty(), 30000);
    const QList<pid_t> Helpers = ReadHelpers(Record.fileName());
    // The recorded processes are alive before the kill, so their ending afterwards follows from
    // it.
    QVERIFY(!AllEnded(Helpers));

    // QProcess::kill sends SIGKILL, so the window cannot clean up; its helper must end without
    // being told.
    Child.kill();
    QVERIFY(Child.waitForFinished(5000));

    QTRY_VERIFY_WITH_TIMEOUT(AllEnded(Helpers), 5000);
}

int main(int argc, char **argv)
{
    // Builds the child entry for one mode, capturing the flag by value so that each map entry
    // keeps its own.
    const auto InChild = [](bool CloseDuringTheWait) -> TChildMain {
        return [CloseDuringTheWait](const QString &Record, int Argc, char **Argv) {
            return SearchInChild(Record, CloseDuringTheWait, Argc, Argv);
        };
    };
    // The two options name the child modes that the tests above start this same program with.
    return WindowTestMain<WebBrowserTest>(
        argc, argv,
        {{"--close-during-load", InChild(true)}, {"--search-until-killed", InChild(false)}});
}

#include "WebBrowserTest.moc"
