// Encoders yield the processor to rendering. With a software GL driver the effect already
// keeps every core busy, and a frame waits for its slowest rasteriser thread, so an encoder
// that takes a core from it costs more than its own time. Encoders that run at a lower
// priority still drain their queue, since the render thread itself waits when it is full.
#pragma once

#include <sys/types.h>

namespace fractalume::tool {

// For the PNG encoder threads: they run only on a core that would otherwise idle.
void runCurrentThreadWhenIdle();
// For an encoder process (ffmpeg): the lowest nice value. Threads it makes later inherit it.
void lowerProcessPriority(pid_t process);

}  // namespace fractalume::tool
