#include "tests/plugin/host_quirks/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if FRACTALUME_UNDER_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace fractalume::quirks {
namespace {

// The child's end of the report pipe; -1 outside a child.
int reportFd = -1;

void writeLine(const std::string& line) {
    if (reportFd < 0)
        return;
    const std::string text = line + "\n";
    // One write of a short line into a pipe is never split, whichever thread makes it.
    [[maybe_unused]] const ssize_t written = write(reportFd, text.data(), text.size());
}

std::string describeStatus(int status) {
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with wait status " + std::to_string(status);
}

}  // namespace

void childFails(const std::string& why) {
    writeLine("FAILED: " + why);
    _exit(1);
}

void childNotes(const std::string& line) {
    writeLine(line);
}

::testing::AssertionResult childRunsToItsEnd(std::chrono::milliseconds limit, const std::function<void()>& scenario) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return ::testing::AssertionFailure() << "cannot make a pipe: " << strerror(errno);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return ::testing::AssertionFailure() << "cannot fork: " << strerror(errno);
    }
    if (child == 0) {
        close(pipeEnds[0]);
        reportFd = pipeEnds[1];
#if FRACTALUME_UNDER_ADDRESS_SANITIZER
        // The child ends with everything live (a GL context and display, threads in the middle
        // of calls), which the leak check at its exit counts as lost: Mesa's GLX blocks are freed
        // from under it as libGLX ends. What is checked here is how it ends; the host replay and
        // every session that closes are leak-checked as they end.
        __lsan_disable();
#endif
        scenario();
        std::exit(0);
    }
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);

    std::string report;
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        poll(&readable, 1, 10);
        char chunk[512];
        for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
            report.append(chunk, static_cast<size_t>(got));
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(pipeEnds[0]);
            return ::testing::AssertionFailure()
                   << "still running after " << limit.count() << " ms, so killed: it hangs. It had said:\n"
                   << report;
        }
    }
    char chunk[512];
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<size_t>(got));
    close(pipeEnds[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && report.find("FAILED: ") == std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child " << describeStatus(status) << ". It had said:\n" << report;
}

}  // namespace fractalume::quirks
