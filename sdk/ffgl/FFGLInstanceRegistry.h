// The instances that plugMain has handed out and not yet destroyed. A handle that is not
// among them (a second FF_DEINSTANTIATEGL, a frame after it, a pointer that was never ours)
// is refused before it is used, so a host's bookkeeping slip cannot crash the host.
//
// The registry is never destroyed, so a host thread still calling while the process exits (an
// audio thread sending beat info as the host calls exit) finds it intact.
#pragma once

#include "sdk/ffgl/FFGL.h"

class CFFGLPlugin;

// Adds a new instance. May throw std::bad_alloc, in which case nothing was added.
void RegisterInstance(CFFGLPlugin* instance);

// The live instance behind `handle`, or null if the handle is not a live instance. Nothing stops
// another thread from destroying it afterwards: for the requests that a host makes with the
// instance's own context current, on the thread that owns it.
CFFGLPlugin* FindInstance(FFInstanceID handle);

// Removes the instance behind `handle` and returns it for destruction, or null if the handle is
// not a live instance. Of two threads removing the same handle, only one gets it. Waits while
// another thread holds the instance through a LiveInstanceLock.
CFFGLPlugin* UnregisterInstance(FFInstanceID handle);

// Whether any instance is live. Never waits for the registry's lock, which the thread asking may
// itself hold: exit run from a signal handler that interrupted a request asks it on the way out.
bool AnyInstanceLive();

// The live instance behind a handle, held for as long as this object lives: no thread can remove
// (and so destroy) it meanwhile. For the requests that need no GL, which hosts send from any
// thread (beat info from an audio thread) while another may deinstantiate the same instance.
// Holds the registry's one lock: keep it only for the length of a request.
class LiveInstanceLock {
public:
    explicit LiveInstanceLock(FFInstanceID handle);
    ~LiveInstanceLock();
    LiveInstanceLock(const LiveInstanceLock&) = delete;
    LiveInstanceLock& operator=(const LiveInstanceLock&) = delete;

    // Null if the handle is not a live instance.
    CFFGLPlugin* instance() const { return instance_; }

private:
    CFFGLPlugin* instance_;
};
