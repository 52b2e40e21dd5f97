#include "tools/fractalume/system/CrashContainment.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

std::string ChildEnd::description() const {
    if (signal == 0)
        return "exit status " + std::to_string(exitStatus);
    const char* abbreviation = sigabbrev_np(signal);
    std::string text = abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    if (const char* what = sigdescr_np(signal)) {
        std::string description = what;
        if (!description.empty())
            description[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(description[0])));
        text += ", " + description;
    }
    return text;
}

ChildEnd runInChild(const std::function<void()>& work) {
    // Output still buffered here would be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw CommandError(std::string("cannot start a child process: ") + std::strerror(errno));
    if (child == 0) {
        int status = 0;
        try {
            work();
        } catch (...) {
            status = 1;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw CommandError(std::string("cannot wait for a child process: ") + std::strerror(errno));
    }
    ChildEnd end;
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else
        end.exitStatus = WEXITSTATUS(status);
    return end;
}

}  // namespace fractalume::tool
