/*
 * Settles which plugin file a command loads, and explains a load that failed. A path the caller
 * gives is returned unchecked; otherwise the search starts from the running executable, found
 * through /proc/self/exe, so the working directory plays no part. The explanation looks at the
 * file's first bytes and falls back to the loader's own words.
 */
#include "tools/fractalume/effect/PluginLocation.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tools/fractalume/cli/CommandError.h"

// Where the installed plugin sits, relative to the installed program's folder (set by the build
// from the install layout).
#ifndef FRACTALUME_PLUGIN_DIR_FROM_PROGRAM
#define FRACTALUME_PLUGIN_DIR_FROM_PROGRAM "../lib/fractalume"
#endif

namespace fractalume::tool {

std::string resolvePluginPath(const std::string& given) {
    if (!given.empty())
        return given;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = executable.parent_path();
        // The file beside the program wins over the installed one. With the default folder, a
        // program in /usr/bin tries /usr/bin first, then /usr/bin/../lib/fractalume, which is
        // returned normalised as /usr/lib/fractalume. A candidate that cannot be examined counts
        // as absent, because the error goes into the code instead of being thrown.
        for (const auto& candidate :
             {folder / kDefaultPluginFile, folder / FRACTALUME_PLUGIN_DIR_FROM_PROGRAM / kDefaultPluginFile}) {
            if (std::filesystem::is_regular_file(candidate, error))
                return candidate.lexically_normal().string();
        }
    }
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
    // A file shorter than two bytes also keeps the loader's reason.
    if (got != sizeof start || start[0] != 'M' || start[1] != 'Z')
        return loaderReason;
    return "'" + path +
           "' is a Windows plugin (a PE file), which this Linux build cannot load; the Windows build checks its "
           "DLL under Wine: FRACTALUME_WINDOWS_TESTS=1 scripts/build-windows, then scripts/on-xvfb ctest "
           "--test-dir build-windows (docs/platforms.md)";
}

}  // namespace fractalume::tool
