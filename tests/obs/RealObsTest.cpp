// The module in the real OBS Studio, as a person runs it: scripts/check-obs-recording starts `obs`
// under Xvfb with a scene collection that uses the filter, records a clip through obs-websocket
// and holds a frame of it against `fractalume render` and the unfiltered card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/obs/ObsTestSupport.h"

namespace fractalume::obs_tests {
namespace {

TEST(RealObsTest, RecordsAClipThatShowsTheEffect) {
#ifdef FRACTALUME_OBS_SANITIZED
    GTEST_SKIP() << "an instrumented module cannot be loaded into the uninstrumented obs";
#endif
    if (std::system("command -v obs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "obs-studio is not installed";
    const CommandResult checked =
        runProgram({FRACTALUME_SOURCE_DIR "/scripts/check-obs-recording", FRACTALUME_BUILD_DIR});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("GL errors in OBS's log: 0\n"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("[fractalume] draws with "), std::string::npos) << checked.out;
}

}  // namespace
}  // namespace fractalume::obs_tests
