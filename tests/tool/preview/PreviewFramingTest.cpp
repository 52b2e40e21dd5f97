// How the preview frames what it shows: the output at the input's size, fitted into the window
// with black bars, windowed and full screen; the panel inside the window through every resize,
// scrolling when the window is the smaller; and a status that stands still while paused.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/PreviewSession.h"
#include "tests/tool/preview/PreviewFixture.h"

namespace fractalume::preview_tests {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using tool_tests::loadPng;

// Whether needle appears in haystack with its top left corner at some (x, y) in the ranges.
bool appearsWithin(const host::Image& needle, const host::Image& haystack, int maxX, int maxY) {
    for (int y = 0; y <= maxY && y + needle.height() <= haystack.height(); ++y)
        for (int x = 0; x <= maxX && x + needle.width() <= haystack.width(); ++x) {
            bool same = true;
            for (int j = 0; same && j < needle.height(); ++j)
                for (int i = 0; same && i < needle.width(); ++i) {
                    const host::Rgba8 p = needle.pixel(i, j), q = haystack.pixel(x + i, y + j);
                    same = p.r == q.r && p.g == q.g && p.b == q.b;
                }
            if (same)
                return true;
        }
    return false;
}

// The lowest row of the panel: the last that is not all black in the panel's columns.
int panelBottom(const host::Image& screenshot, int left, int right) {
    for (int y = screenshot.height() - 1; y >= 0; --y)
        for (int x = left; x < right; ++x) {
            const host::Rgba8 p = screenshot.pixel(x, y);
            if (p.r || p.g || p.b)
                return y;
        }
    return -1;
}

TEST_F(Preview, ThePanelStaysInsideTheWindowThroughEveryResize) {
    // The effect keeps a black picture black, so only the panel shows and screenshots at
    // different window sizes compare pixel for pixel.
    const std::string black = session.folder().path("black.png");
    tool_tests::writePng(host::Image(1280, 720, host::Rgba8{0, 0, 0, 255}), black);
    start({"-i", black});
    session.press("space");
    const host::Image large = session.settledScreenshot();
    ASSERT_EQ(large.width(), 1280);
    ASSERT_EQ(large.height(), 720);
    const int bottom = panelBottom(large, 8, 300);
    ASSERT_GT(bottom, 300) << "no panel on the picture";

    session.resizeWindow(320, 240);
    const host::Image titleBar = crop(large, 8, 8, 200, 19);
    const host::Image small = session.screenshotWhen([&](const host::Image& shot) {
        return shot.width() == 320 && samePixels(titleBar, crop(shot, 0, 0, 200, 19));
    });
    ASSERT_EQ(small.width(), 320);
    EXPECT_TRUE(probeSamePicture(titleBar, crop(small, 0, 0, 200, 19), kExactChannels))
        << "at 320x240 the panel's title bar is whole, at the window's top left corner";
    // The panel's last line of text, found again once the panel has scrolled to its end.
    const host::Image lastLine = crop(large, 16, bottom - 8 - 12, 250, 12);
    EXPECT_FALSE(appearsWithin(lastLine, small, 20, 240)) << "the panel fits 320x240 without scrolling?";
    session.scrollDown(100, 120, 30);
    EXPECT_TRUE(appearsWithin(lastLine, session.screenshotWhen([&](const host::Image& shot) {
        return appearsWithin(lastLine, shot, 20, 240);
    }),
                              20, 240))
        << "the panel scrolls to its last line";

    session.resizeWindow(1, 1);
    session.resizeWindow(1280, 720);
    session.moveMouse(600, 500);
    const host::Image back = session.screenshotWhen([&](const host::Image& shot) { return samePixels(large, shot); });
    ASSERT_EQ(back.width(), 1280);
    // Scrolled to its end at 320x240, the panel is whole again at 1280x720: nothing to scroll.
    EXPECT_TRUE(probeSamePicture(large, back, kExactChannels)) << "back at 1280x720 the panel is as it was";
}

// The rectangle a picture of pictureWidth x pictureHeight fills when fitted into the window.
struct Fitted {
    int left, top, width, height;
};
Fitted fittedInto(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    if (static_cast<long long>(windowWidth) * pictureHeight < static_cast<long long>(windowHeight) * pictureWidth) {
        const int height = static_cast<int>(static_cast<long long>(windowWidth) * pictureHeight / pictureWidth);
        return {0, (windowHeight - height) / 2, windowWidth, height};
    }
    const int width = static_cast<int>(static_cast<long long>(windowHeight) * pictureWidth / pictureHeight);
    return {(windowWidth - width) / 2, 0, width, windowHeight};
}

bool looksFitted(const host::Image& screenshot, const host::Image& still) {
    const Fitted area = fittedInto(still.width(), still.height(), screenshot.width(), screenshot.height());
    const host::Image black(area.left, screenshot.height(), host::Rgba8{0, 0, 0, 255});
    return area.left > 0 && samePixels(black, crop(screenshot, 0, 0, area.left, screenshot.height())) &&
           meanDifference(crop(screenshot, area.left, area.top, area.width, area.height),
                          magnify(still, area.width, area.height)) < 1.5;
}

// The screenshot shows the still fitted into it, the rest black.
void expectFitted(const host::Image& screenshot, const host::Image& still) {
    const Fitted area = fittedInto(still.width(), still.height(), screenshot.width(), screenshot.height());
    SCOPED_TRACE(std::to_string(screenshot.width()) + "x" + std::to_string(screenshot.height()) + " window");
    const host::Image black = host::Image(area.left, screenshot.height(), host::Rgba8{0, 0, 0, 255});
    EXPECT_TRUE(probeSamePicture(black, crop(screenshot, 0, 0, area.left, screenshot.height()), kExactChannels))
        << "the bar on the left is black";
    EXPECT_TRUE(probeSamePicture(
        black, crop(screenshot, screenshot.width() - area.left, 0, area.left, screenshot.height()), kExactChannels))
        << "the bar on the right is black";
    const host::Image shown = crop(screenshot, area.left, area.top, area.width, area.height);
    EXPECT_LT(meanDifference(shown, magnify(still, area.width, area.height)), 1.5)
        << "the picture is the still, scaled with its shape kept";
}

class PreviewOnAFullHdScreen : public Preview {
protected:
    PreviewOnAFullHdScreen() : Preview("1920x1080x24") {}
};

TEST_F(PreviewOnAFullHdScreen, APortraitPhotoKeepsItsShapeWindowedAndFullScreen) {
    host::Image photo(512, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 512; ++x)
            photo.setPixel(x, y,
                           host::Rgba8{static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y * 255 / 599),
                                       static_cast<std::uint8_t>((x / 32 + y / 32) % 2 ? 220 : 40), 255});
    const std::string photoPath = session.folder().path("portrait.png");
    tool_tests::writePng(photo, photoPath);
    start({"-i", photoPath});
    session.press("space");
    session.press("Tab");
    const SavedStill still = session.saveStill();
    ASSERT_GT(still.frame, 0) << session.errors();
    const host::Image stillPicture = loadPng(still.path);
    ASSERT_EQ(stillPicture.width(), 512) << "the output takes the input's size, as render's does";
    ASSERT_EQ(stillPicture.height(), 600);
    EXPECT_TRUE(
        probeSamePicture(renderOf(renders, "render.png", {"-i", photoPath, "--frames", std::to_string(still.frame)}),
                         stillPicture, kExactChannels));
    EXPECT_TRUE(probeSamePicture(
        stillPicture, session.screenshotWhen([&](const host::Image& shot) { return samePixels(stillPicture, shot); }),
        kExactChannels))
        << "the window opens at the photo's own size";

    session.resizeWindow(1280, 720);
    expectFitted(session.screenshotWhen([&](const host::Image& shot) { return looksFitted(shot, stillPicture); }),
                 stillPicture);
    session.press("f");
    const host::Image fullScreen =
        session.screenshotWhen([&](const host::Image& shot) { return looksFitted(shot, stillPicture); });
    ASSERT_EQ(fullScreen.width(), 1920);
    ASSERT_EQ(fullScreen.height(), 1080);
    expectFitted(fullScreen, stillPicture);
}

// A portrait picture into a landscape output under each fit: the saved still is render's picture
// of the same fit, byte for byte (render's own tests check where the bars and the picture are).
class PreviewFit : public Preview, public ::testing::WithParamInterface<const char*> {};

TEST_P(PreviewFit, TheSavedStillIsRendersFittedPicture) {
    host::Image portrait(64, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
            portrait.setPixel(
                x, y, host::Rgba8{static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(2 * y), 128, 255});
    const std::string picture = session.folder().path("portrait.png");
    tool_tests::writePng(portrait, picture);
    const std::vector<std::string> fit = {"-i", picture, "--size", "256x144", "--fit", GetParam()};
    start(fit);
    session.press("space");
    const SavedStill still = session.saveStill();
    ASSERT_GT(still.frame, 0) << session.errors();
    const host::Image stillPicture = loadPng(still.path);
    std::vector<std::string> render = fit;
    render.insert(render.end(), {"--frames", std::to_string(still.frame)});
    EXPECT_TRUE(probeSamePicture(renderOf(renders, "render.png", render), stillPicture, kExactChannels));
    const bool bars = std::string(GetParam()) == "contain";
    EXPECT_EQ(stillPicture.pixel(0, 72) == (host::Rgba8{0, 0, 0, 255}), bars)
        << "black bars beside the picture only when it is contained";
}

INSTANTIATE_TEST_SUITE_P(Fits, PreviewFit, ::testing::Values("contain", "cover", "stretch"),
                         [](const auto& info) { return std::string(info.param); });

// A phone photo stored on its side (EXIF orientation 6) stands upright in the preview, as render
// shows it.
TEST_F(Preview, APhotoOnItsSideStandsUpright) {
    host::Image stored(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            stored.setPixel(x, y, x < 24 ? host::Rgba8{255, 0, 0, 255} : host::Rgba8{0, 0, 255, 255});
    const std::string photo = session.folder().path("photo.jpg");
    tool_tests::writeJpeg(stored, photo, 6);
    start({"-i", photo});
    session.press("space");
    const SavedStill still = session.saveStill();
    ASSERT_GT(still.frame, 0) << session.errors();
    const host::Image stillPicture = loadPng(still.path);
    ASSERT_EQ(stillPicture.width(), 32) << "the picture stands upright, as tall as it is seen";
    ASSERT_EQ(stillPicture.height(), 48);
    EXPECT_GT(stillPicture.pixel(16, 8).r, 200) << "the stored left half, red, is on top";
    EXPECT_GT(stillPicture.pixel(16, 40).b, 200) << "the stored right half, blue, is below";
    EXPECT_TRUE(
        probeSamePicture(renderOf(renders, "render.png", {"-i", photo, "--frames", std::to_string(still.frame)}),
                         stillPicture, kExactChannels));
}

TEST_F(Preview, TheStatusStandsStillWhilePausedAndMovesWhilePlaying) {
    start({"--size", "64x36"});
    // The panel's status lines, below its fifteen sliders.
    const auto status = [&] { return crop(session.screenshot(), 8, 8 + 27 + 15 * 23, 380, 60); };
    const host::Image playing = status();
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(meanDifference(playing, status()), 0.0) << "while playing the frame count and rate move";
    session.press("space");
    session.settledScreenshot();
    const host::Image paused = status();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(probeSamePicture(paused, status(), kExactChannels))
        << "while paused no frame is processed: the rate shown is no longer the window's";
}

}  // namespace
}  // namespace fractalume::preview_tests
