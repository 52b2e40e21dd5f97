/*
 * Implements the loader functions with dlopen and its relatives, using dlerror for the failure
 * text.
 */
#include <dlfcn.h>

#include "host/PluginLibraryPlatform.h"

namespace fractalume::host::platform {

void* loadLibrary(const std::string& path, SymbolVisibility visibility, std::string& why) {
    // dlopen searches the library path for a bare name; a host loads the file it was given.
    const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first
    // call.
    const int flags = RTLD_NOW | (visibility == SymbolVisibility::Global ? RTLD_GLOBAL : RTLD_LOCAL);
    // Clears any older error, so the text read below belongs to this dlopen.
    dlerror();
    void* handle = dlopen(loadPath.c_str(), flags);
    if (!handle) {
        const char* reason = dlerror();
        why = reason ? reason : "dlopen failed";
    }
    return handle;
}

void* findSymbol(void* library, const char* name) {
    dlerror();
    void* symbol = dlsym(library, name);
    dlerror();
    return symbol;
}

void unloadLibrary(void* library) {
    dlclose(library);
}

bool isLoaded(const std::string& path) {
    void* mapped = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD still adds a reference when it finds the library, which must be given back.
    if (mapped)
        dlclose(mapped);
    return mapped != nullptr;
}

}  // namespace fractalume::host::platform
