// Options that several subcommands take, with one meaning and one help text.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace fractalume::tool {

// --plugin: the effect plugin to load instead of the Fractalume one.
void addPluginOption(CLI::App& command, std::string& plugin);
// The plugin the command runs: the one --plugin names, checked by parsePluginFile when given,
// or empty for the Fractalume one.
std::string pluginOptionValue(const CLI::App& command, const std::string& plugin);
// --profile compat|core, as typed (parseProfile checks it).
void addProfileOption(CLI::App& command, std::string& profile);
// --gl egl|glx, as typed (parseGlPlatform checks it, and reads $FRACTALUME_GL without it).
void addGlOption(CLI::App& command, std::string& platform);
// --fit MODE: contain, cover or stretch, as typed (parseFitMode checks it).
void addFitOption(CLI::App& command, std::string& fit);
// --set NAME=VALUE, repeatable, as typed (parseSetting checks each).
void addSettingOption(CLI::App& command, std::vector<std::string>& settings);

}  // namespace fractalume::tool
