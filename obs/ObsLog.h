// Lines in OBS's log, each marked as the module's.
#pragma once

#include <string>

namespace fractalume::obs {

void logWarning(const std::string& text);
void logInfo(const std::string& text);

}  // namespace fractalume::obs
