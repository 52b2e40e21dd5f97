// The plugin a command runs when --plugin is not given: the one built beside this executable,
// else the installed one (<libdir>/fractalume/ of the same install prefix, found relative to the
// program, so any prefix works).
#pragma once

#include <string>

namespace fractalume::tool {

constexpr const char* kDefaultPluginFile = "QIRVFractalume.so";

// The path given, or the default one; throws CommandError when there is none.
std::string resolvePluginPath(const std::string& given);

}  // namespace fractalume::tool
