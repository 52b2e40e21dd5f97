// Where the input frames of a render come from: the built-in test card, a PNG or JPEG still, a
// numbered image sequence, or a video or a V4L2 camera decoded by ffmpeg. Every source hands out
// frames in GL row order (FramePixels.h). Sequences and videos are read ahead on a thread of
// their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/FitMode.h"
#include "tools/fractalume/frames/FramePixels.h"

namespace fractalume::tool {

// A frame of a sequence whose size is not the first frame's.
struct FrameOfAnotherSize {
    std::string file;
    FrameSize size;
};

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
    // True when frameCount() was worked out from the duration, because the container states no
    // count (MPEG-TS, for one): the decoder may deliver more frames, or fewer.
    virtual bool frameCountIsEstimate() const { return false; }
    // The source's own frame rate, 0 when it has none.
    virtual double framesPerSecond() const { return 0.0; }
    // The file whose audio track belongs with the frames, empty when there is none.
    virtual std::string audioSource() const { return ""; }
    // The first frame whose size is not size(), of a sequence whose frames are not all one size
    // (their headers are all read when it opens).
    virtual std::optional<FrameOfAnotherSize> firstFrameOfAnotherSize() const { return std::nullopt; }
};

// A video that ends before the frame count its container states: the file is damaged or cut
// short. What was decoded before is good; next() throws this at the end of it.
class VideoEndedEarly : public CommandError {
public:
    using CommandError::CommandError;
};

constexpr FrameSize kDefaultTestCardSize{1280, 720};

// A V4L2 camera device, /dev/videoN.
bool isCameraPath(const std::string& input);

// Refuses, by throwing CommandError, a picture size the run cannot take. It is given the size an
// input file states (an image's header, every frame of a sequence, a video's stream as ffprobe
// reads it) before any of its pixels are decoded, so a small file claiming a huge size costs
// nothing.
using InputSizeCheck = std::function<void(FrameSize size, const std::string& inputFile)>;

// input empty means the test card, made at `size` (or kDefaultTestCardSize). A video is fitted
// into `size` as `fit` says when one is given (pictures keep their own size: the effect fits them
// into the frame). A JPEG's EXIF orientation is applied, and the size of each picture is the
// oriented one. Throws CommandError naming the input and the problem. Without a check, sizes are
// only held to the memory available.
std::unique_ptr<FrameSource> openFrameSource(const std::string& input, std::optional<FrameSize> size, FitMode fit,
                                             InputSizeCheck accept = {});

// One warning line, when a sequence has a frame of another size than its first (firstSize), saying
// that such frames are fitted into the output as `fit` says.
void warnOfFramesOfAnotherSize(const std::optional<FrameOfAnotherSize>& other, FrameSize firstSize, FrameSize output,
                               FitMode fit);

}  // namespace fractalume::tool
