// A host's GL state that a plugin would not choose by chance, to tell whether a call left any of it
// changed (compared with host::GlStateSnapshot).
#pragma once

#include "host/GlApi.h"

namespace fractalume::profile_test {

// Sets every field of host::GlStateSnapshot to something distinctive.
void setDistinctiveState(GLuint framebuffer, GLuint program, GLuint vertexArray, GLuint buffer, GLuint texture0,
                         GLuint texture1);

}  // namespace fractalume::profile_test
