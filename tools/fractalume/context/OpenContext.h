// The GL context every subcommand renders in: the X display, or a private Xvfb when there is
// none.
#pragma once

#include "host/GlContext.h"

namespace fractalume::tool {

// Throws CommandError (saying what to install, when that is the reason) if no context can be made.
host::GlContext openGlContext(host::GlProfile profile = host::GlProfile::Compatibility);

}  // namespace fractalume::tool
