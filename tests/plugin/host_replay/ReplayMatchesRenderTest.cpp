// The replay's frames against `fractalume render` with the same values, input picture and
// texture settings (the replay's input given CLAMP_TO_EDGE, as the command's is): the host's odd
// ways (the order of its requests, its pending error, its own bindings, its beat thread) must
// not change a byte of what the effect draws.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/Image.h"
#include "host/ImageFile.h"
#include "tests/plugin/host_replay/ReplayValues.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume;

namespace {

std::string frameName(const std::string& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", number);
    return folder + name;
}

TEST(ReplayMatchesRenderTest, FramesEqualTheCommandsWithTheSameTextureSettings) {
    const test_support::ScratchFolder scratch("fractalume-replay");
    const std::string replayed = scratch.path("replay");
    const std::string rendered = scratch.path("render");
    ASSERT_EQ(mkdir(replayed.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(rendered.c_str(), 0700), 0);

    const std::string replay = std::string(FRACTALUME_REPLAY) + " --wrap edge --frames-to " + replayed;
    ASSERT_EQ(std::system(replay.c_str()), 0) << replay;

    std::string render = std::string(FRACTALUME_COMMAND) + " render --profile core -i " + replayed + "/input.png -o " +
                         rendered + "/%04d.png --size " + std::to_string(kReplayWidth) + "x" +
                         std::to_string(kReplayHeight) + " --frames " + std::to_string(kReplayFrames);
    for (FFUInt32 index = 0; index < kReplayParameterCount; ++index) {
        char setting[48];
        std::snprintf(setting, sizeof setting, " --set %u=%.9g", index, static_cast<double>(clampedReplayValue(index)));
        render += setting;
    }
    ASSERT_EQ(std::system(render.c_str()), 0) << render;

    for (int number = 0; number < kReplayFrames; ++number) {
        const host::Image fromReplay =
            test_support::valueOrFail(host::loadImage(frameName(replayed, number)), "replay frame");
        const host::Image fromRender =
            test_support::valueOrFail(host::loadImage(frameName(rendered, number)), "render frame");
        ASSERT_EQ(fromReplay.width(), fromRender.width());
        ASSERT_EQ(fromReplay.height(), fromRender.height());
        int differing = 0;
        for (int y = 0; y < fromReplay.height(); ++y) {
            for (int x = 0; x < fromReplay.width(); ++x) {
                if (fromReplay.pixel(x, y) != fromRender.pixel(x, y))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of frame " << number << " that differ";
    }
}

}  // namespace
