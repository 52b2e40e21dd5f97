// A plugin library loaded with dlopen (LoadLibrary on Windows), with its plugMain and (when exported)
// SetLogCallback resolved. Calls go through plugMain exactly as a host makes them; the typed
// call helpers only pack the argument into FFMixed. dlclose happens in the destructor, so every
// instance of the plugin must be gone before the library is.
#pragma once

#include <string>

#include "host/Expected.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::host {

enum class SymbolVisibility {
    Local,   // RTLD_LOCAL, as hosts load plugins
    Global,  // RTLD_GLOBAL
};

class PluginLibrary {
public:
    static Expected<PluginLibrary> open(const std::string& path, SymbolVisibility visibility = SymbolVisibility::Local);
    // Whether the library at `path` is mapped in this process now, by anyone; loads nothing.
    static bool isLoaded(const std::string& path);

    PluginLibrary(PluginLibrary&& other) noexcept;
    PluginLibrary& operator=(PluginLibrary&& other) noexcept;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    FFMixed call(FFUInt32 functionCode, FFMixed input, FFInstanceID instance = nullptr) const;
    FFMixed callWithUInt(FFUInt32 functionCode, FFUInt32 input, FFInstanceID instance = nullptr) const;
    FFMixed callWithPointer(FFUInt32 functionCode, const void* input, FFInstanceID instance = nullptr) const;
    FFMixed callWithFloat(FFUInt32 functionCode, float input, FFInstanceID instance = nullptr) const;

    bool hasSetLogCallback() const { return setLogCallback_ != nullptr; }
    // Does nothing when the plugin exports no SetLogCallback.
    void setLogCallback(FFLogFunc log) const;

    FFPlugMainFunc plugMain() const { return plugMain_; }
    // The handle dlopen (or LoadLibrary) returned, for symbol look-ups in tests.
    void* handle() const { return handle_; }
    const std::string& path() const { return path_; }

private:
    PluginLibrary(void* handle, FFPlugMainFunc plugMain, FFSetLogCallbackFunc setLogCallback, std::string path);
    void close();

    void* handle_ = nullptr;
    FFPlugMainFunc plugMain_ = nullptr;
    FFSetLogCallbackFunc setLogCallback_ = nullptr;
    std::string path_;
};

}  // namespace fractalume::host
