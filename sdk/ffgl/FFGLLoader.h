// One-time resolution of the GL entry points beyond OpenGL 1.1, for the whole process.
#pragma once

// Runs the loader the first time it is called, with the host's context current; every later
// call answers the first outcome, so a failed loader is never tried again.
bool EnsureGLLoaded();
