// Measures how the effect's never-wrapped clocks age: computes in 32-bit floats, as the plugin
// does, after how many frames each clock loses resolution or stops, then confirms each point
// by driving a fresh instance there through plugMain and watching consecutive frames.
// Run by hand (about a minute): build-*/tests/long_run/long_run_clock_limits
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/long_run/ClockMotion.h"
#include "tests/support/PluginSession.h"

using namespace fractalume;
using namespace fractalume::long_run;

namespace {

// Gives the gap between x and the next larger float, the finest step a positive clock can still
// take there. It doubles at each power of two: 0.25 just below 4194304, 0.5 from there on.
float ulpOf(float x) {
    return std::nextafter(x, INFINITY) - x;
}

// A frame of -1 means not reached yet; the search below relies on it to keep the first hit and
// ignore later ones.
struct Milestone {
    const char* what;
    std::int64_t frame = -1;
};

// effectTime += 0.016 per frame; the rings see sin(r*20 - t*4), the vibration sin(t*50 + ...).
std::vector<Milestone> effectTimeMilestones() {
    Milestone vibrationCoarse{"vibration phase resolution reaches 0.5 rad"};
    Milestone vibrationStutter{"vibration phase step off its 0.8 rad by more than pi/4"};
    Milestone ringsFast{"clock step off 0.016 by more than 10% (rings change speed)"};
    Milestone frozen{"clock step rounds to 0 (rings and vibration stop)"};
    // volatile makes each sum pass through a stored 32-bit float, so extra register precision
    // cannot postpone the rounding being measured.
    volatile float time = 0.0f;
    // The stopped clock ends the loop, since every later addition would give the same value again.
    // That happens at 524288, where floats are 0.0625 apart and 0.016 is less than half of the
    // gap.
    for (std::int64_t frame = 1; frozen.frame < 0; ++frame) {
        const float before = time;
        time = before + 0.016f;
        const float after = time;
        const float phaseStep = after * 50.0f - before * 50.0f;
        if (vibrationCoarse.frame < 0 && ulpOf(after * 50.0f) >= 0.5f)
            vibrationCoarse.frame = frame;
        // From a phase of 8388608 floats are 1 apart, so the step comes out as 0 or 1. A step of 1
        // is off by 0.2 and passes; a step of 0 is off by 0.8, just above pi/4, and counts.
        if (vibrationStutter.frame < 0 && std::fabs(phaseStep - 0.8f) > 0.7853982f)
            vibrationStutter.frame = frame;
        // At 262144 floats are 0.03125 apart and 0.016 is just over half of that, so the step
        // rounds up to nearly twice its size.
        if (ringsFast.frame < 0 && std::fabs((after - before) - 0.016f) > 0.0016f)
            ringsFast.frame = frame;
        if (after == before)
            frozen.frame = frame;
    }
    return {vibrationCoarse, vibrationStutter, ringsFast, frozen};
}

// phase += speed * 0.1 per frame; the bars see sin(phase).
std::int64_t barsFreezeFrame(float speed) {
    volatile float phase = 0.0f;
    const float step = speed * 0.1f;
    // Returns the first frame whose addition changed nothing. At speed 1 the step is 0.1 and the
    // phase sticks at 2097152, where floats are 0.25 apart; at speed 0 the answer would be frame
    // 1.
    for (std::int64_t frame = 1;; ++frame) {
        const float before = phase;
        phase = before + step;
        if (phase == before)
            return frame;
    }
}

struct Look {
    const char* name;
    std::vector<Setting> settings;
};

}  // namespace

int main() {
    std::printf("Computed in float32 (60 frames per second):\n");
    const std::vector<Milestone> milestones = effectTimeMilestones();
    for (const Milestone& m : milestones)
        std::printf("  %-62s frame %9lld  %6.1f h\n", m.what, static_cast<long long>(m.frame),
                    m.frame / kFramesPerHour);
    for (const float speed : {1.0f, 0.5f, 0.1f, 0.01f}) {
        const std::int64_t frame = barsFreezeFrame(speed);
        std::printf("  bars phase at speed %-4.2f stops                                 frame %9lld  %6.1f h\n", speed,
                    static_cast<long long>(frame), frame / kFramesPerHour);
    }

    auto session = test_support::PluginSession::open();
    if (!session)
        return std::fprintf(stderr, "%s\n", session.error().c_str()), 1;
    auto input = host::uploadImage(host::makeTestCard(32, 32));
    auto output = host::Framebuffer::create(32, 32);
    if (!input || !output)
        return std::fprintf(stderr, "cannot make the frame targets\n"), 1;

    const std::vector<Look> looks = {
        {"rings", {{kLucy, 1.0f}}},
        {"vibration", {{kBlurVibe, 1.0f}}},
        {"bars (speed 1)", {{kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}}},
    };
    std::vector<std::int64_t> checkpoints = {0, static_cast<std::int64_t>(24 * kFramesPerHour)};
    for (const Milestone& m : milestones)
        checkpoints.push_back(m.frame);
    // The bars look runs at speed 1, so this is its own stopping point. Each look visits all the
    // checkpoints, including those of the other clocks.
    checkpoints.push_back(barsFreezeFrame(1.0f));

    std::printf("\nThrough plugMain (a fresh instance per point, advanced by 0x0 frames, then 12 frames drawn):\n");
    for (const Look& look : looks) {
        for (const std::int64_t frames : checkpoints) {
            auto instance = host::PluginInstance::create(session->plugin(), output->rect());
            if (!instance)
                return std::fprintf(stderr, "%s\n", instance.error().c_str()), 1;
            for (const Setting& s : look.settings)
                instance->setParameter(s.index, s.value);
            const Motion motion = motionAfter(*instance, frames, *input, *output);
            std::printf("  %-15s after %9lld frames (%6.1f h): %s\n", look.name, static_cast<long long>(frames),
                        frames / kFramesPerHour, motion.describe().c_str());
        }
    }
    return 0;
}
