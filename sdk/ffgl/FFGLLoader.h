// Resolution of the GL entry points beyond OpenGL 1.1, once for the whole process.
#pragma once

// Resolves them from the context current on the calling thread, unless an earlier call has.
// Callers on several threads at once all wait for the one load and get its outcome. A load that
// fails (no context current, so no version to read) says why in the host's log and is tried
// again by the next call; one that succeeds is final.
bool EnsureGLLoaded();
