/*
 * Loads the plugin library anew for each test, sends it requests and unloads it afterwards. Values
 * travel as raw 32-bit patterns in both directions, so a test can compare exactly and can store
 * patterns that are no ordinary number. The parameter table here is the expectation that the
 * stored defaults are compared with.
 */
#include "tests/foundation/PluginTest.h"

#include "host/MixedValue.h"

namespace fractalume::foundation {

const std::array<ParameterRow, kParameterCount> kParameterRows = {{
    {0, "Lucy", 0.0f, "0.000000"},
    {1, "Tile Shuffle", 0.0f, "0.000000"},
    {2, "Hue", 0.0f, "0.000000"},
    {3, "Beat Pulse", 0.0f, "0.000000"},
    {4, "Fly-Eye", 0.5f, "0.500000"},
    {5, "Dir Blur", 0.0f, "0.000000"},
    {6, "Blur Vibe", 0.0f, "0.000000"},
    {7, "Cell Spin", 0.0f, "0.000000"},
    {8, "HBars Count", 0.0f, "0.000000"},
    {9, "HBars Level", 0.0f, "0.000000"},
    {10, "HBars Speed", 0.0f, "0.000000"},
    {11, "VBars Count", 0.0f, "0.000000"},
    {12, "VBars Level", 0.0f, "0.000000"},
    {13, "VBars Speed", 0.0f, "0.000000"},
    {14, "Trails", 0.0f, "0.000000"},
}};

const char* pluginPath() { return FRACTALUME_PLUGIN; }

std::array<FFUInt32, kParameterCount> defaultStoreBits() {
    std::array<FFUInt32, kParameterCount> bits{};
    // Each value goes to the slot its row names; 0.5 for row 4 becomes 0x3F000000 in bits[4].
    for (const ParameterRow& row : kParameterRows) bits[row.index] = floatBits(row.defaultValue);
    return bits;
}

void PluginTest::SetUp() {
    // A library still mapped from an earlier test would carry its prototype and loader state
    // over, and "the first request" would not be the first.
    if (host::PluginLibrary::isLoaded(pluginPath())) {
        FAIL() << pluginPath() << " is still loaded from an earlier test: dlclose did not unload it";
    }
    auto opened = host::PluginLibrary::open(pluginPath(), host::SymbolVisibility::Local);
    ASSERT_TRUE(opened.ok()) << opened.error();
    library_.emplace(std::move(opened).value());
}

void PluginTest::TearDown() {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when no library may have been
    // opened.
    if (!library_) return;
    // The request goes through library_, so it must come before the reset. EXPECT rather than
    // ASSERT lets the unloading happen even if the request fails.
    EXPECT_TRUE(IsSuccess(request(FF_DEINITIALISE, 0)));
    library_.reset();
}

FFMixed PluginTest::setParameterBits(FFInstanceID instance, FFUInt32 index, FFUInt32 bits) const {
    SetParameterStruct change{};
    change.ParameterNumber = index;
    change.NewParameterValue = host::mixedFromUInt(bits);
    return requestWith(FF_SETPARAMETER, &change, instance);
}

std::array<FFUInt32, kParameterCount> PluginTest::storedBits(FFInstanceID instance) const {
    std::array<FFUInt32, kParameterCount> bits{};
    for (FFUInt32 index = 0; index < kParameterCount; ++index) bits[index] = getParameter(instance, index).UIntValue;
    return bits;
}

}  // namespace fractalume::foundation
