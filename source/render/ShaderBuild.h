// Compiling, linking and binding the locations of the effect's shaders and programs, for every
// program an instance builds. A failure is reported in one line of the host's log.
#pragma once

#include <glad/gl.h>

#include <string>

#include "source/shaders/Shaders.h"

namespace fractalume {

// True when `shader` compiled; otherwise false, with `what` and the driver's log in the host's log.
bool compiled(GLuint shader, const char* what, ShaderDialect dialect);
// The same for a program's link.
bool linked(GLuint program, const char* what, ShaderDialect dialect);
// Hands the whole text to GL as one string.
void giveSource(GLuint shader, const std::string& text);
// Location 0 for aPos in every program lets one vertex array feed any of them; a 1.50 program also
// names the output that colour number 0 receives. Before the link.
void bindLocations(GLuint program, ShaderDialect dialect);

}  // namespace fractalume
