/*
 * Compares plugMain answers as 64-bit patterns and, on a mismatch, reports the bits in hex, so
 * that stray data in the upper half is visible. Each check turns the FFMixed into an integer with
 * host::bitsOfMixed() and returns a GoogleTest result for use inside EXPECT_TRUE or ASSERT_TRUE.
 */
#include "tests/plugin/foundation/AnswerChecks.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace fractalume::foundation {
namespace {

std::string hex64(std::uint64_t bits) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, bits);
    return text;
}

std::string describeFloat(FFUInt32 bits) {
    char text[64];
    std::snprintf(text, sizeof text, "%g (bits 0x%08" PRIx32 ")", static_cast<double>(floatFromBits(bits)), bits);
    return text;
}

}  // namespace

::testing::AssertionResult IsAnswer32(FFMixed answer, FFUInt32 expected) {
    const std::uint64_t seen = host::bitsOfMixed(answer);
    // The expected value is widened with zeros, so one comparison tests both halves: for an
    // expected 1, the answer 0x0000000100000001 fails.
    if (seen == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer " << hex64(seen) << ", expected " << hex64(expected);
}

::testing::AssertionResult IsFloatAnswer(FFMixed answer, float expected) {
    const std::uint64_t seen = host::bitsOfMixed(answer);
    const FFUInt32 wanted = floatBits(expected);
    if (seen == wanted)
        return ::testing::AssertionSuccess();
    // The cast drops the upper half to show the float, and the hex before it shows all bits. A
    // correct float with a dirty upper half can thus be told from a wrong one.
    return ::testing::AssertionFailure() << "answer " << hex64(seen) << " = "
                                         << describeFloat(static_cast<FFUInt32>(seen)) << ", expected "
                                         << describeFloat(wanted) << " with the upper half zero";
}

::testing::AssertionResult IsNullAnswer(FFMixed answer) {
    const std::uint64_t seen = host::bitsOfMixed(answer);
    if (seen == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "answer " << hex64(seen) << ", expected a null pointer";
}

}  // namespace fractalume::foundation
