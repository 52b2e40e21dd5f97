// GLX, for the X11 side of the host library and the tests that ask GLX directly. Its header
// includes the system's <GL/gl.h>, which the loader's declarations must precede and replace.
#pragma once

// clang-format off
#include "host/GlApi.h"
#include <GL/glx.h>
// clang-format on
