/*
 * Gives a profile's short label; any value but Core reads "compat".
 */
#include "host/GlContext.h"

namespace fractalume::host {

const char* profileName(GlProfile profile) {
    return profile == GlProfile::Core ? "core" : "compat";
}

}  // namespace fractalume::host
