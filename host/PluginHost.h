// A plugin as a host sees it after probing: loaded, initialised with FF_INITIALISE_V2, its
// identity, capabilities and parameter table read. FF_DEINITIALISE is sent and the library
// closed on destruction, so every PluginInstance made from it must be gone first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/PixelRect.h"
#include "host/PluginDescription.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"

namespace fractalume::host {

class PluginHost {
public:
    static Expected<PluginHost> open(const std::string& path, SymbolVisibility visibility = SymbolVisibility::Local);

    PluginHost(PluginHost&&) noexcept;
    PluginHost& operator=(PluginHost&&) noexcept;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;
    ~PluginHost();

    const PluginLibrary& library() const { return *library_; }
    const PluginIdentity& identity() const { return identity_; }
    const PluginCapabilities& capabilities() const { return capabilities_; }
    const std::vector<ParameterInfo>& parameters() const { return parameters_; }

    // Needs the GL context that the instance will render with to be current.
    Expected<PluginInstance> instantiate(const PixelRect& viewport) const;

private:
    PluginHost() = default;
    void deinitialise();

    std::unique_ptr<PluginLibrary> library_;
    PluginIdentity identity_;
    PluginCapabilities capabilities_;
    std::vector<ParameterInfo> parameters_;
};

}  // namespace fractalume::host
