// The fixture every foundation test starts from: the built plugin library freshly loaded with
// dlopen(RTLD_NOW | RTLD_LOCAL), as a host loads it, so the first request of a test is the
// first request the library has ever seen. On tear-down it is deinitialised and unloaded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "host/PluginLibrary.h"
#include "sdk/ffgl/FFGL.h"
#include "tests/plugin/foundation/AnswerChecks.h"
#include "tests/support/PluginSession.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::foundation {

// Everything a host can read of one parameter before it makes an instance.
struct ParameterRow {
    FFUInt32 index;
    const char* name;
    float defaultValue;
    const char* defaultDisplay;
};

// The published table, index order: what the plugin must answer.
inline constexpr ParameterRow kParameterRows[] = {
    {0, "Lucy", 0.0f, "0.000000"},         {1, "Tile Shuffle", 0.0f, "0.000000"}, {2, "Hue", 0.0f, "0.000000"},
    {3, "Beat Pulse", 0.0f, "0.000000"},   {4, "Fly-Eye", 0.5f, "0.500000"},      {5, "Dir Blur", 0.0f, "0.000000"},
    {6, "Blur Vibe", 0.0f, "0.000000"},    {7, "Cell Spin", 0.0f, "0.000000"},    {8, "HBars Count", 0.0f, "0.000000"},
    {9, "HBars Level", 0.0f, "0.000000"},  {10, "HBars Speed", 0.0f, "0.000000"}, {11, "VBars Count", 0.0f, "0.000000"},
    {12, "VBars Level", 0.0f, "0.000000"}, {13, "VBars Speed", 0.0f, "0.000000"}, {14, "Trails", 0.0f, "0.000000"},
};
constexpr FFUInt32 kParameterCount = static_cast<FFUInt32>(std::size(kParameterRows));

std::string pluginPath();

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const host::PluginLibrary& plugin() const { return session_ ? session_->plugin() : *library_; }

    FFMixed request(FFUInt32 code, FFUInt32 input, FFInstanceID instance = nullptr) const {
        return plugin().callWithUInt(code, input, instance);
    }
    FFMixed requestWith(FFUInt32 code, const void* input, FFInstanceID instance = nullptr) const {
        return plugin().callWithPointer(code, input, instance);
    }

    // FF_SETPARAMETER with the value given as its 32 bits.
    FFMixed setParameterBits(FFInstanceID instance, FFUInt32 index, FFUInt32 bits) const;
    FFMixed setParameter(FFInstanceID instance, FFUInt32 index, float value) const {
        return setParameterBits(instance, index, floatBits(value));
    }
    FFMixed getParameter(FFInstanceID instance, FFUInt32 index) const {
        return request(FF_GETPARAMETER, index, instance);
    }
    // The 32 bits of every stored value, read through FF_GETPARAMETER.
    std::array<FFUInt32, kParameterCount> storedBits(FFInstanceID instance) const;
    const char* displayText(FFInstanceID instance, FFUInt32 index) const {
        return static_cast<const char*>(request(FF_GETPARAMETERDISPLAY, index, instance).PointerValue);
    }

    // Loads the library alone; GlPluginTest opens a whole session instead.
    virtual void load();

    std::optional<host::PluginLibrary> library_;
    std::optional<test_support::PluginSession> session_;
};

// The store of a new instance: the declared defaults, as bits.
std::array<FFUInt32, kParameterCount> defaultStoreBits();

}  // namespace fractalume::foundation
