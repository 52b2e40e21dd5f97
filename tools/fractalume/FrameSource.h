// Where the input frames of a render come from: the built-in test card, a PNG or JPEG still, a
// numbered image sequence, or a video or a V4L2 camera decoded by ffmpeg. Every source hands out
// frames in GL row order (FramePixels.h). Sequences and videos are read ahead on a thread of
// their own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/fractalume/ArgumentValues.h"
#include "tools/fractalume/FramePixels.h"

namespace fractalume::tool {

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Fills frame with the next picture; false when there are no more. Throws CommandError.
    virtual bool next(FramePixels& frame) = 0;

    // Size of the source's own pictures.
    virtual FrameSize size() const = 0;
    // True when every frame is the same picture (a still or the test card).
    virtual bool isStill() const { return false; }
    // Frames available, when known (an estimate for a video).
    virtual std::optional<int> frameCount() const { return std::nullopt; }
    // The source's own frame rate, 0 when it has none.
    virtual double framesPerSecond() const { return 0.0; }
    // The file whose audio track belongs with the frames, empty when there is none.
    virtual std::string audioSource() const { return ""; }
};

constexpr FrameSize kDefaultTestCardSize{1280, 720};

// A V4L2 camera device, /dev/videoN.
bool isCameraPath(const std::string& input);

// input empty means the test card, made at `size` (or kDefaultTestCardSize). A video is scaled to
// `size` when one is given. Throws CommandError naming the input and the problem.
std::unique_ptr<FrameSource> openFrameSource(const std::string& input, std::optional<FrameSize> size);

}  // namespace fractalume::tool
