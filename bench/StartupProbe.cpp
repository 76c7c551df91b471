// Start-up probe: the time from exec to the program's window mapped on the X server, as a user
// sees it appear, for a program and for a yardstick, taken in turns in one run:
//   dbus-run-session -- xvfb-run -a build/rel/bin/startup_probe 7 build/rel/bin/startup_bare
//   build/rel/bin/sorvane   (one line)
// With --busy first, it starts one busy loop per core before the first run and ends them after
// the last, as a desktop whose every core is taken by a build or a game: a thread that the
// program waits on then has to win its time against them.
// dbus-run-session gives the programs the session bus that a desktop session has. Qt's
// accessibility connects to it at a window's first accessibility event: a bare window has
// its first after it is mapped, a window with controls while they are made. Without a bus,
// libdbus first tries to start one, which takes several milliseconds where dbus-launch is not
// installed, and far longer where it is.
// It watches the root window for MapNotify of a window titled "Sorvane " (the main window's
// caption, which the yardstick shares), reads the program's resident memory half a second
// later, and ends the program. No window manager runs under Xvfb, so the map is immediate.
#include <xcb/xcb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string Title = "Sorvane ";

struct TStart
{
    double Seconds;
    long RssKiB;
};

std::string WindowName(xcb_connection_t *Connection, xcb_window_t Window)
{
    const xcb_get_property_cookie_t Cookie = xcb_get_property(
        Connection, 0, Window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reply(
        xcb_get_property_reply(Connection, Cookie, nullptr), &std::free);
    if (!Reply)
        return {};
    return std::string(static_cast<const char *>(xcb_get_property_value(Reply.get())),
                       std::size_t(xcb_get_property_value_length(Reply.get())));
}

long RssKiB(pid_t Process)
{
    std::ifstream Status("/proc/" + std::to_string(Process) + "/status");
    for (std::string Line; std::getline(Status, Line);)
        if (Line.starts_with("VmRSS:"))
            return std::atol(Line.c_str() + 6);
    return -1;
}

// Starts Program and waits for its window's MapNotify; nothing when it does not come in 20 s.
std::optional<TStart> TimeStart(xcb_connection_t *Connection, const char *Program)
{
    char *Arguments[] = {const_cast<char *>(Program), nullptr};
    const Clock::time_point Exec = Clock::now();
    pid_t Child = 0;
    if (posix_spawn(&Child, Program, nullptr, nullptr, Arguments, environ) != 0)
        return std::nullopt;
    std::optional<TStart> Start;
    const int Descriptor = xcb_get_file_descriptor(Connection);
    while (!Start && Clock::now() - Exec < std::chrono::seconds(20)) {
        xcb_generic_event_t *Event = xcb_poll_for_event(Connection);
        if (!Event) {
            fd_set Readable;
            FD_ZERO(&Readable);
            FD_SET(Descriptor, &Readable);
            timeval Wait{0, 100000};
            select(Descriptor + 1, &Readable, nullptr, nullptr, &Wait);
            continue;
        }
        if ((Event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const Clock::time_point Mapped = Clock::now();
            const auto *Map = reinterpret_cast<xcb_map_notify_event_t *>(Event);
            if (WindowName(Connection, Map->window) == Title)
                Start = TStart{std::chrono::duration<double>(Mapped - Exec).count(), 0};
        }
        std::free(Event);
    }
    if (Start) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Start->RssKiB = RssKiB(Child);
    }
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    // The program's page loader ends with it; give it the moment it takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Start;
}

// One process spinning on each core while it exists; each ends with the probe, also when the
// probe is killed.
class TBusyLoops
{
public:
    TBusyLoops()
    {
        const long Cores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long Core = 0; Core < Cores; ++Core) {
            const pid_t Loop = fork();
            if (Loop == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (std::atomic<unsigned long> Spin = 0;;)
                    Spin.fetch_add(1, std::memory_order_relaxed);
            }
            if (Loop > 0)
                FLoops.push_back(Loop);
        }
    }
    ~TBusyLoops()
    {
        for (const pid_t Loop : FLoops)
            kill(Loop, SIGKILL);
        for (const pid_t Loop : FLoops)
            waitpid(Loop, nullptr, 0);
    }
    TBusyLoops(const TBusyLoops &) = delete;
    TBusyLoops &operator=(const TBusyLoops &) = delete;

    std::size_t Count() const { return FLoops.size(); }

private:
    std::vector<pid_t> FLoops;
};

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const bool Busy = argc == 5 && std::strcmp(argv[1], "--busy") == 0;
    if (argc != 4 && !Busy) {
        std::fprintf(stderr, "usage: %s [--busy] RUNS YARDSTICK PROGRAM\n", argv[0]);
        return 2;
    }
    argv += Busy ? 1 : 0;
    const int Runs = std::atoi(argv[1]);
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &Mask);
    xcb_flush(Connection);

    std::optional<TBusyLoops> Loops;
    if (Busy) {
        Loops.emplace();
        std::printf("%zu busy loops, one per core\n", Loops->Count());
    }
    const char *Programs[] = {argv[2], argv[3]};
    std::vector<double> Seconds[2];
    std::vector<double> Rss[2];
    for (int Run = 0; Run < Runs; ++Run)
        for (int P = 0; P < 2; ++P) {
            const std::optional<TStart> Start = TimeStart(Connection, Programs[P]);
            if (!Start) {
                std::fprintf(stderr, "%s: no window titled \"%s\" was mapped\n", Programs[P],
                             Title.c_str());
                return 1;
            }
            std::printf("%-40s %.4f s  RSS %.1f MB\n", Programs[P], Start->Seconds,
                        double(Start->RssKiB) / 1024);
            Seconds[P].push_back(Start->Seconds);
            Rss[P].push_back(double(Start->RssKiB) / 1024);
        }
    for (int P = 0; P < 2; ++P)
        std::printf("median of %d, %s: exec to map %.4f s, RSS %.1f MB\n", Runs, Programs[P],
                    Median(Seconds[P]), Median(Rss[P]));
    std::printf("start-up: %.2f times the yardstick's\n", Median(Seconds[1]) / Median(Seconds[0]));
    xcb_disconnect(Connection);
    return 0;
}
