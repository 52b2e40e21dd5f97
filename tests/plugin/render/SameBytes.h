// Byte-for-byte comparison of two read-back outputs of the same size.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/PixelProbe.h"

namespace fractalume::render_test {

// Success when every byte agrees; otherwise the number of differing pixels and the first one.
::testing::AssertionResult sameBytes(const test_support::Readback& single, const test_support::Readback& specialised);

}  // namespace fractalume::render_test
