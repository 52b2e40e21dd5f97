// `fractalume preview` in a real window, driven through the keyboard, the mouse and the files it
// saves, and compared with `fractalume render` of the same values and frame count.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/ImageFile.h"
#include "tests/support/PreviewSession.h"
#include "tests/tool/preview/PreviewFixture.h"

namespace fractalume::preview_tests {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using tool_tests::loadPng;

// Handed to both the preview and render, so that the two draw from the same size and values and
// any difference is in how they draw.
const std::vector<std::string> kLook = {"--size", "256x144", "--set", "Hue=0.2", "--set", "Cell Spin=0.3"};

// Uses the paused frame's number as the frame count for render, then compares the files, and last
// the window itself against the saved still.
TEST_F(Preview, ShowsWhatRenderWritesAndPausesAndSteps) {
    start(kLook);
    session.press("space");
    const SavedStill paused = session.saveStill();
    ASSERT_GT(paused.frame, 0) << session.output();
    std::vector<std::string> render = kLook;
    // The frame count goes in last on purpose: the stepped comparison below replaces it through
    // render.back().
    render.insert(render.end(), {"--frames", std::to_string(paused.frame)});
    const host::Image expected = renderOf(renders, "paused.png", render);
    EXPECT_TRUE(probeSamePicture(expected, loadPng(paused.path), kExactChannels))
        << "the saved still is what render writes";
    // Stricter than the pixel check before it, which would accept the same picture encoded
    // differently; that one runs first because it tells a wrong picture from a wrong encoding.
    EXPECT_EQ(tool_tests::readFile(paused.path), tool_tests::readFile(renders.path("paused.png")))
        << "the saved still is byte for byte the file render writes";

    // Long enough for several frames if the pause did not hold; without the wait, an equal frame
    // number would prove little.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(session.saveStill().frame, paused.frame) << "paused, no frame was rendered";
    session.press("period");
    const SavedStill stepped = session.saveStill();
    EXPECT_EQ(stepped.frame, paused.frame + 1);
    render.back() = std::to_string(stepped.frame);
    EXPECT_TRUE(probeSamePicture(renderOf(renders, "stepped.png", render), loadPng(stepped.path), kExactChannels));

    // On screen: the 256x144 picture is shown 4x, the panel over its top left.
    const host::Image withPanel = session.screenshot();
    ASSERT_EQ(withPanel.width(), 1024);
    ASSERT_EQ(withPanel.height(), 576);
    const host::Image steppedExpected = loadPng(stepped.path);
    // Both sides cover the same part of the picture. At 4x, the window's 256x144 area at (8, 8) is
    // the picture's 64x36 area at (2, 2), and shrinking it to 64x36 lets the two be compared pixel
    // for pixel.
    const host::Image panelArea = shrink(withPanel, 8, 8, 256, 144, 64, 36);
    const host::Image pictureThere = shrink(steppedExpected, 2, 2, 64, 36, 64, 36);
    EXPECT_GT(meanDifference(panelArea, pictureThere), 20.0) << "the panel covers the picture's top left";
    session.press("Tab");
    const host::Image picture = session.screenshot();
    // A small mean difference is allowed here, as the window's scaling need not round as magnify
    // does; only the saved stills are compared exactly.
    EXPECT_LT(meanDifference(picture, magnify(steppedExpected, 1024, 576)), 1.0)
        << "with the panel hidden the window shows the picture, scaled";
}

// Follows one value from the mouse to the preset file, the picture and a separate render. Stills
// are taken paused, before and after, while the drag itself happens with the preview running.
TEST_F(Preview, ADraggedSliderReachesThePresetThePictureAndRender) {
    start({"--size", "256x144", "--set", "Hue=0.2"});
    session.press("space");
    const SavedStill before = session.saveStill();
    session.press("space");
    session.drag(kSliderLeft + kSliderWidth / 5, sliderRowCentre(kHueIndex), kSliderLeft + kSliderWidth * 3 / 4);
    session.press("space");
    const SavedStill after = session.saveStill();
    const std::string preset = session.savePreset();
    ASSERT_FALSE(preset.empty()) << session.output();

    const std::string text = tool_tests::readFile(preset);
    const auto hue = text.find("\"Hue\": ");
    ASSERT_NE(hue, std::string::npos) << text;
    // 7 is the length of the searched text, quotes, colon and space included, so the number starts
    // right there.
    const double value = std::stod(text.substr(hue + 7));
    // The drag ends at three quarters of the slider. The bounds lie 0.15 either side of 0.75, so
    // the handle's exact geometry does not matter, while the starting 0.2 is well outside.
    EXPECT_GT(value, 0.6) << text;
    EXPECT_LT(value, 0.9) << text;
    EXPECT_NE(text.find("\"Fly-Eye\": 0.5"), std::string::npos) << "the other values are kept: " << text;
    EXPECT_GT(meanDifference(loadPng(before.path), loadPng(after.path)), 10.0) << "the hue did not turn";

    // Hue has no memory between frames, so render with the saved preset agrees at once.
    const host::Image rendered = renderOf(
        renders, "preset.png", {"--size", "256x144", "--preset", preset, "--frames", std::to_string(after.frame)});
    EXPECT_TRUE(probeSamePicture(rendered, loadPng(after.path), kExactChannels));
}

// Compares against renders with Trails at 0: before the resize the picture must differ from one,
// and on the first frame after it must match one exactly.
TEST_F(Preview, AResizeRestartsTheTrails) {
    // Travelling rings leave trails; with --size window the effect renders at the window's size.
    const std::vector<std::string> look = {"--set", "Lucy=0.6", "--set", "Trails=0.9"};
    std::vector<std::string> arguments = look;
    arguments.insert(arguments.end(), {"--size", "window"});
    start(arguments);
    session.resizeWindow(320, 180);
    // Lets frames run at 320x180 so that trails build up before the pause.
    std::this_thread::sleep_for(500ms);
    session.press("space");
    const SavedStill trailed = session.saveStill();
    ASSERT_GT(trailed.frame, 0);
    // Renders the same rings with no trails at a given size and frame count. The count has to
    // match the still's, or the rings would stand elsewhere and the pictures differ for that
    // reason.
    const auto noTrails = [&](const std::string& name, const std::string& size, int frames) {
        return renderOf(renders, name,
                        {"--size", size, "--set", "Lucy=0.6", "--set", "Trails=0", "--frames", std::to_string(frames)});
    };
    const host::Image trailedPicture = loadPng(trailed.path);
    ASSERT_EQ(trailedPicture.width(), 320);
    // Looser than kExactChannels, so that a tiny difference in a channel does not pass for a
    // trail.
    EXPECT_FALSE(probeSamePicture(noTrails("before.png", "320x180", trailed.frame), trailedPicture,
                                  ChannelTolerance{kStoredChannelBits, 8}))
        << "the trails show before the resize";

    // Resized while paused, then stepped once, so the still shows the very first frame at 400x240.
    // Left running, the preview could have built new trails before the save.
    session.resizeWindow(400, 240);
    session.press("period");
    const SavedStill resized = session.saveStill();
    // The resize clears the trails but not the count: the number goes on from the frame before.
    EXPECT_EQ(resized.frame, trailed.frame + 1);
    const host::Image resizedPicture = loadPng(resized.path);
    ASSERT_EQ(resizedPicture.width(), 400);
    ASSERT_EQ(resizedPicture.height(), 240);
    EXPECT_TRUE(probeSamePicture(noTrails("after.png", "400x240", resized.frame), resizedPicture, kExactChannels))
        << "the first frame at the new size has no trail yet";
}

TEST_F(Preview, AVideoInputStartsAgainAtItsEnd) {
    // Half a second of red, then half a second of blue.
    const std::string clip = session.folder().path("clip.mp4");
    // Each colour lasts 0.5 s at 30 frames a second, 15 frames, so the whole clip has 30.
    const std::string make =
        "ffmpeg -v error -f lavfi -i color=red:s=64x36:r=30:d=0.5 -f lavfi -i "
        "color=blue:s=64x36:r=30:d=0.5 -filter_complex concat=n=2:v=1 -pix_fmt yuv420p " +
        clip;
    ASSERT_EQ(std::system(make.c_str()), 0);
    start({"-i", clip});
    // A busy machine may be past the first red before the first still: watch until red, blue
    // and red again have been seen, for as long as several turns of the clip take there.
    std::vector<char> seen;
    // The clip holds red and then blue just once, so red after blue can only come from a new
    // start. Starting late does no harm: blue, red, blue, red still contains the pattern.
    const auto seenInOrder = [&] { return std::string(seen.begin(), seen.end()).find("rbr") != std::string::npos; };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!seenInOrder() && std::chrono::steady_clock::now() < deadline) {
        const SavedStill still = session.saveStill();
        ASSERT_FALSE(still.path.empty());
        const host::RgbaF mean = tool_tests::meanColour(loadPng(still.path), 0, 0, 64, 36);
        // One channel must be clearly high and the other clearly low, which leaves room for the
        // loss in video coding. A mean of 0.9 red and 0.1 blue is 'r'; anything in between is '?'
        // and is not recorded.
        const char colour = mean.r > 0.7f && mean.b < 0.3f ? 'r' : mean.b > 0.7f && mean.r < 0.3f ? 'b' : '?';
        // Only changes are recorded, so stills of red, red, blue, blue, red become "rbr" however
        // many fall within one colour.
        if (colour != '?' && (seen.empty() || seen.back() != colour))
            seen.push_back(colour);
    }
    const std::string order(seen.begin(), seen.end());
    EXPECT_NE(order.find("rbr"), std::string::npos) << "colours in order: " << order;
}

// One start that must fail. The label becomes the end of the test's name, so it may hold only
// letters, digits and underscores, and the message is a part the error line must contain.
struct RefusedStart {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const char* message;
};

class PreviewRefuses : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(PreviewRefuses, WithOneLineAndNoWindow) {
    PreviewSession session;
    // A copy, since the parameter is const and the bad file's path is known only once the session
    // has its scratch folder.
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments)
        if (argument == "BAD_FILE") {
            // BAD_FILE stands for a file written here: it exists and has a picture's extension, so
            // the refusal must come from its contents.
            argument = session.folder().path("broken.png");
            tool_tests::writeFile(argument, "not a picture at all");
        }
    session.start(arguments, GetParam().environment);
    EXPECT_EQ(session.waitForExit(), 1);
    const std::string errors = session.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
    EXPECT_EQ(session.previewWindowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PreviewRefuses,
    ::testing::Values(RefusedStart{"BadInputFile", {"-i", "BAD_FILE"}, {}, "fractalume preview: cannot read image '"},
                      RefusedStart{"MissingCamera",
                                   {"-i", "/dev/video97"},
                                   {},
                                   "fractalume preview: cannot open camera '/dev/video97': No such file or directory"},
                      RefusedStart{"NoDisplay",
                                   {},
                                   {"DISPLAY="},
                                   "needs a display and $DISPLAY is not set; 'fractalume render' and "
                                   "'fractalume sheet' work without one"}),
    [](const auto& info) { return std::string(info.param.label); });

// The process id of the Xvfb that `parent` started, or 0.
pid_t xvfbChildOf(pid_t parent) {
    // Reads the first four fields of each process's stat file: id, name in brackets, state and
    // parent id. Entries that are no process, or one that ends during the scan, fail to open or
    // parse and are passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        pid_t pid = 0;
        std::string name;
        char state = 0;
        pid_t parentPid = 0;
        if (stat >> pid >> name >> state >> parentPid && parentPid == parent && name == "(Xvfb)")
            return pid;
    }
    return 0;
}

TEST(PreviewOffscreen, RunsOnAPrivateServerWithoutADisplayAndTakesItAway) {
    PreviewSession session;
    session.start({"--offscreen", "--size", "64x36"}, {"DISPLAY="});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string output;
    // Polls the output, since the server takes a while to start. If the command fails instead, the
    // deadline ends the loop and the ASSERT prints its errors.
    while (std::chrono::steady_clock::now() < deadline && output.find("offscreen on :") == std::string::npos) {
        std::this_thread::sleep_for(50ms);
        output = session.output();
    }
    const auto at = output.find("offscreen on :");
    ASSERT_NE(at, std::string::npos) << session.errors();
    // 14 is the length of "offscreen on :", and the number ends before the semicolon: "offscreen
    // on :99;" gives "99", whose socket is X99.
    const std::string display = output.substr(at + 14, output.find(';', at) - at - 14);
    const std::string socket = "/tmp/.X11-unix/X" + display;
    EXPECT_TRUE(std::filesystem::exists(socket));
    // Once the command has exited, another test's server may already have taken the same display
    // number, so the socket proves nothing then: the server's own process is what must be gone.
    const pid_t server = xvfbChildOf(session.pid());
    ASSERT_GT(server, 0) << "no Xvfb process started by the command";
    session.interrupt();
    // 130 is 128 plus 2, the number of SIGINT, the usual status for a command stopped by Ctrl-C.
    EXPECT_EQ(session.waitForExit(), 130) << session.errors();
    // Signal 0 sends nothing and only asks whether the process exists. ESRCH is required because
    // kill also fails with EPERM, for a process that is still there.
    EXPECT_TRUE(kill(server, 0) != 0 && errno == ESRCH) << "the private server (process " << server << ") is gone";
}

}  // namespace
}  // namespace fractalume::preview_tests
