/*
 * Opens the plugin session on first use and shares it between tests, then drives effect instances
 * through it. SetUp must succeed before the fixture's make functions run, since they dereference
 * session_ unchecked. Instances get their parameters on creation, and renderFrame then draws one
 * frame into a framebuffer.
 */
#include "tests/plugin/render/RenderHarness.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"

namespace fractalume::render_test {

ParameterValues restingParameters() {
    ParameterValues values{};
    values[kFlyEye] = 0.5f;
    return values;
}

ParameterValues restingParametersWith(std::initializer_list<std::pair<Parameter, float>> changes) {
    ParameterValues values = restingParameters();
    // Changes apply in list order, so a parameter named twice keeps its last value.
    for (const auto& [index, value] : changes)
        values[index] = value;
    return values;
}

PluginSession* renderSession(std::string* error) {
    static std::optional<PluginSession> session;
    static std::string failure;
    static bool attempted = false;
    if (!attempted) {
        // Set before opening, so a failed attempt is not repeated: later calls return null with
        // the same stored reason.
        attempted = true;
        // FRACTALUME_RENDER_TEST_PLUGIN runs the suite against another build of the plugin.
        const char* other = std::getenv("FRACTALUME_RENDER_TEST_PLUGIN");
        // An empty variable counts as unset and selects the built plugin.
        auto opened = PluginSession::open(other != nullptr && *other != '\0' ? other : builtPluginPath());
        if (opened) {
            session.emplace(std::move(opened).value());
        } else {
            failure = opened.error();
        }
    }
    if (error != nullptr)
        *error = failure;
    // The static optional keeps ownership; callers must not delete the pointer.
    return session ? &*session : nullptr;
}

void RenderTest::SetUp() {
    std::string error;
    session_ = renderSession(&error);
    // A fatal failure returns from SetUp here, so the null session is not dereferenced below, and
    // GoogleTest skips the test body.
    ASSERT_NE(session_, nullptr) << error;
    ASSERT_TRUE(session_->context().makeCurrent());
}

PluginInstance RenderTest::makeInstance(const ParameterValues& values) {
    PluginInstance instance = session_->makeInstance(host::PixelRect{0, 0, 64, 64});
    applyParameters(instance, values);
    return instance;
}

PluginInstance RenderTest::makeInstanceOnPath(const char* programs, const ParameterValues& values) {
    // Stays in scope until the instance is created and its parameters are set.
    const test_support::ScopedProgramPath path(programs);
    return makeInstance(values);
}

Framebuffer RenderTest::makeFramebuffer(int width, int height) {
    return session_->makeFramebuffer(width, height);
}

void applyParameters(PluginInstance& instance, const ParameterValues& values) {
    for (int index = 0; index < kParameterCount; ++index) {
        // A fatal assertion leaves only this function, so the remaining parameters stay unset
        // while the caller carries on unless it checks for the failure.
        ASSERT_EQ(instance.setParameter(static_cast<FFUInt32>(index), values[index]), FF_SUCCESS)
            << "parameter " << index;
    }
}

void renderFrame(PluginInstance& instance, const Texture& input, const Framebuffer& output) {
    renderFrame(instance, input, output.name(), output.rect());
}

void renderFrame(PluginInstance& instance, const Texture& input, GLuint framebuffer, const host::PixelRect& viewport) {
    ASSERT_EQ(instance.processFrame(input.name(), input.width(), input.height(), framebuffer, viewport), FF_SUCCESS);
}

}  // namespace fractalume::render_test
