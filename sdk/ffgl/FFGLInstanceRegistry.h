// The instances that plugMain has handed out and not yet destroyed. A handle that is not
// among them (a second FF_DEINSTANTIATEGL, a frame after it, a pointer that was never ours)
// is refused before it is used, so a host's bookkeeping slip cannot crash the host.
#pragma once

#include "sdk/ffgl/FFGL.h"

class CFFGLPlugin;

// Adds a new instance. May throw std::bad_alloc, in which case nothing was added.
void RegisterInstance(CFFGLPlugin* instance);

// The live instance behind `handle`, or null if the handle is not a live instance.
CFFGLPlugin* FindInstance(FFInstanceID handle);

// Removes the instance behind `handle` and returns it for destruction, or null if the handle is
// not a live instance. Of two threads removing the same handle, only one gets it.
CFFGLPlugin* UnregisterInstance(FFInstanceID handle);
