// The plugin a command runs when --plugin is not given: the one built beside this executable,
// else the installed one (<libdir>/fractalume/ of the same install prefix, found relative to the
// program, so any prefix works).
#pragma once

#include <string>

namespace fractalume::tool {

constexpr const char* kDefaultPluginFile = "QIRVFractalume.so";

// The path given, or the default one; throws CommandError when there is none.
std::string resolvePluginPath(const std::string& given);

// The reason a plugin could not be loaded, as a person can act on it: for a Windows DLL (a PE
// file, which the dynamic loader calls an "invalid ELF header") where and how it can be checked;
// the loader's own reason otherwise.
std::string whyPluginDidNotLoad(const std::string& path, const std::string& loaderReason);

}  // namespace fractalume::tool
