#include "tools/fractalume/system/Interrupt.h"

#include <pthread.h>

#include <atomic>
#include <csignal>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

std::atomic<bool> requested{false};

extern "C" void onInterrupt(int) {
    requested.store(true);
}

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read or write returns EINTR so the loop can see the request.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A pipe to an ffmpeg that has gone shows up as EPIPE on write, reported with a message.
    std::signal(SIGPIPE, SIG_IGN);
}

bool interruptRequested() {
    return requested.load();
}

void throwIfInterrupted() {
    if (interruptRequested())
        throw CommandError("interrupted; no output was written", kExitInterrupted);
}

void blockInterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace fractalume::tool
