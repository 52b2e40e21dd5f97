// The small value syntaxes of the command line: WxH sizes, NAME=VALUE settings and
// NAME=FROM:TO ramps, GL profile and platform names. Each parser throws a usage CommandError naming what is wrong.
#pragma once

#include <optional>
#include <string>

#include "host/GlContext.h"

namespace fractalume::tool {

struct FrameSize {
    int width = 0;
    int height = 0;
};

struct ParameterSetting {
    std::string name;  // display name or index, as typed
    float value = 0.0f;
};

struct ParameterRamp {
    std::string name;
    float from = 0.0f;
    float to = 0.0f;
};

FrameSize parseFrameSize(const std::string& text);
float parseNumber(const std::string& text, const std::string& what);
// The float a decimal text stands for; nothing for text that is not one number or for a value a
// float cannot hold (infinite, NaN, beyond about 3.4e38, or so small it would become 0).
std::optional<float> floatValueOf(const std::string& text);
// Why floatValueOf takes nothing from the text, as the end of a sentence about it ("is not a
// number", "is larger than a float holds (about 3.4e38)"); empty when it takes a number.
std::string whyNotAFloat(const std::string& text);
// A count of at least 1 in plain decimal digits: no sign, no hex, no exponent, not empty.
int parseCount(const std::string& text, const std::string& what);
// A frame rate from 0.01 (a frame every 100 s) to 1000 frames a second.
double parseFrameRate(const std::string& text, const std::string& what);
// A video's constant quality, the encoder's CRF: a whole number from 0 to 51.
int parseVideoQuality(const std::string& text);
ParameterSetting parseSetting(const std::string& text);
ParameterRamp parseRamp(const std::string& text);
// A plugin's file as typed after `what` ("--plugin"): any name but the empty one, which names no
// file and would otherwise pass for no plugin given at all. `instead` ends the refusal with what
// to do.
std::string parsePluginFile(const std::string& text, const std::string& what, const std::string& instead);
// "core" or "compat".
host::GlProfile parseProfile(const std::string& text);

// Where a command's GL context comes from: a headless EGL context (no display needed), or GLX
// on an X display, as the hosts on Linux make it.
enum class GlPlatform { Egl, Glx };
// --gl's value ("egl" or "glx"); without one, $FRACTALUME_GL; without that, EGL.
GlPlatform parseGlPlatform(const std::string& optionText);

}  // namespace fractalume::tool
