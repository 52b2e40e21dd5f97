#include "tools/fractalume/preview/LiveInput.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/system/Interrupt.h"
#include "tools/fractalume/system/ThreadStart.h"

namespace fractalume::tool {
namespace {

constexpr double kSequenceFps = 30.0;
// Late by this much (or three frame periods, if longer), a frame counts as overdue.
constexpr std::chrono::duration<double> kOverdue{0.25};
// How long an input that could not be read is left alone before it is opened again.
constexpr std::chrono::milliseconds kRetryPause{300};

}  // namespace

LiveInput::LiveInput(const std::string& input, std::optional<FrameSize> size, FitMode fit)
    : input_(input), requestedSize_(size), fit_(fit), name_(input.empty() ? "test card" : input) {
    source_ = openFrameSource(input, size, fit);
    size_ = source_->size();
    otherSize_ = source_->firstFrameOfAnotherSize();
    still_ = source_->isStill();
    const double fps = source_->framesPerSecond() > 0 ? source_->framesPerSecond() : kSequenceFps;
    framePeriod_ = std::chrono::duration<double>(1.0 / fps);
    lastArrival_ = std::chrono::steady_clock::now();
    reader_ = startThread([this] { read(); });
}

LiveInput::~LiveInput() {
    stopping_ = true;
    stop_.raise();
    reader_.join();
}

void LiveInput::read() {
    blockInterruptSignals();
    StopRequest::watchOnThisThread(&stop_);
    auto due = std::chrono::steady_clock::now();
    long readThisPass = 0;
    bool retrying = false;
    bool warnedOfEarlyEnd = false;
    while (!stopping_ && !interruptRequested()) {
        try {
            if (!source_) {
                source_ = openFrameSource(input_, requestedSize_, fit_);
                readThisPass = 0;
            }
            FramePixels frame;
            if (!source_->next(frame)) {
                if (readThisPass == 0)
                    throw CommandError("'" + name_ + "' has no frames");
                source_.reset();
                ++loops_;
                continue;
            }
            if (retrying) {
                std::fprintf(stderr, "fractalume preview: '%s' reads again\n", name_.c_str());
                retrying = false;
            }
            ++readThisPass;
            ++framesRead_;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                newest_ = std::move(frame);
                lastArrival_ = std::chrono::steady_clock::now();
            }
            if (still_)
                break;
        } catch (const VideoEndedEarly& error) {
            // The frames it has are good: they play, and the video starts again after them.
            if (!warnedOfEarlyEnd && readThisPass > 0)
                std::fprintf(stderr, "fractalume preview: warning: %s; playing the frames it has\n", error.what());
            warnedOfEarlyEnd = true;
            source_.reset();
            ++loops_;
            continue;
        } catch (const std::exception& error) {
            if (stopping_ || interruptRequested())
                break;
            // The frames shown so far stay; the input is opened again after a pause, as long as
            // the window is open. An input that never gave a frame is broken, not busy.
            if (framesRead_ == 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                failure_ = error.what();
                break;
            }
            if (!retrying)
                std::fprintf(stderr, "fractalume preview: %s; waiting for frames and trying again\n", error.what());
            retrying = true;
            source_.reset();
            due = std::chrono::steady_clock::now() + kRetryPause;
        }
        // Paced at the source's own rate; a decoder that falls behind starts the next frame at once.
        if (!retrying)
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(framePeriod_);
        const auto now = std::chrono::steady_clock::now();
        if (due < now)
            due = now;
        while (!stopping_ && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
    }
    source_.reset();
}

std::optional<FramePixels> LiveInput::takeNewFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<FramePixels> frame = std::move(newest_);
    newest_.reset();
    return frame;
}

bool LiveInput::waiting() const {
    if (still_)
        return framesRead_ == 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto late = std::max<std::chrono::duration<double>>(kOverdue, framePeriod_ * 3);
    return std::chrono::steady_clock::now() - lastArrival_ > late;
}

std::string LiveInput::failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

}  // namespace fractalume::tool
