// The rate at which a counter grows, over the last second: the frames the effect processed per
// second, whatever the window's own rate. A counter that goes back (a restarted effect) starts
// the measure again.
#pragma once

#include <chrono>
#include <deque>
#include <utility>

namespace fractalume::tool {

class FrameRateMeter {
public:
    using Clock = std::chrono::steady_clock;

    void record(int count, Clock::time_point at) {
        if (!samples_.empty() && count < samples_.back().first)
            samples_.clear();
        samples_.emplace_back(count, at);
        while (samples_.size() > 2 && at - samples_[1].second >= kSpan)
            samples_.pop_front();
    }

    // Counts per second between the oldest sample kept and the newest; 0 until there are two.
    double perSecond() const {
        if (samples_.size() < 2)
            return 0;
        const double seconds = std::chrono::duration<double>(samples_.back().second - samples_.front().second).count();
        return seconds > 0 ? (samples_.back().first - samples_.front().first) / seconds : 0;
    }

private:
    static constexpr std::chrono::seconds kSpan{1};
    std::deque<std::pair<int, Clock::time_point>> samples_;
};

}  // namespace fractalume::tool
