/*
 * Finds the module's own file on disk and, from its name and folders, the FFGL plugin it draws
 * with. loadedModuleFile supplies both the opened and the real path; the opened one gives the
 * name, and both give folders to search. locatePlugin tries the environment variable first and
 * only then walks the folders in order, returning an error that lists them when none holds the
 * file.
 */
#include "frei0r/PluginLocation.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fractalume::frei0r {
namespace {

namespace fs = std::filesystem;

// Keeps the first place of a folder in the search order. Paths are compared as normalised text
// without looking at the disk: /b/frei0r/.. is stored as /b/.
void addOnce(std::vector<std::string>& folders, const fs::path& folder) {
    const std::string text = folder.lexically_normal().string();
    if (std::find(folders.begin(), folders.end(), text) == folders.end())
        folders.push_back(text);
}

}  // namespace

// /x/glow.so gives glow. The empty path of a module that could not be located gives the default
// name.
std::string ModuleFile::name() const {
    const std::string stem = fs::path(openedPath).stem().string();
    return stem.empty() ? "fractalume" : stem;
}

ModuleFile loadedModuleFile() {
    Dl_info info{};
    // The address of a function in this module makes dladdr report the module's own file rather
    // than the host's program.
    if (dladdr(reinterpret_cast<const void*>(&loadedModuleFile), &info) == 0 || info.dli_fname == nullptr)
        return {};
    ModuleFile module;
    // As the host opened it: a link under another name keeps that name.
    module.openedPath = fs::absolute(info.dli_fname).lexically_normal().string();
    std::error_code error;
    const fs::path real = fs::canonical(module.openedPath, error);
    module.realPath = error ? module.openedPath : real.string();
    return module;
}

// Opened directly, the module has the same opened and real folder, and addOnce keeps it once.
// Opened through a link, the link's folder comes first.
std::vector<std::string> pluginFolders(const ModuleFile& module) {
    std::vector<std::string> folders;
    addOnce(folders, fs::path(module.openedPath).parent_path());
    const fs::path folder = fs::path(module.realPath).parent_path();
    addOnce(folders, folder);
    addOnce(folders, folder / "..");
    addOnce(folders, folder / FRACTALUME_FREI0R_PLUGIN_FOLDER);
    // A prefix whose library folder has no architecture in it: lib/frei0r-1 beside lib/fractalume.
    addOnce(folders, folder / ".." / "fractalume");
    return folders;
}

host::Expected<std::string> locatePlugin(const ModuleFile& module) {
    const char* named = std::getenv(kPluginVariable);
    // A variable that names no regular file is an error, not a reason to fall back on the search,
    // so a mistyped path cannot quietly select another plugin.
    if (named != nullptr && *named != '\0') {
        std::error_code error;
        if (!fs::is_regular_file(named, error))
            return host::Error{std::string(kPluginVariable) + " names '" + named + "', which is not a file"};
        return std::string(named);
    }
    const std::string name = module.name();
    const std::string file = name == "fractalume" ? FRACTALUME_FREI0R_PLUGIN_FILE : name + ".so";
    std::string searched;
    for (const std::string& folder : pluginFolders(module)) {
        const fs::path candidate = fs::path(folder) / file;
        std::error_code error;
        // A module copied under the plugin's name must not find itself.
        if (fs::is_regular_file(candidate, error) && !fs::equivalent(candidate, module.realPath, error))
            return candidate.string();
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    return host::Error{"no FFGL plugin " + file + " in " + searched + "; set " + kPluginVariable +
                       " to the plugin's path"};
}

}  // namespace fractalume::frei0r
