// Which FFGL plugin a frei0r module draws with. Rules, first match wins:
// 1. $FRACTALUME_FREI0R_PLUGIN, when set and not empty: the path of any FFGL effect plugin.
// 2. The module's own file name. fractalume.so draws with QIRVFractalume.so; a copy of the module
//    named NAME.so draws with the FFGL plugin NAME.so.
// 3. That plugin file is looked for beside the module, in the folder above it (a build tree, where
//    the module sits in frei0r/), then where the package installs plugins, found from where it
//    installs the module.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"

namespace fractalume::frei0r {

inline constexpr const char* kPluginVariable = "FRACTALUME_FREI0R_PLUGIN";

// The module's file stem ("fractalume" for fractalume.so), which is also the filter's name.
std::string moduleName();

// The folders a plugin file is looked for in, in order, for a module in moduleFolder.
std::vector<std::string> pluginFolders(const std::string& moduleFolder);

// The FFGL plugin file a module of this name in this folder draws with, by the rules above.
host::Expected<std::string> locatePlugin(const std::string& moduleName, const std::string& moduleFolder);

// The folder of the loaded module file.
std::string moduleFolder();

}  // namespace fractalume::frei0r
