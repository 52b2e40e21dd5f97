// SIGINT and SIGTERM ask a run to stop: the frame loop notices, stops cleanly, and the temporary
// outputs are removed by their owners as the stack unwinds.
#pragma once

namespace fractalume::tool {

void installInterruptHandlers();
bool interruptRequested();
// Throws the CommandError that ends an interrupted run (exit status 130) when one was asked for.
void throwIfInterrupted();

// Blocks SIGINT/SIGTERM in the calling thread; worker threads call it first so that the signals
// reach the main thread, which owns the clean-up.
void blockInterruptSignals();

}  // namespace fractalume::tool
