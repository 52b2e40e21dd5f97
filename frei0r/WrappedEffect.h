// The FFGL effect a module draws with, probed as a host probes it (FF_INITIALISE_V2, identity,
// capabilities, parameters), and what frei0r hosts are told about it: the filter's name, author
// and explanation, and one double parameter per FFGL parameter that takes a number.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"
#include "host/PluginHost.h"

namespace fractalume::frei0r {

struct FilterParameter {
    FFUInt32 ffglIndex = 0;
    std::string name;
    std::string explanation;
    double defaultValue = 0.0;
};

struct FilterDescription {
    std::string name;
    std::string author;
    std::string explanation;
    int majorVersion = 1;
    int minorVersion = 0;
    std::vector<FilterParameter> parameters;
};

class WrappedEffect {
public:
    // An error when the library is no FFGL plugin or not an effect with an input.
    static host::Expected<WrappedEffect> open(const std::string& path, const std::string& filterName);

    WrappedEffect(WrappedEffect&& other) noexcept;
    WrappedEffect& operator=(WrappedEffect&&) = delete;
    WrappedEffect(const WrappedEffect&) = delete;
    WrappedEffect& operator=(const WrappedEffect&) = delete;
    // Takes the log function back from the plugin, which may stay loaded (another holder of the
    // library) after the code the function lives in is gone.
    ~WrappedEffect();

    // Hands the plugin a log function, until this object goes.
    void routeLogTo(FFLogFunc log);

    const host::PluginHost& plugin() const { return plugin_; }
    const FilterDescription& description() const { return description_; }
    bool takesTime() const { return plugin_.capabilities().setTime == FF_SUPPORTED; }

private:
    WrappedEffect(host::PluginHost plugin, FilterDescription description)
        : plugin_(std::move(plugin)), description_(std::move(description)) {}

    host::PluginHost plugin_;
    FilterDescription description_;
    bool routesLog_ = false;
};

// The description of a module that found no plugin: its name and why, no parameters.
FilterDescription descriptionWithoutPlugin(const std::string& filterName, const std::string& why);

}  // namespace fractalume::frei0r
