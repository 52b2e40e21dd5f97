// Where rendered frames go, as the output plan says: "x.png" keeps the last frame, a pattern such
// as "frames/%04d.png" writes every frame (PNG encoding on several threads), and a video pipes
// raw frames to ffmpeg on a thread of its own. Everything is written through host::AtomicFile
// (a sequence: every frame under a temporary name, renamed once all are written), so a sink
// destroyed before finish() leaves nothing behind and no existing file harmed. The plan has
// checked the output already; a sink only writes.
#pragma once

#include <memory>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/frames/FramePixels.h"
#include "tools/fractalume/frames/OutputPlan.h"

namespace fractalume::tool {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes frame number `index` (from 0); may wait while encoders catch up. Throws CommandError
    // when writing has failed.
    virtual void write(FramePixels frame, int index) = 0;
    // Waits for every frame to be written and puts the output in place. Throws CommandError.
    virtual void finish() = 0;
};

struct FrameStream {
    FrameSize size;
    double framesPerSecond = 30.0;
    std::string audioSource;  // a file whose audio track the video keeps, or empty
    int encoderThreads = 0;   // 0: chosen from the machine
};

// Throws CommandError.
std::unique_ptr<FrameSink> openFrameSink(const OutputPlan& plan, const FrameStream& stream);

// A PNG of one frame, written whole through an AtomicFile. Throws CommandError.
void writePngFile(const FramePixels& frame, const std::string& path);

}  // namespace fractalume::tool
