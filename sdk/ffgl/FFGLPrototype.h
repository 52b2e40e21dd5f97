// The prototype instance that answers parameter and capability queries. Hosts scan plugins from
// worker threads, so the first queries may arrive on several threads at once: it is made exactly
// once, under a lock, and read without one afterwards.
#pragma once

class CFFGLPlugin;

// The prototype, made through the plugin's factory on first use; null if the factory fails
// (the next call tries again).
CFFGLPlugin* AcquirePrototype();

// Destroys the prototype (at FF_DEINITIALISE and when the library is unloaded); the next query
// makes a new one. Pointers into the old one, such as parameter names, are no longer valid.
void DestroyPrototype();
