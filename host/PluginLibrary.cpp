/*
 * Owns a loaded plugin library and the entry points resolved from it. open() checks the path,
 * loads the file and looks up the symbols, and builds the object only once plugMain is found. The
 * entry points lead into the mapped library, so moves and close() handle them together with the
 * handle. A null handle_ means there is nothing to unload.
 */
#include "host/PluginLibrary.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/MixedValue.h"
#include "host/PluginLibraryPlatform.h"

namespace fractalume::host {

Expected<PluginLibrary> PluginLibrary::open(const std::string& path, SymbolVisibility visibility) {
    const std::string quoted = "'" + path + "'";
    if (path.empty())
        return Error{"cannot load plugin: no path given"};
    struct stat info {};
    // Checking the file first gives a missing path or a directory its own clear message instead of
    // whatever the loader would say.
    if (stat(path.c_str(), &info) != 0)
        return Error{"cannot load plugin " + quoted + ": " + std::strerror(errno)};
    if (!S_ISREG(info.st_mode))
        return Error{"cannot load plugin " + quoted + ": not a regular file"};

    std::string why;
    void* handle = platform::loadLibrary(path, visibility, why);
    if (!handle)
        return Error{"cannot load plugin " + quoted + ": " + why};
    auto plugMain = reinterpret_cast<FFPlugMainFunc>(platform::findSymbol(handle, "plugMain"));
    if (!plugMain) {
        // No PluginLibrary owns the handle yet, so no destructor would unload it on this path.
        platform::unloadLibrary(handle);
        return Error{quoted + " is not an FFGL plugin: it exports no plugMain"};
    }
    // This export is optional: a null result is stored and later turns setLogCallback() into a
    // no-op.
    auto setLogCallback = reinterpret_cast<FFSetLogCallbackFunc>(platform::findSymbol(handle, "SetLogCallback"));
    return PluginLibrary(handle, plugMain, setLogCallback, path);
}

bool PluginLibrary::isLoaded(const std::string& path) {
    return platform::isLoaded(path);
}

PluginLibrary::PluginLibrary(void* handle, FFPlugMainFunc plugMain, FFSetLogCallbackFunc setLogCallback,
                             std::string path)
    : handle_(handle), plugMain_(plugMain), setLogCallback_(setLogCallback), path_(std::move(path)) {}

PluginLibrary::PluginLibrary(PluginLibrary&& other) noexcept
    : handle_(other.handle_),
      plugMain_(other.plugMain_),
      setLogCallback_(other.setLogCallback_),
      path_(std::move(other.path_)) {
    // With its handle null, the source's destructor unloads nothing, so the library is unloaded
    // once, by its new owner.
    other.handle_ = nullptr;
    other.plugMain_ = nullptr;
    other.setLogCallback_ = nullptr;
}

PluginLibrary& PluginLibrary::operator=(PluginLibrary&& other) noexcept {
    if (this != &other) {
        // Drops the library held until now. Its instances must already be gone, as their plugMain
        // pointers lead into it.
        close();
        handle_ = other.handle_;
        plugMain_ = other.plugMain_;
        setLogCallback_ = other.setLogCallback_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
        other.plugMain_ = nullptr;
        other.setLogCallback_ = nullptr;
    }
    return *this;
}

PluginLibrary::~PluginLibrary() {
    close();
}

void PluginLibrary::close() {
    if (handle_)
        platform::unloadLibrary(handle_);
    // Nulling the handle makes a repeated close() harmless. path_ is left as it was.
    handle_ = nullptr;
    plugMain_ = nullptr;
    setLogCallback_ = nullptr;
}

// Needs a loaded library: plugMain_ is null after a move and is not checked here. Requests to the
// plugin as a whole leave instance at its null default.
FFMixed PluginLibrary::call(FFUInt32 functionCode, FFMixed input, FFInstanceID instance) const {
    return plugMain_(functionCode, input, instance);
}

FFMixed PluginLibrary::callWithUInt(FFUInt32 functionCode, FFUInt32 input, FFInstanceID instance) const {
    return call(functionCode, mixedFromUInt(input), instance);
}

FFMixed PluginLibrary::callWithPointer(FFUInt32 functionCode, const void* input, FFInstanceID instance) const {
    return call(functionCode, mixedFromPointer(input), instance);
}

FFMixed PluginLibrary::callWithFloat(FFUInt32 functionCode, float input, FFInstanceID instance) const {
    return call(functionCode, mixedFromFloat(input), instance);
}

void PluginLibrary::setLogCallback(FFLogFunc log) const {
    if (setLogCallback_)
        setLogCallback_(log);
}

}  // namespace fractalume::host
