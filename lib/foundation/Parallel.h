// Parallel work over independent items on a small pool of std::threads.
// Callers compute each item into a slot of its own and report or write the
// results afterwards in item order, so that the output does not depend on
// the number of threads.
#pragma once

#include <functional>
#include <string>

namespace mora {

// The number of threads parallel work uses: the environment variable
// MORA_THREADS when it holds a positive decimal integer, otherwise the
// machine's hardware threads (at least 1). 1 runs every loop in order on
// the calling thread.
int ThreadCount();

// What MORA_THREADS holds when it is set but ThreadCount() cannot use it
// (not a positive decimal integer), for the callers to warn of; otherwise
// nullptr.
const char *UnusableThreadSetting();

// The warning the programs and the Python module give of such a setting.
std::string UnusableThreadSettingWarning(const char *setting);

// Runs work(k) once for every k in 0 .. count-1 on up to ThreadCount()
// threads (never more than count; fewer when no more can be started).
// Items are taken in ascending order from a shared counter, so cheap and
// costly items balance out. An exception thrown by an item (a failed
// allocation) stops the handing out of new items and is thrown again on the
// calling thread once every thread has ended. Inside a FatalReportsThrow
// of the calling thread, the fatal report and failed allocations throw on
// the workers too.
void ParallelFor(int count, const std::function<void(int)> &work);

}  // namespace mora
