// What a host holds while it works with the plugin: a GL context current on this thread and the
// built plugin library loaded with dlopen, as a host loads it. Instances are made in that context
// and talked to through plugMain only.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/Framebuffer.h"
#include "host/GlContext.h"
#include "host/PixelRect.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

namespace fractalume::test_support {

// The plugin this test program was built with.
std::string builtPluginPath();

// The profile of the sessions' contexts: a core profile when FRACTALUME_TEST_GL_PROFILE is
// "core" (how CTest runs a group a second time), a compatibility profile otherwise.
host::GlProfile sessionProfile();

class PluginSession {
public:
    static host::Expected<PluginSession> open(const std::string& pluginPath = builtPluginPath(),
                                              host::SymbolVisibility visibility = host::SymbolVisibility::Local);

    host::GlContext& context() { return context_; }
    host::PluginLibrary& plugin() { return plugin_; }
    const host::PluginLibrary& plugin() const { return plugin_; }

    // The test fails when the plugin refuses the instance or GL cannot make the object.
    host::PluginInstance makeInstance(const host::PixelRect& viewport) const;
    host::Framebuffer makeFramebuffer(int width, int height) const;

private:
    PluginSession(host::GlContext context, host::PluginLibrary plugin)
        : context_(std::move(context)), plugin_(std::move(plugin)) {}

    // The context is declared first, so it outlives the library (members go in reverse order).
    host::GlContext context_;
    host::PluginLibrary plugin_;
};

// A fresh session for every test: its own context and a library loaded for it alone.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    PluginSession& session() { return *session_; }
    const host::PluginLibrary& plugin() const { return session_->plugin(); }

private:
    std::optional<PluginSession> session_;
};

}  // namespace fractalume::test_support
