/*
 * Builds what a plugin test runs in: a GL context first, then the plugin library, both moved into
 * one session. Opening reports failure as a value, while the helpers and the fixture unwrap
 * results through valueOrFail.
 */
#include "tests/support/PluginSession.h"

#include <cstdlib>

#include "tests/support/ValueOrFail.h"

namespace fractalume::test_support {

std::string builtPluginPath() {
    return FRACTALUME_PLUGIN;
}

host::GlProfile sessionProfile() {
    const char* profile = std::getenv("FRACTALUME_TEST_GL_PROFILE");
    // The null test comes first because getenv gives null for an unset variable, and a std::string
    // must not be built from null. The match is exact, so "Core" still selects compatibility.
    return profile != nullptr && std::string(profile) == "core" ? host::GlProfile::Core
                                                                : host::GlProfile::Compatibility;
}

host::Expected<PluginSession> PluginSession::open(const std::string& pluginPath, host::SymbolVisibility visibility) {
    host::GlContextOptions options;
    options.profile = sessionProfile();
    auto context = host::GlContext::create(options);
    if (!context)
        return host::Error{"no GL context: " + context.error()};
    auto plugin = host::PluginLibrary::open(pluginPath, visibility);
    if (!plugin)
        return host::Error{"plugin not loaded: " + plugin.error()};
    return PluginSession(std::move(context).value(), std::move(plugin).value());
}

host::PluginInstance PluginSession::makeInstance(const host::PixelRect& viewport) const {
    return valueOrFail(host::PluginInstance::create(plugin_, viewport), "FF_INSTANTIATEGL");
}

host::Framebuffer PluginSession::makeFramebuffer(int width, int height) const {
    return valueOrFail(host::Framebuffer::create(width, height), "host framebuffer");
}

void SessionTest::SetUp() {
    session_.emplace(valueOrFail(PluginSession::open(), "plugin session"));
}

void SessionTest::TearDown() {
    // Ends the session here rather than when the fixture is destroyed.
    session_.reset();
}

}  // namespace fractalume::test_support
