// sorvane-demo HOST:PORT: the window, its searches sent to the fixture server at HOST:PORT
// (scripts/run demo starts the server and tells the window where it listens).
#include "Chatter.h"
#include "StartUp.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    KeepChatterBack();
    TStartUp StartUp(argc, argv);
    const QStringList Arguments = QCoreApplication::arguments();
    if (Arguments.size() != 2 || Arguments[1].startsWith(u'-')) {
        std::fprintf(stderr, "usage: sorvane-demo HOST:PORT (the fixture server's)\n");
        return 2;
    }
    return StartUp.Run(Arguments[1]);
}
