#include "tools/fractalume/effect/PluginLog.h"

namespace fractalume::tool {
namespace {
// A plain function is all SetLogCallback takes, so the lines live here.
std::string pluginLog;

void keepPluginLogLine(const char* line) {
    if (line == nullptr)
        return;
    if (!pluginLog.empty())
        pluginLog += " | ";
    pluginLog += line;
}
}  // namespace

void listenToPluginLog(const host::PluginLibrary& library) {
    library.setLogCallback(keepPluginLogLine);
}

std::string takePluginLog() {
    std::string lines;
    lines.swap(pluginLog);
    return lines;
}

}  // namespace fractalume::tool
