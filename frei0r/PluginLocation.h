// Which FFGL plugin a frei0r module draws with. Rules, first match wins:
// 1. $FRACTALUME_FREI0R_PLUGIN, when set and not empty: the path of any FFGL effect plugin.
// 2. The module's own file name, as the host opened it. fractalume.so draws with
//    QIRVFractalume.so; a copy of the module named NAME.so draws with the FFGL plugin NAME.so.
// 3. That plugin file is looked for beside the module as the host reached it, then beside the
//    module's real file (a host often reaches it through a symbolic link in ~/.frei0r-1/lib/ or
//    a FREI0R_PATH folder), in the folder above the real file (a build tree, where the module sits
//    in frei0r/), then where the package installs plugins, found from where it installs the module.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"

namespace fractalume::frei0r {

inline constexpr const char* kPluginVariable = "FRACTALUME_FREI0R_PLUGIN";

// The loaded module file: the path the host opened, and the file it is after every link.
struct ModuleFile {
    std::string openedPath;
    std::string realPath;

    // The file stem as opened ("fractalume" for fractalume.so), which is also the filter's name.
    std::string name() const;
};

ModuleFile loadedModuleFile();

// The folders a plugin file is looked for in, in order.
std::vector<std::string> pluginFolders(const ModuleFile& module);

// The FFGL plugin file the module draws with, by the rules above.
host::Expected<std::string> locatePlugin(const ModuleFile& module);

}  // namespace fractalume::frei0r
