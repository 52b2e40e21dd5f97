/*
 * Asks the dynamic loader which file this code came from, then tries a short list of folders
 * relative to it; the first that holds the plugin file wins.
 */
#include "obs/PluginLocation.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace fractalume::obs {
namespace fs = std::filesystem;

std::string moduleFolder() {
    Dl_info info{};
    // dladdr answers 0 on failure, and the result is then an empty string.
    if (dladdr(reinterpret_cast<const void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    fs::path real = fs::canonical(info.dli_fname, error);
    // If the links cannot be resolved, the path is only made absolute and tidied as text.
    if (error)
        real = fs::absolute(info.dli_fname, error).lexically_normal();
    return real.parent_path().string();
}

std::vector<std::string> pluginFolders(const std::string& moduleFolder) {
    const fs::path folder(moduleFolder);
    std::vector<std::string> folders;
    for (const fs::path& candidate : {folder, folder / "..", folder / FRACTALUME_OBS_PLUGIN_FOLDER}) {
        // Normalised as text, without touching the disk: "/a/obs/.." becomes "/a/". Repeats are
        // then dropped, keeping the first.
        const std::string normal = candidate.lexically_normal().string();
        if (std::find(folders.begin(), folders.end(), normal) == folders.end())
            folders.push_back(normal);
    }
    return folders;
}

host::Expected<std::string> locatePlugin(const std::string& moduleFolder) {
    std::string searched;
    for (const std::string& folder : pluginFolders(moduleFolder)) {
        const fs::path candidate = fs::path(folder) / FRACTALUME_OBS_PLUGIN_FILE;
        std::error_code error;
        // With an error code passed in, a missing folder gives false instead of throwing, and the
        // search goes on.
        if (fs::is_regular_file(candidate, error))
            return candidate.string();
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    return host::Error{std::string("no FFGL plugin ") + FRACTALUME_OBS_PLUGIN_FILE + " in " + searched};
}

}  // namespace fractalume::obs
