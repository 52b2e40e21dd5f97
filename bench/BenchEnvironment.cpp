/*
 * Brings up the GL context and the plugin, gathers facts about the machine and keeps them in one
 * process-wide object. start must succeed before get is used, and stop ends that period. A failed
 * start stores nothing.
 */
#include "bench/BenchEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bench/AllocationCounter.h"

namespace fractalume::bench {
namespace {
std::unique_ptr<BenchEnvironment> gEnvironment;
}

// All three numbers must parse, or the result is "unknown". A line "0.42 1.05 0.9 2/512 77"
// becomes "0.42 1.05 0.90".
std::string currentLoadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr)
        return "unknown";
    double one = 0.0, five = 0.0, fifteen = 0.0;
    const int read = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen);
    std::fclose(file);
    if (read != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

bool BenchEnvironment::start(const std::string& pluginPath) {
    host::Expected<host::GlContext> context = host::GlContext::create();
    if (!context) {
        std::fprintf(stderr, "fractalume_bench: no GL context: %s\n", context.error().c_str());
        return false;
    }
    host::Expected<host::PluginHost> plugin = host::PluginHost::open(pluginPath);
    if (!plugin) {
        std::fprintf(stderr, "fractalume_bench: %s\n", plugin.error().c_str());
        return false;
    }
    // Allocation counting needs this address before a scope closes to tell the plugin's frames
    // from other libraries.
    setPluginAddress(reinterpret_cast<const void*>(plugin->library().plugMain()));

    MachineInfo machine;
    machine.cores = std::thread::hardware_concurrency();
    machine.glRenderer = context->renderer();
    machine.glVersion = context->version();
    const char* threads = std::getenv("LP_NUM_THREADS");
    machine.rasteriserThreads = threads != nullptr ? threads : "default";
    machine.loadAtStart = currentLoadAverage();
    // Uses new directly because the constructor is private, so make_unique could not call it.
    gEnvironment.reset(new BenchEnvironment(std::move(*context), std::move(*plugin), std::move(machine)));
    return true;
}

void BenchEnvironment::stop() {
    // Members go in reverse order: the plugin is deinitialised and closed before the context.
    gEnvironment.reset();
}

BenchEnvironment& BenchEnvironment::get() {
    return *gEnvironment;
}

}  // namespace fractalume::bench
