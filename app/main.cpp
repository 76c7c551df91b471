// sorvane: the window, its searches sent to the web search.
#include "StartUp.h"

int main(int argc, char *argv[])
{
    TStartUp StartUp(argc, argv);
    return StartUp.Run();
}
