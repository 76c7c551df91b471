// sorvane-demo HOST:PORT CAFILE: the window, its searches sent to the fixture server at
// HOST:PORT, its fetches trusting the certificate authority in CAFILE, that of the server's
// https twin (scripts/run demo starts the server and tells the window where it listens and
// where the authority's file is). Only this program trusts that authority.
#include "Chatter.h"
#include "StartUp.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    KeepChatterBack();
    TStartUp StartUp(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments();
    if (Arguments.size() != 3 || Arguments[1].startsWith(u'-') || Arguments[2].isEmpty()) {
        std::fprintf(stderr, "usage: sorvane-demo HOST:PORT CAFILE (the fixture server's)\n");
        return 2;
    }
    return StartUp.Run(Arguments[1], Arguments[2].toStdString());
}
