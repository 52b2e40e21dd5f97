/*
 * Turns the text of command-line values into sizes, numbers, settings and enum choices, or throws
 * a usage CommandError that quotes what was typed. Settings and ramps split off a name and pass
 * the rest through parseNumber, where floatValueOf decides what is accepted and whyNotAFloat only
 * words the refusal. Whole numbers have their characters and length checked before std::stoi, so
 * that it cannot throw its own exceptions past the usage errors.
 */
#include "tools/fractalume/cli/ArgumentValues.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"

namespace fractalume::tool {
namespace {

// Strips spaces and tabs only; blank text comes back empty, which callers must test for.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int parseDimension(const std::string& text, const std::string& whole) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw usageError("size '" + whole + "' is not WIDTHxHEIGHT (for example 1280x720)");
    // Six digits always fit an int. The limit counts characters, so 0000001 is refused too.
    if (text.size() > 6)
        throw usageError("size '" + whole + "' is too large");
    const int value = std::stoi(text);
    if (value == 0)
        throw usageError("size '" + whole + "' has a zero dimension");
    return value;
}

}  // namespace

FrameSize parseFrameSize(const std::string& text) {
    // The first x splits the text: 64x36x2 leaves "36x2" as the height, which the digit check
    // refuses.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        throw usageError("size '" + text + "' is not WIDTHxHEIGHT (for example 1280x720)");
    return FrameSize{parseDimension(text.substr(0, x), text), parseDimension(text.substr(x + 1), text)};
}

std::optional<float> floatValueOf(const std::string& text) {
    const std::string value = trimmed(text);
    if (value.empty())
        return std::nullopt;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const float number = std::strtof(value.c_str(), &end);
    // Each test catches something different: the end pointer catches 1.5abc, ERANGE catches 1e39,
    // and isfinite catches a typed inf or nan, which parse without an error.
    if (end != value.c_str() + value.size() || errno == ERANGE || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::string whyNotAFloat(const std::string& text) {
    if (floatValueOf(text))
        return "";
    const std::string value = trimmed(text);
    char* end = nullptr;
    // Read again as a double, whose wider range still tells 1e39 (too large) from 1e-50 (too near
    // 0).
    const double number = value.empty() ? 0.0 : std::strtod(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || std::isnan(number))
        return "is not a number";
    // A typed inf or infinity contains an i; 1e999 also becomes infinite here but has none, so it
    // is reported as too large.
    if (std::isinf(number) && value.find_first_of("iI") != std::string::npos)
        return "is infinite; give a finite number";
    // The double may have overflowed or underflowed too; its sign and size still say which way.
    if (std::fabs(number) >= 1.0 || std::isinf(number))
        return "is larger than a float holds (about 3.4e38)";
    return "is nearer to 0 than a float holds (about 1.2e-38); for zero write 0";
}

float parseNumber(const std::string& text, const std::string& what) {
    const std::optional<float> number = floatValueOf(text);
    if (!number)
        throw usageError(what + ": '" + text + "' " + whyNotAFloat(text));
    return *number;
}

int parseCount(const std::string& text, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw usageError(what + " '" + text + "' is not a whole number of 1 or more");
    // Leading zeros do not count towards the length limit: 0000000000012 is 12.
    const auto digits = text.find_first_not_of('0');
    if (digits == std::string::npos)
        throw usageError(what + " must be at least 1");
    // Nine digits, at most 999999999, fit a 32-bit int.
    if (text.size() - digits > 9)
        throw usageError(what + " '" + text + "' is too large");
    return std::stoi(text.substr(digits));
}

double parseFrameRate(const std::string& text, const std::string& what) {
    constexpr double kSlowest = 0.01, kFastest = 1000.0;
    const std::string value = trimmed(text);
    errno = 0;
    char* end = nullptr;
    const double rate = value.empty() ? 0.0 : std::strtod(value.c_str(), &end);
    if (value.empty() || end != value.c_str() + value.size() || errno == ERANGE || !std::isfinite(rate))
        throw usageError(what + ": '" + text + "' is not a number");
    // Both limits are themselves accepted.
    if (!(rate >= kSlowest && rate <= kFastest))
        throw usageError(what + " must be from 0.01 to 1000 frames a second");
    return rate;
}

int parseVideoQuality(const std::string& text) {
    const std::string value = trimmed(text);
    // The order matters: stoi runs only on one or two digits. Three characters are refused
    // whatever their value, so 051 fails.
    if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(value) > 51)
        throw usageError("--quality '" + text + "' is not a whole number from 0 (best) to 51 (smallest)");
    return std::stoi(value);
}

ParameterSetting parseSetting(const std::string& text) {
    // The last = splits, so a name may itself contain one: a=b=0.5 sets "a=b" to 0.5.
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || trimmed(text.substr(0, equals)).empty())
        throw usageError("--set '" + text + "' is not NAME=VALUE");
    const std::string name = trimmed(text.substr(0, equals));
    return ParameterSetting{name, parseNumber(text.substr(equals + 1), "--set " + name)};
}

ParameterRamp parseRamp(const std::string& text) {
    const auto equals = text.rfind('=');
    if (equals == std::string::npos || trimmed(text.substr(0, equals)).empty())
        throw usageError("--animate '" + text + "' is not NAME=FROM:TO");
    const std::string name = trimmed(text.substr(0, equals));
    const std::string range = text.substr(equals + 1);
    // With 0:1:2 the second part is "1:2", which parseNumber refuses.
    const auto colon = range.find(':');
    if (colon == std::string::npos)
        throw usageError("--animate '" + text + "' is not NAME=FROM:TO");
    return ParameterRamp{name, parseNumber(range.substr(0, colon), "--animate " + name),
                         parseNumber(range.substr(colon + 1), "--animate " + name)};
}

std::string parsePluginFile(const std::string& text, const std::string& what, const std::string& instead) {
    if (text.empty())
        throw usageError(what + " '' names no file; " + instead);
    // Returned untrimmed, since spaces can belong to a file name.
    return text;
}

host::GlProfile parseProfile(const std::string& text) {
    const std::string name = trimmed(text);
    if (name == "core")
        return host::GlProfile::Core;
    if (name == "compat")
        return host::GlProfile::Compatibility;
    throw usageError("--profile '" + text + "' is neither core nor compat");
}

GlPlatform parseGlPlatform(const std::string& optionText) {
    const char* fromEnvironment = std::getenv("FRACTALUME_GL");
    const bool fromOption = !optionText.empty();
    // An empty variable counts as unset, but one holding only spaces goes on to be refused below.
    if (!fromOption && (fromEnvironment == nullptr || *fromEnvironment == '\0'))
        return GlPlatform::Egl;
    const std::string text = fromOption ? optionText : fromEnvironment;
    const std::string name = trimmed(text);
    if (name == "egl")
        return GlPlatform::Egl;
    if (name == "glx")
        return GlPlatform::Glx;
    // Names whichever source supplied the text, so the person knows which one to change.
    throw usageError((fromOption ? "--gl '" : "FRACTALUME_GL '") + printable(text) + "' is neither egl nor glx");
}

}  // namespace fractalume::tool
