// What every benchmark shares: one GL context (Xvfb, Mesa's software renderer) and the plugin,
// probed once as a host does. Made once in main and torn down before exit, plugin first.
#pragma once

#include <string>

#include "host/GlContext.h"
#include "host/PluginHost.h"

namespace fractalume::bench {

struct MachineInfo {
    unsigned cores = 0;
    std::string glRenderer;
    std::string glVersion;
    std::string rasteriserThreads;  // LP_NUM_THREADS, or "default"
    std::string loadAtStart;        // the first three fields of /proc/loadavg
};

// Other work on the machine shows in every figure; this says how much there was.
std::string currentLoadAverage();

class BenchEnvironment {
public:
    // Prints a one-line reason to stderr and returns false when the context or the plugin
    // cannot be had.
    static bool start(const std::string& pluginPath);
    static void stop();
    static BenchEnvironment& get();

    const host::PluginHost& plugin() const { return plugin_; }
    const host::GlContext& context() const { return context_; }
    const MachineInfo& machine() const { return machine_; }

private:
    BenchEnvironment(host::GlContext context, host::PluginHost plugin, MachineInfo machine)
        : context_(std::move(context)), plugin_(std::move(plugin)), machine_(std::move(machine)) {}

    host::GlContext context_;
    host::PluginHost plugin_;
    MachineInfo machine_;
};

}  // namespace fractalume::bench
