// The prototype instance that answers parameter and capability queries. Hosts scan plugins from
// worker threads, so the first queries may arrive on several threads at once: it is made exactly
// once, under a lock, and read without one afterwards.
//
// Once made it stays until the library is unloaded, FF_DEINITIALISE included: it holds no GL
// object and never changes, and a host thread may still be reading it while another thread
// deinitialises. The texts it answers are the plugin's own static ones, so none of them goes
// with it.
//
// When the library's static objects are destroyed (an unload, or the process's exit) it is freed
// only if nothing may still use it: no instance is live and no request is in progress. Otherwise
// it is left to the end of the process, since at exit host threads may still be calling (an audio
// thread sending beat info), and exit may even run from a signal handler in the middle of a
// request on its own thread. That decision never waits for a lock.
#pragma once

class CFFGLPlugin;

// The prototype, made through the plugin's factory on first use; null if the factory fails
// (the next call tries again). Valid for as long as the caller's RequestInProgress lives.
CFFGLPlugin* AcquirePrototype();

// Marks one plugMain request as in progress for as long as it lives. plugMain holds one around
// every request.
class RequestInProgress {
public:
    RequestInProgress();
    ~RequestInProgress();
    RequestInProgress(const RequestInProgress&) = delete;
    RequestInProgress& operator=(const RequestInProgress&) = delete;
};
