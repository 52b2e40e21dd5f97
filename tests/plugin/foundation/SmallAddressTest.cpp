// Hosts that pass a small number where a code takes a record's address: one VJ program asks
// FF_GET_PARAM_GROUP with the bare parameter index, and crashed at startup when the plugin read
// address 0x1. No process can map the lowest 64 KiB, so every such value is refused (FF_FAIL)
// without being read, whether the request goes to the prototype, the library or an instance.
#include <cstdint>
#include <string>

#include "host/MixedValue.h"
#include "tests/plugin/foundation/GlPluginTest.h"

namespace fractalume::foundation {
namespace {

struct PointerCode {
    FFUInt32 code;
    bool needsInstance;
};

const PointerCode kPointerCodes[] = {
    {FF_SETPARAMETER, true},     {FF_PROCESSOPENGL, true},
    {FF_INSTANTIATEGL, false},   {FF_SETTIME, true},
    {FF_RESIZE, true},           {FF_SET_BEATINFO, true},
    {FF_SET_HOSTINFO, true},     {FF_GET_RANGE, false},
    {FF_GET_PARAM_GROUP, false}, {FF_GET_PARAM_DISPLAY_NAME, false},
};

// Parameter indices, small counts, and the top of the region no process can map.
const std::uintptr_t kSmallAddresses[] = {1, 2, 14, 15, 0x100, 0x1000, 0xFFF8, 0xFFFF};

// Every one fits in 32 bits: the upper half is zero, as a 64-bit host passes such a number.
FFMixed withAddress(std::uintptr_t address) {
    return host::mixedFromUInt(static_cast<FFUInt32>(address));
}

class SmallAddressTest : public GlPluginTest, public ::testing::WithParamInterface<PointerCode> {};

TEST_P(SmallAddressTest, IsRefusedWithoutBeingRead) {
    auto instance = newInstance();
    const FFInstanceID handle = GetParam().needsInstance ? instance.handle() : nullptr;
    for (std::uintptr_t address : kSmallAddresses) {
        EXPECT_TRUE(IsFail(plugin().call(GetParam().code, withAddress(address), handle)))
            << "address 0x" << std::hex << address;
    }
    EXPECT_EQ(storedBits(instance.handle()), defaultStoreBits());
    EXPECT_TRUE(IsAnswer32(request(FF_GETNUMPARAMETERS, 0), kParameterCount)) << "the library answers as before";
}

INSTANTIATE_TEST_SUITE_P(Codes, SmallAddressTest, ::testing::ValuesIn(kPointerCodes),
                         [](const ::testing::TestParamInfo<PointerCode>& info) {
                             return "Code" + std::to_string(info.param.code);
                         });

// The startup sequence of that program, before any instance exists: a record where it gives
// one, the bare index where it gives that.
TEST_F(PluginTest, ParameterGroupAskedWithTheBareIndexFailsForEveryParameter) {
    for (FFUInt32 index = 0; index < kParameterCount; ++index) {
        GetRangeStruct range{index, {-1.0f, -1.0f}};
        ASSERT_TRUE(IsSuccess(requestWith(FF_GET_RANGE, &range)));
        EXPECT_EQ(range.range.max, 1.0f);
        EXPECT_TRUE(IsFail(request(FF_GET_PARAM_GROUP, index))) << "index " << index;
        EXPECT_TRUE(IsFail(request(FF_GET_PARAM_DISPLAY_NAME, index))) << "index " << index;
        EXPECT_TRUE(IsAnswer32(request(FF_GET_PARAMETER_VISIBILITY, index), FF_TRUE));
    }
    char group[16] = "unchanged";
    GetStringStruct record{1, {group, sizeof group}};
    EXPECT_TRUE(IsSuccess(requestWith(FF_GET_PARAM_GROUP, &record)));
    EXPECT_STREQ(group, "") << "a real record still gets its answer";
}

}  // namespace
}  // namespace fractalume::foundation
