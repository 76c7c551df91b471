// The probes' reading of the process's resident memory.
#pragma once

#include <unistd.h>

#include <fstream>

inline double ResidentMB()
{
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0;
    long Resident = 0;
    Statm >> Pages >> Resident;
    return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
