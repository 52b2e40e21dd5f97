// What the preview's window tests share: where a person finds the panel's sliders, a fixture with
// one preview session that ends it with Escape, render's picture of the same values, and the
// comparisons of a screenshot with a still.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Image.h"
#include "tests/support/PreviewSession.h"

namespace fractalume::preview_tests {

// Where a person finds the panel's sliders: the panel's top left corner is at (8, 8), its title
// bar and padding take 27 pixels, and each parameter row is 23 pixels high with its slider from
// x = 118 to x = 268.
constexpr int kSliderLeft = 118;
constexpr int kSliderWidth = 150;
constexpr int sliderRowCentre(int index) {
    return 8 + 27 + index * 23 + 9;
}
constexpr int kLucyIndex = 0;
constexpr int kHueIndex = 2;

// `fractalume render ARGUMENTS -o folder/name`, which must succeed; the picture it wrote.
host::Image renderOf(const ScratchFolder& folder, const std::string& name, std::vector<std::string> arguments);

// A box-filtered copy of part of an image at the given size.
host::Image shrink(const host::Image& image, int left, int top, int width, int height, int toWidth, int toHeight);
// The picture magnified to width x height with linear filtering, as GL's blit does it.
host::Image magnify(const host::Image& image, int width, int height);
// The mean difference of the colour channels, 0 to 255; the images are of one size.
double meanDifference(const host::Image& a, const host::Image& b);
// Of one size and alike in every byte.
bool samePixels(const host::Image& a, const host::Image& b);
// The part of image whose top left corner is (left, top).
host::Image crop(const host::Image& image, int left, int top, int width, int height);

class Preview : public ::testing::Test {
protected:
    // screen: the session's X screen, as Xvfb takes it.
    explicit Preview(const std::string& screen = "1280x1024x24") : session(screen) {}
    void start(const std::vector<std::string>& arguments) {
        session.start(arguments);
        ASSERT_TRUE(session.waitUntilShowing()) << session.errors();
    }
    void TearDown() override {
        if (session.previewWindowCount() == 0)
            return;
        session.press("Escape");
        EXPECT_EQ(session.waitForExit(), 0) << session.errors();
        EXPECT_EQ(session.previewWindowCount(), 0);
    }
    PreviewSession session;
    ScratchFolder renders;
};

}  // namespace fractalume::preview_tests
