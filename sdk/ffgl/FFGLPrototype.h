// The prototype instance that answers parameter and capability queries. Hosts scan plugins from
// worker threads, so the first queries may arrive on several threads at once: it is made exactly
// once, under a lock, and read without one afterwards.
//
// Once made it stays until the library is unloaded, FF_DEINITIALISE included: it holds no GL
// object and never changes, and a host thread may still be reading it, or a parameter name it
// answered, while another thread deinitialises.
#pragma once

class CFFGLPlugin;

// The prototype, made through the plugin's factory on first use; null if the factory fails
// (the next call tries again).
CFFGLPlugin* AcquirePrototype();
