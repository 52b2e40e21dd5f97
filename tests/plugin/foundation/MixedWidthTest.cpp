// FFMixed is eight bytes but a 32-bit input lives in its low half only: a host may leave the
// upper half as it was. (That every 32-bit answer has its upper half zero is checked by each
// answer comparison in this suite; see AnswerChecks.h.)
#include <cstring>

#include "tests/plugin/foundation/GlPluginTest.h"

namespace fractalume::foundation {
namespace {

FFMixed lowHalfWithGarbageAbove(FFUInt32 value) {
    const std::uint64_t bits = 0xDEADBEEF00000000ull | value;
    FFMixed mixed;
    std::memcpy(&mixed, &bits, sizeof mixed);
    return mixed;
}

using MixedInputWidthTest = GlPluginTest;

TEST_F(MixedInputWidthTest, QueriesReadOnlyTheLowHalf) {
    const auto* name =
        static_cast<const char*>(plugin().call(FF_GETPARAMETERNAME, lowHalfWithGarbageAbove(4)).PointerValue);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Fly-Eye");
    EXPECT_TRUE(IsFloatAnswer(plugin().call(FF_GETPARAMETERDEFAULT, lowHalfWithGarbageAbove(4)), 0.5f));
    EXPECT_TRUE(IsAnswer32(plugin().call(FF_GETPARAMETERTYPE, lowHalfWithGarbageAbove(4)), FF_TYPE_STANDARD));
    EXPECT_TRUE(IsAnswer32(plugin().call(FF_GETPLUGINCAPS, lowHalfWithGarbageAbove(FF_CAP_SETTIME)), 1));
}

TEST_F(MixedInputWidthTest, InstanceRequestsReadOnlyTheLowHalf) {
    auto instance = newInstance();
    EXPECT_TRUE(IsFloatAnswer(plugin().call(FF_GETPARAMETER, lowHalfWithGarbageAbove(4), instance.handle()), 0.5f));
    EXPECT_TRUE(
        IsAnswer32(plugin().call(FF_GETINPUTSTATUS, lowHalfWithGarbageAbove(0), instance.handle()), FF_INPUT_INUSE));
    const auto* text = static_cast<const char*>(
        plugin().call(FF_GETPARAMETERDISPLAY, lowHalfWithGarbageAbove(4), instance.handle()).PointerValue);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0.500000");

    SetParameterStruct change{};
    change.ParameterNumber = 6;
    change.NewParameterValue = lowHalfWithGarbageAbove(floatBits(0.125f));
    EXPECT_TRUE(IsSuccess(requestWith(FF_SETPARAMETER, &change, instance.handle())));
    EXPECT_TRUE(IsFloatAnswer(getParameter(instance.handle(), 6), 0.125f));
}

}  // namespace
}  // namespace fractalume::foundation
