// A day of continuous running at 60 fps: the clocks are never wrapped, so they lose resolution
// as they grow. After 24 hours the rings, the vibration and the bars must still move every frame
// and (rings, vibration) by as much as in a fresh instance. The measurements of where they do
// break down are in long_run_clock_limits.
#include <gtest/gtest.h>

#include <optional>

#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/plugin/long_run/ClockMotion.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume;
using namespace fractalume::long_run;
using namespace fractalume::test_support;

namespace {

const std::int64_t kOneDay = static_cast<std::int64_t>(24 * kFramesPerHour);

struct LookCase {
    const char* name;
    std::vector<Setting> settings;
    // The rings and the vibration move by the same amount at any phase; the bars follow a sine
    // of their phase, so only their moving at all can be compared.
    bool stationary;
};

class LongRunTest : public SessionTest, public testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        input_.emplace(valueOrFail(host::uploadImage(host::makeTestCard(32, 32)), "input texture"));
        output_.emplace(session().makeFramebuffer(32, 32));
    }
    void TearDown() override {
        output_.reset();
        input_.reset();
        SessionTest::TearDown();
    }

    // A fresh instance with the case's settings, aged by `frames` frames, then measured.
    Motion motionAfter(std::int64_t frames) {
        host::PluginInstance instance = session().makeInstance(output_->rect());
        for (const Setting& s : GetParam().settings)
            EXPECT_EQ(instance.setParameter(s.index, s.value), FF_SUCCESS);
        return long_run::motionAfter(instance, frames, *input_, *output_);
    }

    std::optional<host::Texture> input_;
    std::optional<host::Framebuffer> output_;
};

TEST_P(LongRunTest, StillMovesAfterADayAtSixtyFramesPerSecond) {
    const Motion fresh = motionAfter(0);
    const Motion aged = motionAfter(kOneDay);
    ASSERT_EQ(fresh.stillPairs, 0) << "fresh: " << fresh.describe();
    EXPECT_EQ(aged.stillPairs, 0) << "after a day: " << aged.describe();
    if (GetParam().stationary) {
        // The ways a float clock ages show as a step rounded up (motion twice as fast) or down
        // to nothing (a stall); a third either way is well inside both.
        EXPECT_GE(aged.smallestStep, fresh.smallestStep * 2.0 / 3.0)
            << "after a day: " << aged.describe() << "\nfresh: " << fresh.describe();
        EXPECT_LE(aged.largestStep, fresh.largestStep * 3.0 / 2.0)
            << "after a day: " << aged.describe() << "\nfresh: " << fresh.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, LongRunTest,
                         testing::Values(LookCase{"RingsAndVibration", {{kLucy, 1.0f}, {kBlurVibe, 1.0f}}, true},
                                         LookCase{"BarsAtFullSpeed",
                                                  {{kHBarsCount, 0.5f}, {kHBarsLevel, 1.0f}, {kHBarsSpeed, 1.0f}},
                                                  false}),
                         [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
