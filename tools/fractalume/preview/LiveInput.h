// The input of a live preview: a FrameSource read on a thread of its own at the source's own
// frame rate, a video or a sequence starting again from its first frame when it ends. The window
// takes the newest frame when there is one and otherwise shows the last again, so a slow decoder
// never holds up a frame of the window. An input that cannot be read for a while (a frame of a
// sequence rewritten in place, a video cut while it plays) is opened again and again until it
// reads; meanwhile the last good frame stays and the input counts as waiting. A video that ends
// before the frames its container states plays the frames it has, with one warning.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/FitMode.h"
#include "tools/fractalume/frames/FramePixels.h"
#include "tools/fractalume/frames/FrameSource.h"
#include "tools/fractalume/system/Interrupt.h"

namespace fractalume::tool {

class LiveInput {
public:
    // Opens the input at once, so that a bad one fails before any window opens; throws
    // CommandError naming it.
    LiveInput(const std::string& input, std::optional<FrameSize> size, FitMode fit);
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;
    ~LiveInput();

    // The newest frame that arrived since the last call.
    std::optional<FramePixels> takeNewFrame();
    // A moving input whose next frame is overdue.
    bool waiting() const;
    // Why reading stopped for good, once it did; empty while it works or retries.
    std::string failure() const;

    // "test card", or the input as given.
    const std::string& name() const { return name_; }
    FrameSize size() const { return size_; }
    // A frame of a sequence whose size is not its first frame's, as the input opened.
    const std::optional<FrameOfAnotherSize>& firstFrameOfAnotherSize() const { return otherSize_; }
    // Frames of a video or sequence read since the start, counting every pass.
    long framesRead() const { return framesRead_; }
    // Times a video or sequence has started again from its first frame.
    int loops() const { return loops_; }

private:
    void read();

    std::string input_;
    std::optional<FrameSize> requestedSize_;
    FitMode fit_;
    std::string name_;
    FrameSize size_;
    std::optional<FrameOfAnotherSize> otherSize_;
    bool still_ = false;
    std::chrono::duration<double> framePeriod_{1.0 / 30.0};
    std::unique_ptr<FrameSource> source_;

    mutable std::mutex mutex_;
    std::optional<FramePixels> newest_;
    std::string failure_;
    std::chrono::steady_clock::time_point lastArrival_;
    std::atomic<long> framesRead_{0};
    std::atomic<int> loops_{0};
    std::atomic<bool> stopping_{false};
    // Ends a wait of the reader on a decoder that delivers nothing.
    StopRequest stop_;
    std::thread reader_;
};

}  // namespace fractalume::tool
