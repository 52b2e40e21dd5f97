// Progress of a render on standard error: a bar with frame, frames per second and time left
// when standard error is a terminal, redrawn a few times a second; otherwise nothing until the
// one summary line at the end.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace fractalume::tool {

class ProgressReport {
public:
    // estimated: the total is a guess (from a video's duration), shown as "~90".
    explicit ProgressReport(std::optional<int> totalFrames, bool estimated = false);
    void frameDone(int framesDone);
    // "rendered 60 frames (1280x720) in 2.3 s, 26.1 fps: out/demo.mp4"
    void finish(int frames, const std::string& what);

private:
    using Clock = std::chrono::steady_clock;
    std::optional<int> total_;
    bool estimated_ = false;
    bool terminal_ = false;
    Clock::time_point start_, lastDrawn_;
    bool drawn_ = false;
};

}  // namespace fractalume::tool
