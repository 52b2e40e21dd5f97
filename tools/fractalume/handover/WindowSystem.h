// The command is two programs: `fractalume`, which links no X library and draws render, sheet,
// check and info in a headless EGL context, and `fractalume-x11` beside the plugin, the same
// command with the window system linked in (GLX contexts and the preview window). The first
// hands a command line that needs the window system over to the second, in place of itself, so
// that people only ever run `fractalume`, and a machine without X libraries only misses the
// preview and --gl glx.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace fractalume::tool {

// Whether this program has the window system linked in. One definition per program:
// HeadlessProgram.cpp, X11Program.cpp.
bool windowSystemLinked();

// What in the parsed command line needs the window system ("the preview", "GLX"); empty when
// nothing does. A --gl or FRACTALUME_GL that names neither is left for the command to refuse.
std::string windowSystemNeed(const CLI::App& app);

// Runs the same command line in the program with the window system, in place of this process.
// Returns only by throwing CommandError: that program or a library it needs is missing.
[[noreturn]] void handOverToWindowSystem(char** argv, const std::string& need);

}  // namespace fractalume::tool
