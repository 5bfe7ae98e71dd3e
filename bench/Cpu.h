#pragma once
// The process's CPU time so far, in milliseconds: the embedded engine runs in the process, so
// this is the work a benchmark did, apart from the time it waited (for the disk, the machine).
#include <ctime>

namespace benchshop {

inline double cpuDoProcessoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace benchshop
