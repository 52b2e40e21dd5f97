// Starting a thread where the system may have none to give (the limit of processes and threads
// of a user, `ulimit -u`, reached): one line that names the limit, instead of std::system_error.
#pragma once

#include <functional>
#include <thread>

namespace fractalume::tool {

// Throws CommandError when the thread cannot be started.
std::thread startThread(std::function<void()> body);

}  // namespace fractalume::tool
