/*
 * Creates the GL context and loads the plugin on first use, then serves both to every test from
 * one static RenderEnvironment. RenderTest::SetUp fetches that environment and makes its context
 * current, which the factory methods and the frames drawn later depend on. Parameter sets start
 * from the resting values and reach an instance one index at a time through applyParameters.
 */
#include "tests/render/RenderHarness.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace fractalume::render_test {

ParameterValues restingParameters() {
    ParameterValues values{};
    values[kFlyEye] = 0.5f;
    return values;
}

ParameterValues restingParametersWith(std::initializer_list<std::pair<Parameter, float>> changes) {
    ParameterValues values = restingParameters();
    // Changes are applied in list order, so the last one wins when an index appears twice.
    for (const auto& [index, value] : changes) values[index] = value;
    return values;
}

RenderEnvironment* renderEnvironment(std::string* error) {
    static std::unique_ptr<RenderEnvironment> environment;
    static std::string failure;
    // Set before the attempt, so a failure is remembered as well: later calls return null with the
    // same reason instead of trying again.
    static bool attempted = false;
    if (!attempted) {
        attempted = true;
        auto context = host::GlContext::create();
        if (!context) {
            failure = "no GL context: " + context.error();
        } else {
            // FRACTALUME_RENDER_TEST_PLUGIN runs the suite against another build of the plugin.
            const char* other = std::getenv("FRACTALUME_RENDER_TEST_PLUGIN");
            // A variable that is set but empty counts as unset and selects the default plugin.
            auto plugin = host::PluginLibrary::open(other != nullptr && *other != '\0' ? other : FRACTALUME_PLUGIN);
            if (!plugin) {
                failure = "plugin not loaded: " + plugin.error();
            } else {
                // The context is the first member and so is destroyed last: the library goes while
                // the context still exists.
                environment.reset(new RenderEnvironment{std::move(context).value(), std::move(plugin).value()});
            }
        }
    }
    // Written on every call; after a success the text is empty.
    if (error != nullptr) *error = failure;
    return environment.get();
}

void RenderTest::SetUp() {
    std::string error;
    environment_ = renderEnvironment(&error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use environment_
    // without checking it for null.
    ASSERT_NE(environment_, nullptr) << error;
    ASSERT_TRUE(environment_->context.makeCurrent());
}

PluginInstance RenderTest::makeInstance(const ParameterValues& values) {
    auto instance = PluginInstance::create(environment_->plugin, host::PixelRect{0, 0, 64, 64});
    if (!instance) {
        // ASSERT macros return without a value and cannot be used in a function that returns an
        // instance. The failure is recorded here and the exception ends the test.
        ADD_FAILURE() << instance.error();
        throw std::runtime_error(instance.error());
    }
    applyParameters(*instance, values);
    return std::move(instance).value();
}

Framebuffer RenderTest::makeFramebuffer(int width, int height) {
    auto framebuffer = Framebuffer::create(width, height);
    if (!framebuffer) {
        ADD_FAILURE() << framebuffer.error();
        throw std::runtime_error(framebuffer.error());
    }
    return std::move(framebuffer).value();
}

void applyParameters(PluginInstance& instance, const ParameterValues& values) {
    for (int index = 0; index < kParameterCount; ++index) {
        // A refused parameter ends this loop and marks the test failed, but control still returns
        // to the caller.
        ASSERT_EQ(instance.setParameter(static_cast<FFUInt32>(index), values[index]), FF_SUCCESS) << "parameter " << index;
    }
}

void renderFrame(PluginInstance& instance, const Texture& input, const Framebuffer& output) {
    renderFrame(instance, input, output.name(), output.rect());
}

void renderFrame(PluginInstance& instance, const Texture& input, GLuint framebuffer, const host::PixelRect& viewport) {
    // Input size and viewport are passed with each frame, so one instance can be driven at
    // changing sizes.
    ASSERT_EQ(instance.processFrame(input.name(), input.width(), input.height(), framebuffer, viewport), FF_SUCCESS);
}

}  // namespace fractalume::render_test
