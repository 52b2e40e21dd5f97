// The codes whose record begins with a parameter number, which some hosts send the bare index
// instead (FF_GET_RANGE, FF_GET_PARAM_GROUP, FF_GET_PARAM_DISPLAY_NAME). One VJ program built
// without optimisation writes the index into the low half of the union and leaves stale bits in
// the upper half, so the value is far above the lowest 64 KiB; the plugin must still see that it
// is an index, not read it. A real record is refused only if it begins within one parameter
// count of bytes past a 4 GiB boundary; one anywhere else, also one ending or straddling there,
// is answered.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "host/MixedValue.h"
#include "tests/plugin/foundation/BoundaryPages.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

struct RecordCode {
    const char* name;
    FFUInt32 code;
};

void PrintTo(const RecordCode& code, std::ostream* out) {
    *out << code.name;
}

const RecordCode kRecordCodes[] = {
    {"GetRange", FF_GET_RANGE},
    {"GetParamGroup", FF_GET_PARAM_GROUP},
    {"GetParamDisplayName", FF_GET_PARAM_DISPLAY_NAME},
};

// Upper halves that such a host left behind.
const std::uint64_t kStaleUpperHalves[] = {0x555500000000, 0x7fff00000000};

FFMixed withBits(std::uint64_t bits) {
    FFMixed mixed;
    std::memcpy(&mixed, &bits, sizeof mixed);
    return mixed;
}

constexpr FFUInt32 kAskedIndex = 4;  // "Fly-Eye"

// A real record for the code, asking about kAskedIndex, built at `where`; answered() says whether
// the plugin filled it in, and whether what it wrote is right.
class PlacedRecord {
public:
    PlacedRecord(FFUInt32 code, void* where) : code_(code), where_(where) {
        if (code == FF_GET_RANGE) {
            new (where) GetRangeStruct{kAskedIndex, {-1.0f, -1.0f}};
        } else {
            new (where) GetStringStruct{kAskedIndex, {text_, sizeof text_}};
        }
    }

    static std::size_t alignmentFor(FFUInt32 code) {
        return code == FF_GET_RANGE ? alignof(GetRangeStruct) : alignof(GetStringStruct);
    }

    bool answeredRightly() const {
        if (code_ == FF_GET_RANGE) {
            const RangeStruct range = static_cast<const GetRangeStruct*>(where_)->range;
            return range.min == 0.0f && range.max == 1.0f;
        }
        return std::string(text_) == (code_ == FF_GET_PARAM_GROUP ? "" : "Fly-Eye");
    }

    bool untouched() const {
        if (code_ == FF_GET_RANGE) {
            const auto* record = static_cast<const GetRangeStruct*>(where_);
            return record->parameterNumber == kAskedIndex && record->range.min == -1.0f && record->range.max == -1.0f;
        }
        const auto* record = static_cast<const GetStringStruct*>(where_);
        return record->parameterNumber == kAskedIndex && record->stringBuffer.address == text_ &&
               std::string(text_) == "unchanged";
    }

private:
    FFUInt32 code_;
    void* where_;
    char text_[32] = "unchanged";
};

class StaleUpperHalfTest : public PluginTest, public ::testing::WithParamInterface<RecordCode> {};

TEST_P(StaleUpperHalfTest, BareIndexUnderStaleBitsIsRefusedAndARealRecordStillAnswered) {
    const FFUInt32 code = GetParam().code;
    for (std::uint64_t upper : kStaleUpperHalves) {
        for (FFUInt32 index = 0; index < kParameterCount; ++index) {
            const std::uint64_t bits = upper | index;
            EXPECT_TRUE(IsFail(plugin().call(code, withBits(bits)))) << "input 0x" << std::hex << bits;
        }
    }
    alignas(GetStringStruct) unsigned char storage[sizeof(GetStringStruct)];
    const PlacedRecord record(code, storage);
    ASSERT_TRUE(IsSuccess(requestWith(code, storage)));
    EXPECT_TRUE(record.answeredRightly());
}

INSTANTIATE_TEST_SUITE_P(Codes, StaleUpperHalfTest, ::testing::ValuesIn(kRecordCodes),
                         [](const ::testing::TestParamInfo<RecordCode>& info) { return std::string(info.param.name); });

// Where a record starts, in bytes from the boundary, and whether the plugin reads it.
struct Placement {
    std::ptrdiff_t offset;
    bool answered;
};

const Placement kPlacements[] = {
    // Ending at the boundary (a GetRangeStruct at -12, a GetStringStruct at -24), and straddling
    // it: the low half is just below 2^32. Each row applies to the records it is aligned for.
    {-24, true},
    {-12, true},
    {-8, true},
    {-4, true},
    // Beginning at it, and within fifteen bytes (the parameter count) past it: indistinguishable
    // from a bare index under stale bits, so refused without being read or written.
    {0, false},
    {4, false},
    {8, false},
    {12, false},
    // The first aligned place past that window.
    {16, true},
    {24, true},
};

class RecordNearA4GiBBoundaryTest : public PluginTest, public ::testing::WithParamInterface<RecordCode> {};

TEST_P(RecordNearA4GiBBoundaryTest, IsAnsweredUnlessItBeginsWithinTheParameterCountPastIt) {
    const BoundaryPages pages;
    if (!pages.ok())
        GTEST_SKIP() << "no 8 GiB of address space to reserve here";
    const FFUInt32 code = GetParam().code;
    for (const Placement& placement : kPlacements) {
        if (placement.offset % static_cast<std::ptrdiff_t>(PlacedRecord::alignmentFor(code)) != 0)
            continue;
        SCOPED_TRACE("record at boundary " + std::to_string(placement.offset));
        void* where = pages.at(placement.offset);
        const PlacedRecord record(code, where);
        const FFMixed answer = requestWith(code, where);
        if (placement.answered) {
            EXPECT_TRUE(IsSuccess(answer));
            EXPECT_TRUE(record.answeredRightly());
        } else {
            EXPECT_TRUE(IsFail(answer));
            EXPECT_TRUE(record.untouched());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RecordNearA4GiBBoundaryTest, ::testing::ValuesIn(kRecordCodes),
                         [](const ::testing::TestParamInfo<RecordCode>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fractalume::foundation
