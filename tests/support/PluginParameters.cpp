/*
 * Keeps one copied set of parameter rows and answers name and default lookups from it. The rows
 * come from a library the caller holds, or from one opened just for the reading.
 */
#include "tests/support/PluginParameters.h"

#include "tests/support/ValueOrFail.h"

namespace fractalume::test_support {

PluginParameters PluginParameters::read(const host::PluginLibrary& plugin) {
    return PluginParameters(valueOrFail(host::readParameters(plugin), "parameter table"));
}

PluginParameters PluginParameters::readFile(const std::string& pluginPath) {
    const host::PluginLibrary plugin = valueOrFail(host::PluginLibrary::open(pluginPath), "plugin library");
    PluginParameters table = read(plugin);
    // Runs while plugin is still in scope, since the call goes through that library; the rows are
    // already held by table.
    plugin.callWithUInt(FF_DEINITIALISE, 0);
    return table;
}

FFUInt32 PluginParameters::indexOf(const std::string& name) const {
    for (const host::ParameterInfo& row : rows_) {
        if (row.displayName == name)
            return row.index;
    }
    throw SetUpFailure("no parameter named \"" + name + "\" in the table");
}

std::vector<float> PluginParameters::defaults() const {
    std::vector<float> values;
    for (const host::ParameterInfo& row : rows_)
        values.push_back(row.defaultValue);
    return values;
}

}  // namespace fractalume::test_support
