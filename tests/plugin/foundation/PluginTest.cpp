/*
 * Manages the life of the plugin library around a test and moves parameter values as raw 32-bit
 * patterns. Set-up refuses to run on a library that is still mapped, then calls the virtual load,
 * so a derived fixture can open something else. Values are written, read back and compared as
 * bits, so no float comparison can hide a difference.
 */
#include "tests/plugin/foundation/PluginTest.h"

#include "host/MixedValue.h"
#include "tests/support/ValueOrFail.h"

namespace fractalume::foundation {

std::string pluginPath() {
    return test_support::builtPluginPath();
}

std::array<FFUInt32, kParameterCount> defaultStoreBits() {
    std::array<FFUInt32, kParameterCount> bits{};
    for (const ParameterRow& row : kParameterRows)
        bits[row.index] = floatBits(row.defaultValue);
    return bits;
}

void PluginTest::SetUp() {
    // A library still mapped from an earlier test would carry its prototype and loader state
    // over, and "the first request" would not be the first.
    if (host::PluginLibrary::isLoaded(pluginPath())) {
        // FAIL returns at once, so nothing is loaded; the test body is skipped and TearDown finds
        // both optionals empty.
        FAIL() << pluginPath() << " is still loaded from an earlier test: dlclose did not unload it";
    }
    load();
}

void PluginTest::load() {
    library_.emplace(
        test_support::valueOrFail(host::PluginLibrary::open(pluginPath(), host::SymbolVisibility::Local), "plugin"));
}

void PluginTest::TearDown() {
    if (!library_ && !session_)
        return;
    // The request goes through the library or session, so it must precede both resets.
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));
    library_.reset();
    session_.reset();
}

FFMixed PluginTest::setParameterBits(FFInstanceID instance, FFUInt32 index, FFUInt32 bits) const {
    SetParameterStruct change{};
    change.ParameterNumber = index;
    change.NewParameterValue = host::mixedFromUInt(bits);
    return requestWith(FF_SETPARAMETER, &change, instance);
}

std::array<FFUInt32, kParameterCount> PluginTest::storedBits(FFInstanceID instance) const {
    std::array<FFUInt32, kParameterCount> bits{};
    for (FFUInt32 index = 0; index < kParameterCount; ++index)
        bits[index] = getParameter(instance, index).UIntValue;
    return bits;
}

}  // namespace fractalume::foundation
