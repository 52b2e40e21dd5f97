/*
 * Decides which plugin file to load and words the error when loading fails. A path that was given
 * is returned unchecked; a bad one shows up only when it is opened, and whyPluginDidNotLoad() then
 * looks into the file for a better explanation than the loader's.
 */
#include "tools/fractalume/effect/PluginLocation.h"

#include <cstdio>
#include <filesystem>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/system/ProgramFiles.h"

// Where the installed plugin sits, relative to the installed program's folder (set by the build
// from the install layout).
#ifndef FRACTALUME_PLUGIN_DIR_FROM_PROGRAM
#define FRACTALUME_PLUGIN_DIR_FROM_PROGRAM "../lib/fractalume"
#endif

namespace fractalume::tool {

std::string resolvePluginPath(const std::string& given) {
    if (!given.empty())
        return given;
    const std::filesystem::path found = findBesideProgram(kDefaultPluginFile, FRACTALUME_PLUGIN_DIR_FROM_PROGRAM);
    if (!found.empty())
        return found.string();
    throw CommandError(std::string("no plugin given and ") + kDefaultPluginFile +
                       " is not beside this program or in " FRACTALUME_PLUGIN_DIR_FROM_PROGRAM "; use --plugin PATH");
}

std::string whyPluginDidNotLoad(const std::string& path, const std::string& loaderReason) {
    char start[2] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return loaderReason;
    const size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    // A PE file begins with the bytes "MZ". A file shorter than two bytes, or one that cannot be
    // opened, keeps the loader's reason, as does one with any other start.
    if (got != sizeof start || start[0] != 'M' || start[1] != 'Z')
        return loaderReason;
    return "'" + path +
           "' is a Windows plugin (a PE file), which this Linux build cannot load; the Windows build checks its "
           "DLL under Wine: FRACTALUME_WINDOWS_TESTS=1 scripts/build-windows, then scripts/on-xvfb ctest "
           "--test-dir build-windows (docs/platforms.md)";
}

}  // namespace fractalume::tool
