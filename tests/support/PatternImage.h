// Input pictures made in the test, the same on every run.
#pragma once

#include "host/Image.h"

namespace fractalume::test_support {

// Every pixel differs from its neighbours in at least one channel, so a shift or a flip shows.
// Opaque; stored top row first like every host::Image.
host::Image makePattern(int width, int height);

}  // namespace fractalume::test_support
