// The fixture every foundation test starts from: the built plugin library freshly loaded with
// dlopen(RTLD_NOW | RTLD_LOCAL), as a host loads it, so the first request of a test is the
// first request the library has ever seen. On tear-down it is deinitialised and unloaded.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "tests/foundation/AnswerChecks.h"
#include "sdk/ffgl/FFGL.h"
#include "host/PluginLibrary.h"

namespace fractalume::foundation {

constexpr FFUInt32 kParameterCount = 15;

// Everything a host can read of one parameter before it makes an instance.
struct ParameterRow {
    FFUInt32 index;
    const char* name;
    float defaultValue;
    const char* defaultDisplay;
};

// The published table, index order.
extern const std::array<ParameterRow, kParameterCount> kParameterRows;

const char* pluginPath();

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const host::PluginLibrary& plugin() const { return *library_; }

    FFMixed request(FFUInt32 code, FFUInt32 input, FFInstanceID instance = nullptr) const {
        return library_->callWithUInt(code, input, instance);
    }
    FFMixed requestWith(FFUInt32 code, const void* input, FFInstanceID instance = nullptr) const {
        return library_->callWithPointer(code, input, instance);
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

private:
    std::optional<host::PluginLibrary> library_;
};

// The store of a new instance: the declared defaults, as bits.
std::array<FFUInt32, kParameterCount> defaultStoreBits();

}  // namespace fractalume::foundation
