#include "tools/fractalume/effect/Preset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "host/AtomicFile.h"
#include "host/PluginDescription.h"
#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {
namespace {

// Presets are a few hundred bytes; anything far larger is not one.
constexpr std::streamoff kMaxPresetBytes = 1 << 20;

int lineAtByte(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

// The line of `"key":` in the text; json parsing keeps no positions. 0 when it cannot be found
// (a key written with escapes the parser undid).
int lineOfKey(const std::string& text, const std::string& key) {
    const std::string quoted = nlohmann::json(key).dump();
    std::string pattern;
    for (char c : quoted) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern + "\\s*:")))
        return 0;
    return lineAtByte(text, static_cast<std::size_t>(match.position(0)));
}

std::string where(const std::string& path, int line) {
    return "preset '" + path + "'" + (line > 0 ? " line " + std::to_string(line) : "");
}

std::string readWholeFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw CommandError(where(path, 0) + ": cannot be read: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw CommandError(where(path, 0) + ": not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw CommandError(where(path, 0) + ": cannot be read");
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0)
        throw CommandError(where(path, 0) + ": cannot be read");
    if (size > kMaxPresetBytes)
        throw CommandError(where(path, 0) + ": too large to be a preset");
    file.seekg(0);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::string validNames(const EffectPlugin& plugin) {
    std::string names;
    for (const auto& parameter : plugin.parameters())
        names += (names.empty() ? "" : ", ") + parameter.displayName;
    return names;
}

}  // namespace

std::vector<ResolvedSetting> readPreset(const std::string& path, const EffectPlugin& plugin) {
    const std::string text = readWholeFile(path);
    nlohmann::ordered_json document;
    try {
        document = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        // The library's message starts with its own code and position; keep what it says after.
        std::string what = error.what();
        const auto reason = what.find(": ", what.find("parse error"));
        what = reason == std::string::npos ? "not JSON" : what.substr(reason + 2);
        throw CommandError(where(path, lineAtByte(text, error.byte == 0 ? 0 : error.byte - 1)) +
                           ": not valid JSON: " + what);
    }
    if (!document.is_object() || !document.contains("parameters"))
        throw CommandError(where(path, 0) + ": not a preset (no \"parameters\" object)");
    const auto& parameters = document["parameters"];
    if (!parameters.is_object())
        throw CommandError(where(path, lineOfKey(text, "parameters")) +
                           ": \"parameters\" is not an object of NAME: VALUE");

    std::vector<ResolvedSetting> settings;
    for (const auto& [name, value] : parameters.items()) {
        const Parameter* parameter = plugin.parameterNamed(name);
        if (!parameter)
            throw CommandError(where(path, lineOfKey(text, name)) + ": unknown parameter '" + name +
                               "'; valid names: " + validNames(plugin));
        if (!value.is_number())
            throw CommandError(where(path, lineOfKey(text, name)) + ": the value of '" + name + "' is not a number");
        settings.emplace_back(parameter->index, value.get<float>());
    }
    return settings;
}

void writePreset(const std::string& path, const EffectPlugin& plugin, const std::vector<float>& values) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& parameter : plugin.parameters())
        if (parameter.index < values.size())
            parameters[parameter.displayName] = values[parameter.index];
    nlohmann::ordered_json document;
    document["plugin"] = host::textBeforeNul(plugin.host().identity().name);
    document["parameters"] = std::move(parameters);

    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    if (auto written = host::writeFileAtomically(path, text.data(), text.size()); !written) {
        // "cannot write 'PATH': why", said of a preset.
        std::string why = written.error();
        if (why.rfind("cannot write '", 0) == 0)
            why.insert(std::string("cannot write ").size(), "preset ");
        throw CommandError(why);
    }
}

std::vector<ResolvedSetting> resolveSettings(const EffectPlugin& plugin, const std::string& presetPath,
                                             const std::vector<ParameterSetting>& settings) {
    std::vector<ResolvedSetting> resolved;
    if (!presetPath.empty())
        resolved = readPreset(presetPath, plugin);
    for (const auto& setting : settings)
        resolved.emplace_back(plugin.findParameter(setting.name), setting.value);
    return resolved;
}

}  // namespace fractalume::tool
