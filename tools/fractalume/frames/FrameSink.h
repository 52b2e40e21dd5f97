// Where rendered frames go, chosen by the output name: "x.png" keeps the last frame, a pattern
// such as "frames/%04d.png" writes every frame (PNG encoding on several threads), and
// .mp4/.mov/.mkv/.webm/.gif pipes raw frames to ffmpeg on a thread of its own. Everything is
// written under temporary names and renamed when complete (a sequence: once every frame is
// written): a sink destroyed before finish() leaves nothing behind and no existing file harmed.
// Each sink first removes the temporaries that killed runs left in its folder.
#pragma once

#include <memory>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/frames/FramePixels.h"

namespace fractalume::tool {

enum class OutputKind { LastFrame, Sequence, Video };

// Throws a usage CommandError for a name with no known format.
OutputKind outputKindOf(const std::string& path);

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Takes frame number `index` (from 0); may wait while encoders catch up. Throws CommandError
    // when writing has failed.
    virtual void write(FramePixels frame, int index) = 0;
    // Waits for every frame to be written and puts the output in place. Throws CommandError.
    virtual void finish() = 0;
};

struct SinkOptions {
    std::string path;
    FrameSize size;
    double framesPerSecond = 30.0;
    std::string audioSource;  // a file whose audio track the video keeps, or empty
    int encoderThreads = 0;   // 0: chosen from the machine
};

// Throws CommandError when the output cannot be written at all: no folder, or no ffmpeg for a
// video. Cheap, for checking before the work starts.
void requireWritableOutput(const std::string& path);
// A usage CommandError when writing `output` would replace the file (or the frames) that
// `input` reads: the user's source would be lost once the run renames its result into place.
void requireOutputIsNotInput(const std::string& input, const std::string& output);

// Throws CommandError.
std::unique_ptr<FrameSink> openFrameSink(const SinkOptions& options);

}  // namespace fractalume::tool
