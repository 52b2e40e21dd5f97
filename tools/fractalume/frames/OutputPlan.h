// What writing an output needs, worked out once, before any frame is rendered: its kind (chosen
// by the name), its folder (made when it is missing, and said so), names that fit the folder,
// and the ffmpeg that encodes a video. The sink is handed this plan and checks nothing again.
#pragma once

#include <optional>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/frames/SequenceFileNames.h"

namespace fractalume::tool {

enum class OutputKind { LastFrame, Sequence, Video };

// The video containers render writes, as named in messages and docs.
extern const char* const kVideoContainers;

// Constant quality of a video: the encoder's CRF, 0 the best, 51 the smallest. The defaults give
// a few Mbit/s at 720p (docs/fractalume.md); a GIF has no such setting.
constexpr int kDefaultH264Quality = 26;
constexpr int kDefaultVp9Quality = 32;
constexpr int kBestVideoQuality = 0;
constexpr int kWorstVideoQuality = 51;

struct OutputPlan {
    std::string path;
    OutputKind kind = OutputKind::LastFrame;
    std::optional<SequenceFileNames> pattern;  // a sequence's file names
    std::string ffmpeg;                        // the encoder of a video
    std::string extension;                     // lower case, with its dot
    int videoQuality = kDefaultH264Quality;
};

// Throws a usage CommandError for a name of no known format.
OutputKind outputKindOf(const std::string& path);
// True for a name that render writes as a video.
bool isVideoName(const std::string& path);

// Throws CommandError when the output cannot be written: a name of no known format (usage), a
// folder that cannot be made or written, a name too long for its folder, no ffmpeg for a video,
// an output that would replace the input (usage; `input` may be empty), or a quality asked of an
// output that has none (usage).
OutputPlan planOutput(const std::string& path, const std::string& input, std::optional<int> videoQuality = {});

}  // namespace fractalume::tool
