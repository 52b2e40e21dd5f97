/*
 * Writes prefixed lines through blog, passing text as an argument so percent signs print
 * literally.
 */
#include "obs/ObsLog.h"

#include <util/base.h>

namespace fractalume::obs {

void logWarning(const std::string& text) {
    blog(LOG_WARNING, "[fractalume] %s", text.c_str());
}

void logInfo(const std::string& text) {
    blog(LOG_INFO, "[fractalume] %s", text.c_str());
}

}  // namespace fractalume::obs
