// fractalume: the command without the window system. What needs it runs in fractalume-x11.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/context/OpenContext.h"
#include "tools/fractalume/handover/WindowSystem.h"
#include "tools/fractalume/system/ProgramFiles.h"

// Where the installed plugin, and the program with the window system beside it, sit relative to
// the installed program's folder (set by the build from the install layout).
#ifndef FRACTALUME_PLUGIN_DIR_FROM_PROGRAM
#define FRACTALUME_PLUGIN_DIR_FROM_PROGRAM "../lib/fractalume"
#endif

namespace fractalume::tool {
namespace {

constexpr const char* kWindowSystemProgram = "fractalume-x11";

// The libraries fractalume-x11 is linked with, and the Debian packages that hold them. Looked
// for first, so that a missing one is named in a line of ours rather than the dynamic loader's.
struct NeededLibrary {
    const char* soname;
    const char* package;
};
constexpr NeededLibrary kWindowSystemLibraries[] = {
    {"libX11.so.6", "libx11-6"},
    {"libGLX.so.0", "libglx0"},
    {"libGL.so.1", "libgl1"},
    {"libglfw.so.3", "libglfw3"},
};

std::filesystem::path windowSystemProgram(const std::string& need) {
    std::filesystem::path found = findBesideProgram(kWindowSystemProgram, FRACTALUME_PLUGIN_DIR_FROM_PROGRAM);
    if (!found.empty())
        return found;
    throw CommandError(need + " needs " + kWindowSystemProgram +
                       ", which is not beside this program or in " FRACTALUME_PLUGIN_DIR_FROM_PROGRAM
                       "; reinstall fractalume");
}

void requireWindowSystemLibraries(const std::string& need) {
    for (const NeededLibrary& library : kWindowSystemLibraries) {
        void* handle = dlopen(library.soname, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            throw CommandError(need + " needs the X libraries, and " + library.soname + " is missing: install " +
                               library.package + " (render, sheet, check and info need none of them)");
        dlclose(handle);
    }
}

}  // namespace

bool windowSystemLinked() {
    return false;
}

void handOverToWindowSystem(char** argv, const std::string& need) {
    const std::filesystem::path program = windowSystemProgram(need);
    requireWindowSystemLibraries(need);
    execv(program.c_str(), argv);
    throw CommandError("cannot run '" + program.string() + "' for " + need + ": " + std::strerror(errno));
}

// Never reached here: main hands every command line that would reach them over to fractalume-x11.
RenderContext openGlxRenderContext(host::GlProfile) {
    throw CommandError("GLX is in " + std::string(kWindowSystemProgram) + ", not in this program");
}

int runPreview(const PreviewOptions&) {
    throw CommandError("the preview is in " + std::string(kWindowSystemProgram) + ", not in this program");
}

}  // namespace fractalume::tool
