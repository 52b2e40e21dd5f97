// What PluginLibrary asks of the platform's dynamic loader: one definition per platform, in
// PluginLibraryPosix.cpp (dlopen) and PluginLibraryWin32.cpp (LoadLibrary).
#pragma once

#include <string>

#include "host/PluginLibrary.h"

namespace fractalume::host::platform {

// The loaded library's handle, or null with the loader's reason in `why`.
void* loadLibrary(const std::string& path, SymbolVisibility visibility, std::string& why);
// The address of an exported function, or null.
void* findSymbol(void* library, const char* name);
void unloadLibrary(void* library);
bool isLoaded(const std::string& path);

}  // namespace fractalume::host::platform
