// The OBS filter in an OBS installed by name beside the package, in a root of its own (OBS brings
// an X server's worth of libraries; the group's root stays without them): libobs loads the
// installed module from OBS's plugin folder, the module finds the installed plugin, and the
// frames it draws are those of the installed `fractalume render`. The headless OBS host of the
// obs group drives libobs there, as OBS itself does, on a private Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/TestCard.h"
#include "tests/clean_system/CleanRoot.h"
#include "tests/support/ToolTestSupport.h"

namespace fractalume::clean_system_tests {
namespace {

constexpr int kFrames = 5;

TEST(InstalledObsTest, LoadsTheModuleFromItsFolderAndDrawsWhatRenderDraws) {
    const OwnRoot root("obs");
    ASSERT_EQ(root.failure(), "");
    ASSERT_NO_FATAL_FAILURE(installPackage(root.path()));
    const auto installed = aptGet("install --no-install-recommends obs-studio xvfb xauth", root.path());
    ASSERT_EQ(installed.exitStatus, 0) << installed.output;

    const std::string folder = userFolder("obs", root.path());
    const std::string host = folder + "/obs_headless_host";
    std::filesystem::copy_file(FRACTALUME_OBS_HOST, outside(host, root.path()));
    tool_tests::writePng(host::makeTestCard(64, 36), outside(folder + "/card.png", root.path()).string());
    const std::string settings = " --set Lucy=0.6 --set 'Cell Spin'=0.4 --set Trails=0.5";
    const auto rendered = asUser("fractalume render --profile core -i " + folder + "/card.png -o " + folder +
                                     "/render.png --frames " + std::to_string(kFrames) + settings,
                                 root.path());
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.output;

    const std::string command = "xvfb-run -a " + host +
                                " --module /usr/lib/x86_64-linux-gnu/obs-plugins/fractalume.so"
                                " --module-data /usr/share/obs/obs-plugins/fractalume --canvas 64x36 --log " +
                                folder + "/obs.log source a " + folder +
                                "/card.png set a Lucy 0.6 set a 'Cell Spin' 0.4 set a Trails 0.5 run " +
                                std::to_string(kFrames) + " " + folder + "/obs.png";
    const auto shown = asUser(command, root.path());
    const std::string log = package_tests::readFile(outside(folder + "/obs.log", root.path()));
    ASSERT_EQ(shown.exitStatus, 0) << command << "\n" << shown.output << log;
    EXPECT_NE(log.find("[fractalume] draws with /usr/lib/x86_64-linux-gnu/fractalume/QIRVFractalume.so\n"),
              std::string::npos)
        << log;
    const auto drawn = tool_tests::loadPng(outside(folder + "/obs.png", root.path()).string());
    const auto expected = tool_tests::loadPng(outside(folder + "/render.png", root.path()).string());
    ASSERT_EQ(drawn.width(), expected.width());
    ASSERT_EQ(drawn.height(), expected.height());
    // Colour only: what alpha a canvas keeps is OBS's business, and the effect's output is opaque.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < drawn.bytes().size(); ++i)
        differing += i % 4 != 3 && drawn.bytes()[i] != expected.bytes()[i];
    EXPECT_EQ(differing, 0u) << "of OBS's frame " << kFrames << "'s colour bytes differ from render's";
}

}  // namespace
}  // namespace fractalume::clean_system_tests
