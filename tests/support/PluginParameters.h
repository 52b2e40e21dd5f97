// The parameter table as a host reads it through plugMain before it makes an instance: how many
// there are, and each one's name, type, default and range. Tests take the count and the
// defaults from here instead of writing them down again.
#pragma once

#include <string>
#include <vector>

#include "host/PluginDescription.h"
#include "host/PluginLibrary.h"
#include "sdk/ffgl/FFGL.h"

namespace fractalume::test_support {

class PluginParameters {
public:
    // The test fails when the plugin does not answer the table's questions.
    static PluginParameters read(const host::PluginLibrary& plugin);
    // The same from a plugin file, loaded for the questions and unloaded again.
    static PluginParameters readFile(const std::string& pluginPath);

    FFUInt32 size() const { return static_cast<FFUInt32>(rows_.size()); }
    const host::ParameterInfo& operator[](FFUInt32 index) const { return rows_.at(index); }
    std::vector<host::ParameterInfo>::const_iterator begin() const { return rows_.begin(); }
    std::vector<host::ParameterInfo>::const_iterator end() const { return rows_.end(); }

    // The index of the parameter with this display name; the test fails when there is none.
    FFUInt32 indexOf(const std::string& name) const;
    // Every default, in index order.
    std::vector<float> defaults() const;

private:
    explicit PluginParameters(std::vector<host::ParameterInfo> rows) : rows_(std::move(rows)) {}

    std::vector<host::ParameterInfo> rows_;
};

}  // namespace fractalume::test_support
