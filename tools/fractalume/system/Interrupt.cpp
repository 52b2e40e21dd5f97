/*
 * Turns SIGINT, SIGTERM and a StopRequest into events that poll can see. The signal handler sets a
 * flag and writes a byte to a pipe; a StopRequest has a pipe of its own, whose waiting byte is its
 * state. waitForDescriptor polls the caller's descriptor beside both pipes. The code here never
 * reads the bytes back, so a request stays raised and wakes every thread that polls for it.
 */
#include "tools/fractalume/system/Interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

std::atomic<bool> requested{false};
// Written once by the handler, so that a poll anywhere sees the request: the self-pipe trick.
int interruptPipe[2] = {-1, -1};
// Not owned: the request must outlive this thread's waits, or be replaced with nullptr first.
thread_local const StopRequest* watchedStop = nullptr;

extern "C" void onInterrupt(int) {
    requested.store(true);
    if (interruptPipe[1] >= 0) {
        // The handler can run between a failed call and the check of its errno, which the write
        // could overwrite.
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(interruptPipe[1], &byte, 1);
        errno = saved;
    }
}

}  // namespace

void installInterruptHandlers() {
    // A second call keeps the existing pipe. O_NONBLOCK matters in the handler: with a full pipe
    // its write fails instead of hanging.
    if (interruptPipe[0] < 0 && pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        interruptPipe[0] = interruptPipe[1] = -1;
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

// A new thread inherits its creator's mask, so threads started after this call have the signals
// blocked too.
void blockInterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopRequest::StopRequest() {
    if (pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0)
        ends_[0] = ends_[1] = -1;
}

StopRequest::~StopRequest() {
    for (int end : ends_)
        if (end >= 0)
            close(end);
}

void StopRequest::raise() {
    const char byte = 1;
    if (ends_[1] >= 0) [[maybe_unused]]
        const ssize_t ignored = ::write(ends_[1], &byte, 1);
}

// A timeout of 0 makes this a check without waiting, and it leaves the byte in place for other
// readers.
bool StopRequest::raised() const {
    pollfd ready{ends_[0], POLLIN, 0};
    return ends_[0] >= 0 && poll(&ready, 1, 0) == 1;
}

void StopRequest::watchOnThisThread(const StopRequest* request) {
    watchedStop = request;
}

bool stopRequested() {
    return interruptRequested() || (watchedStop != nullptr && watchedStop->raised());
}

bool waitForDescriptor(int descriptor, short events, int timeoutMilliseconds) {
    for (;;) {
        if (stopRequested())
            return false;
        // poll skips negative descriptors, so a missing pipe or an unwatched stop request needs no
        // special case.
        pollfd watched[3] = {{descriptor, events, 0}, {interruptPipe[0], POLLIN, 0}, {-1, POLLIN, 0}};
        if (watchedStop != nullptr)
            watched[2].fd = watchedStop->descriptor();
        const int ready = poll(watched, 3, timeoutMilliseconds);
        // Starts again at the stop check, with the full timeout, not what was left of it.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // poll also reports a hang-up or an error unasked, so true means that the next read or
        // write will not block, not that it will succeed. When a stop arrives together with data,
        // the stop wins.
        if (watched[0].revents != 0)
            return !stopRequested();
    }
}

}  // namespace fractalume::tool
