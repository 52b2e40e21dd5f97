#include "tools/fractalume/effect/Preset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "host/AtomicFile.h"
#include "host/PluginDescription.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"

namespace fractalume::tool {
namespace {

using Json = nlohmann::ordered_json;

// Presets are a few hundred bytes; anything far larger is not one.
constexpr std::streamoff kMaxPresetBytes = 1 << 20;

int lineAtByte(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The line of the nth `"key":` in the text, found by plain search (the JSON library keeps no
// positions): the key as JSON writes it, then blanks, then the colon. 0 when it cannot be found
// (a key written with escapes the parser undid).
int lineOfKey(const std::string& text, const std::string& key, int occurrence = 1) {
    const std::string quoted = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
    for (std::size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        std::size_t after = at + quoted.size();
        while (after < text.size() && isJsonSpace(text[after]))
            ++after;
        if (after < text.size() && text[after] == ':' && --occurrence == 0)
            return lineAtByte(text, at);
    }
    return 0;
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

// The library's own tree builder, which also keeps the byte at which parsing failed (its
// exceptions carry a position only for syntax errors, not for a number out of range, 1e400) and
// the first key an object repeats, which the tree would otherwise keep only the last value of.
class PositionedParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit PositionedParser(Json& root) : json_sax_dom_parser(root, false) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        failedAt = position;
        reason = error.what();
        json_sax_dom_parser::parse_error(position, token, error);
        return false;
    }
    bool start_object(std::size_t elements) {
        keysOfOpenObjects_.emplace_back();
        return json_sax_dom_parser::start_object(elements);
    }
    bool end_object() {
        keysOfOpenObjects_.pop_back();
        return json_sax_dom_parser::end_object();
    }
    bool key(std::string& name) {
        if (!keysOfOpenObjects_.empty() && !keysOfOpenObjects_.back().insert(name).second && !repeatedKey)
            repeatedKey = name;
        return json_sax_dom_parser::key(name);
    }
    std::size_t failedAt = 0;
    std::string reason;
    std::optional<std::string> repeatedKey;

private:
    std::vector<std::set<std::string>> keysOfOpenObjects_;
};

// A message of the JSON library, cut at a word when it quotes a long stretch of the file.
std::string shortenedReason(const std::string& reason) {
    constexpr std::size_t kLongest = 120;
    std::string shown = printable(reason, std::string::npos);
    if (shown.size() <= kLongest)
        return shown;
    const auto space = shown.rfind(' ', kLongest);
    return shown.substr(0, space == std::string::npos ? kLongest : space) + " ...";
}

// Text in UTF-16, by its byte-order mark or by the NUL beside each ASCII letter.
bool looksLikeUtf16(const std::string& text) {
    if (text.size() < 2)
        return false;
    const auto first = static_cast<unsigned char>(text[0]), second = static_cast<unsigned char>(text[1]);
    return (first == 0xff && second == 0xfe) || (first == 0xfe && second == 0xff) || (first != 0 && second == 0) ||
           (first == 0 && second != 0);
}

Json parseDocument(const std::string& path, const std::string& text) {
    if (looksLikeUtf16(text))
        throw CommandError(where(path, 0) + ": the file is UTF-16 text; save it as UTF-8");
    // The parser takes a NUL for the end of the text, so whatever follows one would be ignored.
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        throw CommandError(where(path, lineAtByte(text, nul)) + ": not valid JSON: a NUL byte in the text");
    Json document;
    PositionedParser parser(document);
    if (!Json::sax_parse(text, &parser) || parser.is_errored()) {
        // The library's message starts with its own code and position; keep what it says after.
        std::string what = parser.reason;
        const auto reason = what.find("] ");
        what = reason == std::string::npos ? "not JSON" : what.substr(reason + 2);
        if (const auto said = what.find(": "); what.rfind("parse error", 0) == 0 && said != std::string::npos)
            what = what.substr(said + 2);
        throw CommandError(where(path, lineAtByte(text, parser.failedAt == 0 ? 0 : parser.failedAt - 1)) +
                           ": not valid JSON: " + shortenedReason(what));
    }
    if (parser.repeatedKey)
        throw CommandError(where(path, lineOfKey(text, *parser.repeatedKey, 2)) + ": '" +
                           printable(*parser.repeatedKey) + "' is given twice; keep one");
    return document;
}

// The number as --set would take it: a finite value that a float holds.
std::optional<float> floatOfJsonNumber(const Json& value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value.get<double>());
    return floatValueOf(text);
}

// The shortest decimal that reads back as this float, as a JSON number.
Json shortestNumber(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    const double shortest = std::strtod(std::string(text, written.ptr).c_str(), nullptr);
    // The reader goes through a double; where that rounds to another float, the float's exact
    // value as a double reads back exactly.
    return static_cast<float>(shortest) == value ? Json(shortest) : Json(static_cast<double>(value));
}

}  // namespace

std::vector<ResolvedSetting> readPreset(const std::string& path, const EffectPlugin& plugin) {
    const std::string text = readWholeFile(path);
    const Json document = parseDocument(path, text);
    if (!document.is_object() || !document.contains("parameters"))
        throw CommandError(where(path, 0) + ": not a preset (no \"parameters\" object)");
    const auto& parameters = document["parameters"];
    if (!parameters.is_object())
        throw CommandError(where(path, lineOfKey(text, "parameters")) +
                           ": \"parameters\" is not an object of NAME: VALUE");

    std::vector<ResolvedSetting> settings;
    for (const auto& [name, value] : parameters.items()) {
        const std::string at = where(path, lineOfKey(text, name));
        const Parameter* parameter = plugin.parameterNamed(name);
        if (!parameter) {
            try {
                plugin.findParameter(name);
            } catch (const CommandError& unknown) {
                throw CommandError(at + ": " + unknown.what());
            }
            // An index is a name on the command line only.
            throw CommandError(at + ": unknown parameter '" + printable(name) +
                               "'; valid names: " + plugin.parameterNames());
        }
        if (!takesNumber(*parameter))
            throw CommandError(at + ": '" + parameter->displayName + "' is a " + parameterTypeName(parameter->type) +
                               " parameter, which takes no number");
        if (!value.is_number())
            throw CommandError(at + ": the value of '" + parameter->displayName + "' is not a number");
        const std::optional<float> number = floatOfJsonNumber(value);
        if (!number)
            throw CommandError(at + ": the value of '" + parameter->displayName + "', " + value.dump() + ", " +
                               whyNotAFloat(value.dump()));
        for (const auto& earlier : settings)
            if (earlier.index == parameter->index)
                throw CommandError(at + ": '" + printable(name) + "' names '" + parameter->displayName +
                                   "' again; keep one");
        settings.push_back({parameter->index, *number, where(path, 0)});
    }
    return settings;
}

void writePreset(const std::string& path, const EffectPlugin& plugin, const std::vector<float>& values) {
    Json parameters = Json::object();
    for (const auto& parameter : plugin.parameters()) {
        if (parameter.index >= values.size() || !takesNumber(parameter))
            continue;
        const float value = values[parameter.index];
        // JSON has no infinity or NaN; a preset that could not be read back is not written.
        if (!std::isfinite(value))
            throw CommandError("cannot write preset '" + path + "': the value of '" + parameter.displayName +
                               "' is not a finite number");
        parameters[parameter.displayName] = shortestNumber(value);
    }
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
        resolved.push_back({plugin.findNumberParameter(setting.name, "--set"), setting.value, "--set"});
    return resolved;
}

}  // namespace fractalume::tool
