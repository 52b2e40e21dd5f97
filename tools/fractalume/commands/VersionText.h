// What `fractalume --version` prints: the command's version, and the identity of the plugin it
// runs by default when one is found.
#pragma once

#include <string>

namespace fractalume::tool {

std::string versionText();

}  // namespace fractalume::tool
