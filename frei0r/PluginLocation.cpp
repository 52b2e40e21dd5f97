/*
 * Asks the dynamic loader where this module's own file lies, and turns that file's name and folder
 * into the path of an FFGL library. The environment variable is read before any folder is
 * searched, and a plugin that cannot be found comes back as an error text listing the folders
 * tried.
 */
#include "frei0r/PluginLocation.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fractalume::frei0r {
namespace {

namespace fs = std::filesystem;

// dladdr looks up the loaded object that contains this function's own address, so the answer is
// the module and not the host program. An empty path means the lookup failed.
fs::path modulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&modulePath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    // As the host opened it: a link under another name keeps that name.
    return fs::absolute(info.dli_fname).lexically_normal();
}

}  // namespace

std::string moduleName() {
    const std::string stem = modulePath().stem().string();
    return stem.empty() ? "fractalume" : stem;
}

std::string moduleFolder() {
    return modulePath().parent_path().string();
}

std::vector<std::string> pluginFolders(const std::string& moduleFolder) {
    const fs::path folder(moduleFolder);
    // Joining an absolute path replaces folder, while a relative one is resolved from it.
    std::vector<std::string> folders = {folder.string(), (folder / "..").lexically_normal().string(),
                                        (folder / FRACTALUME_FREI0R_PLUGIN_FOLDER).lexically_normal().string()};
    // A prefix whose library folder has no architecture in it: lib/frei0r-1 beside lib/fractalume.
    const std::string plain = (folder / ".." / "fractalume").lexically_normal().string();
    // Compared as normalized text, so a folder already listed is not searched twice.
    if (std::find(folders.begin(), folders.end(), plain) == folders.end())
        folders.push_back(plain);
    return folders;
}

host::Expected<std::string> locatePlugin(const std::string& moduleName, const std::string& moduleFolder) {
    const char* named = std::getenv(kPluginVariable);
    if (named != nullptr && *named != '\0') {
        // A set variable is final: a wrong path is an error, with no fallback to the folders.
        std::error_code error;
        if (!fs::is_regular_file(named, error))
            return host::Error{std::string(kPluginVariable) + " names '" + named + "', which is not a file"};
        return std::string(named);
    }
    const std::string file = moduleName == "fractalume" ? FRACTALUME_FREI0R_PLUGIN_FILE : moduleName + ".so";
    // Compared by file identity, so a link back to the module is rejected too.
    const fs::path self = fs::path(moduleFolder) / (moduleName + ".so");
    std::string searched;
    for (const std::string& folder : pluginFolders(moduleFolder)) {
        const fs::path candidate = fs::path(folder) / file;
        std::error_code error;
        // A module copied under the plugin's name must not find itself.
        if (fs::is_regular_file(candidate, error) && !fs::equivalent(candidate, self, error))
            return candidate.string();
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    return host::Error{"no FFGL plugin " + file + " in " + searched + "; set " + kPluginVariable +
                       " to the plugin's path"};
}

}  // namespace fractalume::frei0r
