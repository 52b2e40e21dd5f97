// Which FFGL plugin the OBS module draws with: QIRVFractalume.so beside the module's own file
// (links followed, so a module linked into OBS's plugin folder finds the plugin beside the real
// file), in the folder above it (a build tree, where the module sits in obs/), then where the
// package installs the plugin, found from where it installs the module.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"

namespace fractalume::obs {

// The folder of the module's real file, every link resolved.
std::string moduleFolder();

// The folders the plugin is looked for in, in order, for a module whose file is in moduleFolder.
std::vector<std::string> pluginFolders(const std::string& moduleFolder);

// The plugin file, or an error naming the folders searched.
host::Expected<std::string> locatePlugin(const std::string& moduleFolder);

}  // namespace fractalume::obs
