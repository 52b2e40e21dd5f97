// SIGINT and SIGTERM ask a run to stop: the frame loop notices, stops cleanly, and the temporary
// outputs are removed by their owners as the stack unwinds. Every wait on a pipe or a child
// process is a poll that also watches for the request, so a helper program that hangs or is
// stopped never holds the run: a thread that waits on one ends its wait at once.
#pragma once

namespace fractalume::tool {

void installInterruptHandlers();
bool interruptRequested();
// Throws the CommandError that ends an interrupted run (exit status 130) when one was asked for.
void throwIfInterrupted();

// Blocks SIGINT/SIGTERM in the calling thread; worker threads call it first so that the signals
// reach the main thread, which owns the clean-up.
void blockInterruptSignals();

// A stop asked of the threads that watch it, for an owner that ends a thread blocked on a pipe
// without an interrupt of the whole run (the preview's input when its window closes).
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    void raise();
    bool raised() const;
    // The calling thread's waits end when this is raised; nullptr watches only for interrupts.
    static void watchOnThisThread(const StopRequest* request);

    int descriptor() const { return ends_[0]; }

private:
    int ends_[2] = {-1, -1};
};

// True when the run was interrupted or this thread's stop request raised.
bool stopRequested();

// Waits until the descriptor is ready for `events` (POLLIN, POLLOUT), or for at most timeout
// milliseconds (-1: no limit). False when a stop came first (or the time ran out).
bool waitForDescriptor(int descriptor, short events, int timeoutMilliseconds = -1);

}  // namespace fractalume::tool
