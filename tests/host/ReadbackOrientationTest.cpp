// Pictures keep their orientation between memory and GL: a readback returns the top row first,
// an upload puts the image's top row at the top of the texture (v = 1), and float targets keep
// values that 8 bits cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/TestCard.h"
#include "host/TextureTransfer.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using fractalume::test_support::kExactChannels;
using fractalume::test_support::probeImagePixel;
using fractalume::test_support::probeSamePicture;
using fractalume::test_support::valueOrFail;

namespace {

// Exact: these pictures are made of cleared colours that 8 bits store without rounding.
testing::AssertionResult pixelIs(const Image& image, int x, int y, Rgba8 expected) {
    return probeImagePixel(image, x, y, expected, kExactChannels);
}

void clearRect(const PixelRect& rect, float r, float g, float b, float a) {
    glScissor(rect.x, rect.y, rect.width, rect.height);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};

}  // namespace

class Readback : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto created = GlContext::create();
        if (created)
            context_ = std::make_unique<GlContext>(std::move(created).value());
        else
            contextError_ = created.error();
    }
    static void TearDownTestSuite() { context_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(context_) << contextError_;
        ASSERT_TRUE(context_->makeCurrent());
    }
    void TearDown() override { glDisable(GL_SCISSOR_TEST); }

    static std::unique_ptr<GlContext> context_;
    static std::string contextError_;
};
std::unique_ptr<GlContext> Readback::context_;
std::string Readback::contextError_;

// A 12x8 target: red in GL's lower-left corner, green in the upper-left, blue in the upper-right.
TEST_F(Readback, FramebufferComesBackTopRowFirst) {
    auto target = valueOrFail(Framebuffer::create(12, 8), "host framebuffer");
    target.bind();
    glEnable(GL_SCISSOR_TEST);
    clearRect(target.rect(), 0, 0, 0, 1);
    clearRect({0, 0, 3, 2}, 1, 0, 0, 1);
    clearRect({0, 6, 3, 2}, 0, 1, 0, 1);
    clearRect({9, 6, 3, 2}, 0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);

    const Image image = readFramebuffer(target);
    ASSERT_EQ(image.width(), 12);
    ASSERT_EQ(image.height(), 8);
    EXPECT_TRUE(pixelIs(image, 0, 0, kGreen));
    EXPECT_TRUE(pixelIs(image, 2, 1, kGreen));
    EXPECT_TRUE(pixelIs(image, 11, 0, kBlue));
    EXPECT_TRUE(pixelIs(image, 0, 7, kRed));
    EXPECT_TRUE(pixelIs(image, 2, 6, kRed));
    EXPECT_TRUE(pixelIs(image, 3, 7, kBlack));
    EXPECT_TRUE(pixelIs(image, 11, 7, kBlack));
    EXPECT_TRUE(pixelIs(image, 0, 2, kBlack));
}

TEST_F(Readback, RectangleGivenFromTopLeftReadsThatRegion) {
    auto target = valueOrFail(Framebuffer::create(10, 10), "host framebuffer");
    target.bind();
    glEnable(GL_SCISSOR_TEST);
    clearRect(target.rect(), 0, 0, 0, 1);
    // Image rows 1..2, columns 4..6 from the top left, i.e. GL rows 7..8.
    clearRect(glRectFromTopLeft(4, 1, 3, 2, 10), 0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);

    const Image region = readPixels(target.name(), glRectFromTopLeft(3, 0, 5, 4, 10));
    ASSERT_EQ(region.width(), 5);
    ASSERT_EQ(region.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_TRUE(pixelIs(region, x, y, inside ? kBlue : kBlack));
        }
}

TEST_F(Readback, UploadedImagePutsItsTopRowAtTheTopOfTheTexture) {
    const Image card = makeTestCard(40, 24);
    auto texture = valueOrFail(uploadImage(card), "input texture");

    // GL hands back texture rows bottom first: its row 0 must be the image's bottom row.
    std::vector<std::uint8_t> glRows(static_cast<size_t>(card.width() * card.height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, glRows.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    for (int x = 0; x < card.width(); ++x) {
        const Rgba8 bottom = card.pixel(x, card.height() - 1);
        const std::uint8_t* texel = &glRows[static_cast<size_t>(x) * 4];
        ASSERT_EQ((Rgba8{texel[0], texel[1], texel[2], texel[3]}), bottom) << "texture row 0, column " << x;
    }

    // And a framebuffer on that texture reads back as the original picture, marker top left.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    FramebufferName owner(framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    const Image back = readPixels(framebuffer, {0, 0, card.width(), card.height()});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(probeSamePicture(card, back, kExactChannels));
    EXPECT_TRUE(pixelIs(back, 0, testCardMarkerSize(40, 24) - 1, kTestCardMarkerColour));
}

TEST_F(Readback, FloatTargetKeepsValuesBeyondEightBits) {
    auto target = valueOrFail(Framebuffer::create(4, 4, PixelFormat::RGBA32F), "host framebuffer");
    target.bind();
    clearRect(target.rect(), 0.1234f, 1.5f, -0.25f, 0.75f);
    const FloatImage image = readFloatFramebuffer(target);
    const RgbaF seen = image.pixel(3, 0);
    EXPECT_FLOAT_EQ(seen.r, 0.1234f);
    EXPECT_FLOAT_EQ(seen.g, 1.5f);
    EXPECT_FLOAT_EQ(seen.b, -0.25f);
    EXPECT_FLOAT_EQ(seen.a, 0.75f);
}

TEST_F(Readback, UvTextureEncodesItsOwnCoordinates) {
    auto texture = valueOrFail(makeUvTexture(8, 4), "input texture");
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    FramebufferName owner(framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
    const FloatImage image = readFloatPixels(framebuffer, {0, 0, 8, 4});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Top-left pixel of the picture: u at its centre is 1/16, v at its centre is 7/8.
    EXPECT_FLOAT_EQ(image.pixel(0, 0).r, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(image.pixel(0, 0).g, 7.0f / 8.0f);
    EXPECT_FLOAT_EQ(image.pixel(7, 3).r, 15.0f / 16.0f);
    EXPECT_FLOAT_EQ(image.pixel(7, 3).g, 1.0f / 8.0f);
}
