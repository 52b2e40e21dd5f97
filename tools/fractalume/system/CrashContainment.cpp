#include "tools/fractalume/system/CrashContainment.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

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

namespace {

// Reaps the child, blocking; its wait status.
int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw CommandError(std::string("cannot wait for a child process: ") + std::strerror(errno));
    }
    return status;
}

// Reaps the child once it ends, or kills it once its progress has stood still beyond the bound;
// its wait status, and whether it was killed for stalling.
int waitWithin(pid_t child, const ProgressBound& bound, bool& stalled) {
    constexpr auto kLookEvery = std::chrono::milliseconds(10);
    unsigned lastProgress = bound.progress();
    auto lastChange = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        if (ended < 0 && errno != EINTR)
            throw CommandError(std::string("cannot wait for a child process: ") + std::strerror(errno));
        const auto now = std::chrono::steady_clock::now();
        if (const unsigned progress = bound.progress(); progress != lastProgress) {
            lastProgress = progress;
            lastChange = now;
        } else if (now - lastChange > bound.limit) {
            kill(child, SIGKILL);
            status = waitFor(child);
            // It may have ended by itself in the meantime.
            stalled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            return status;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
}

}  // namespace

ChildEnd runInChild(const std::function<void()>& work, const ProgressBound& bound) {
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
    ChildEnd end;
    const int status = bound.progress ? waitWithin(child, bound, end.stalled) : waitFor(child);
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else
        end.exitStatus = WEXITSTATUS(status);
    return end;
}

}  // namespace fractalume::tool
