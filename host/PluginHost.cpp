/*
 * Takes a plugin from a file path to a probed, ready host in one pass through open(). Each step
 * needs the one before it, and the first refusal ends the probe with an Error. The library sits
 * behind a unique_ptr, and a null library_ marks a host with nothing left to shut down.
 */
#include "host/PluginHost.h"

#include "host/MixedValue.h"

namespace fractalume::host {

Expected<PluginHost> PluginHost::open(const std::string& path, SymbolVisibility visibility) {
    auto library = PluginLibrary::open(path, visibility);
    if (!library)
        return Error{library.error()};

    // The order of a typical host's probe: initialise, then identity, capabilities, parameters.
    if (library->callWithUInt(FF_INITIALISE_V2, 0).UIntValue != FF_SUCCESS)
        return Error{"'" + path + "' refused FF_INITIALISE_V2"};
    // From here on an early return destroys host, which sends FF_DEINITIALISE and then closes the
    // library. A plugin that refused FF_INITIALISE_V2 returns above this point and is not sent it.
    PluginHost host;
    host.library_ = std::make_unique<PluginLibrary>(std::move(library).value());
    auto identity = readIdentity(*host.library_);
    if (!identity)
        return Error{identity.error()};
    host.identity_ = std::move(identity).value();
    host.capabilities_ = readCapabilities(*host.library_);
    auto parameters = readParameters(*host.library_);
    if (!parameters)
        return Error{parameters.error()};
    host.parameters_ = std::move(parameters).value();
    return Expected<PluginHost>(std::move(host));
}

PluginHost::PluginHost(PluginHost&&) noexcept = default;

PluginHost& PluginHost::operator=(PluginHost&& other) noexcept {
    if (this != &other) {
        // Replacing library_ alone would close the old plugin without FF_DEINITIALISE.
        deinitialise();
        library_ = std::move(other.library_);
        identity_ = std::move(other.identity_);
        capabilities_ = other.capabilities_;
        parameters_ = std::move(other.parameters_);
    }
    return *this;
}

PluginHost::~PluginHost() {
    deinitialise();
}

void PluginHost::deinitialise() {
    if (library_)
        library_->callWithUInt(FF_DEINITIALISE, 0);
    library_.reset();
}

Expected<PluginInstance> PluginHost::instantiate(const PixelRect& viewport) const {
    return PluginInstance::create(*library_, viewport);
}

}  // namespace fractalume::host
