// Framebuffer 0, the context's own hidden pbuffer, can be drawn into and read back without X
// errors, on the display in $DISPLAY and on a private Xvfb alike. That lets a test paint it a
// marker colour and later see whether anything else drew there.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/TextureTransfer.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ValueOrFail.h"

// Last: Xlib defines macros such as None and Bool that collide with names in GoogleTest.
#include <GL/glx.h>
#include <X11/Xlib.h>

using namespace fractalume::host;
using namespace fractalume::test_support;

namespace {

// Collects X errors instead of letting Xlib end the process on the first one.
class XErrorLog {
public:
    XErrorLog() : previous_(XSetErrorHandler(record)) { log().clear(); }
    ~XErrorLog() { XSetErrorHandler(previous_); }
    XErrorLog(const XErrorLog&) = delete;
    XErrorLog& operator=(const XErrorLog&) = delete;

    // What the server refused among the requests it has answered; empty when nothing.
    const std::string& seen() const { return log(); }

private:
    static std::string& log() {
        static std::string text;
        return text;
    }
    static int record(Display* display, XErrorEvent* event) {
        char name[128] = {};
        XGetErrorText(display, event->error_code, name, sizeof name);
        std::ostringstream line;
        line << name << " on request " << int(event->request_code) << "." << int(event->minor_code) << "; ";
        log() += line.str();
        return 0;
    }

    int (*previous_)(Display*, XErrorEvent*);
};

// Exact: a cleared colour given in 1/255 steps is stored in 8 bits without rounding.
testing::AssertionResult filledWith(const Image& image, Rgba8 expected) {
    return probeSamePicture(Image(image.width(), image.height(), expected), image, kExactChannels);
}

void clearTo(Rgba8 c) {
    glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

constexpr int kWidth = 48;
constexpr int kHeight = 32;
constexpr PixelRect kWholePbuffer{0, 0, kWidth, kHeight};
constexpr Rgba8 kMarker{51, 102, 204, 255};
constexpr Rgba8 kOffscreen{250, 125, 5, 255};

struct Server {
    const char* name;
    bool forcePrivateServer;
};
void PrintTo(const Server& server, std::ostream* out) {
    *out << server.name;
}

}  // namespace

class DefaultFramebuffer : public testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        GlContextOptions options;
        options.forcePrivateServer = GetParam().forcePrivateServer;
        options.pbufferWidth = kWidth;
        options.pbufferHeight = kHeight;
        auto created = valueOrFail(GlContext::create(options), "GL context");
        context_ = std::make_unique<GlContext>(std::move(created));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        // The front buffer may reach the pbuffer as late as the context's release; closing the
        // connection waits for the server's answer to every request.
        const std::string displayName = context_ ? context_->displayName() : "";
        context_.reset();
        EXPECT_EQ(errors_.seen(), "") << "on display " << displayName;
    }

    XErrorLog errors_;  // outlives the context
    std::unique_ptr<GlContext> context_;
};

TEST_P(DefaultFramebuffer, ClearedColourReadsBack) {
    clearTo(kMarker);
    const Image seen = readPixels(0, kWholePbuffer);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(filledWith(seen, kMarker)) << "on display " << context_->displayName();
}

TEST_P(DefaultFramebuffer, KeepsItsColourWhileAFramebufferObjectIsDrawn) {
    clearTo(kMarker);
    {
        auto offscreen = valueOrFail(Framebuffer::create(kWidth, kHeight), "host framebuffer");
        offscreen.bind();
        clearTo(kOffscreen);
        EXPECT_TRUE(filledWith(readFramebuffer(offscreen), kOffscreen));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(filledWith(readPixels(0, kWholePbuffer), kMarker)) << "on display " << context_->displayName();
}

INSTANTIATE_TEST_SUITE_P(Servers, DefaultFramebuffer,
                         testing::Values(Server{"DisplayFromEnvironment", false}, Server{"PrivateXvfb", true}),
                         [](const auto& info) { return std::string(info.param.name); });
