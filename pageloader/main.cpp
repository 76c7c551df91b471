// sorvane-pageloader: the browser that loads the search's result pages, in a process of its
// own so that the window neither starts up with it nor falls with it. The window starts it
// and speaks to it over its standard input and output (PageLoaderProtocol.h).
#include "Chatter.h"
#include "PageLoader.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

// The pipes move to descriptors of their own, closed on exec, and standard input and output
// become /dev/null and standard error: whatever a library prints, or a browser process that
// inherits them reads, never mixes with the messages.
int TakeOver(int Descriptor, int Replacement)
{
    const int Own = fcntl(Descriptor, F_DUPFD_CLOEXEC, 3);
    dup2(Replacement, Descriptor);
    return Own;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepChatterBack();
    const int Null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int Input = TakeOver(STDIN_FILENO, Null);
    const int Output = TakeOver(STDOUT_FILENO, STDERR_FILENO);
    close(Null);
    // A window that has gone shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    // WebEngine shares OpenGL contexts between its views; it must be said before the
    // application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sorvane-pageloader"));
    // Closing the page's window hides it; the helper lives until the window lets it go.
    QApplication::setQuitOnLastWindowClosed(false);
    TPageLoader Loader(Input, Output);
    return QApplication::exec();
}
