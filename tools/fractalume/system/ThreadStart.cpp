/*
 * Turns a failed std::thread construction into a CommandError with the system's message. A started
 * thread goes to the caller, who must join or detach it before its handle is destroyed.
 */
#include "tools/fractalume/system/ThreadStart.h"

#include <sys/resource.h>

#include <string>
#include <system_error>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

std::thread startThread(std::function<void()> body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error& error) {
        std::string limit;
        rlimit processes{};
        // An unreadable or unlimited setting adds no hint.
        if (getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY)
            limit = "; this user may run at most " + std::to_string(processes.rlim_cur) +
                    " processes and threads at once (ulimit -u)";
        throw CommandError(std::string("cannot start a thread: ") + error.code().message() + limit);
    }
}

}  // namespace fractalume::tool
