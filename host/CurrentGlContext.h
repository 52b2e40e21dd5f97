// The calling thread's current GL context, whoever made it current: for tests that check a
// plugin leaves the host's binding alone, and for code that must run with no context current.
// One definition per platform: CurrentGlContextGlx.cpp, CurrentGlContextWgl.cpp.
#pragma once

namespace fractalume::host {

// Whether any GL context is current on this thread.
bool anyGlContextCurrent();
// Leaves this thread with no current context; false if the platform refuses.
bool releaseCurrentGlContext();

}  // namespace fractalume::host
