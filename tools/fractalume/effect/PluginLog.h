// What a plugin says through the log function a host hands it with SetLogCallback. The command
// keeps the lines so that a refused instance can be reported with the plugin's own reason.
#pragma once

#include <string>

#include "host/PluginLibrary.h"

namespace fractalume::tool {

// Hands the plugin the command's log function; lines are kept from then on.
void listenToPluginLog(const host::PluginLibrary& library);

// The lines logged since the last call, joined by " | "; empty when there were none.
std::string takePluginLog();

}  // namespace fractalume::tool
