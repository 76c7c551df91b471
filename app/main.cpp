// sorvane: the window, its searches sent to the web search.
#include "Chatter.h"
#include "StartUp.h"

int main(int argc, char *argv[])
{
    KeepChatterBack();
    TStartUp StartUp(argc, argv);
    return StartUp.Run();
}
