/*
 * Text and mode are matched through fitModeName alone, so parseFitMode accepts exactly the
 * spellings it writes, letter case included; a new mode needs both a case there and a place in the
 * parser's list.
 */
#include "tools/fractalume/cli/FitMode.h"

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

FitMode parseFitMode(const std::string& text) {
    for (const FitMode mode : {FitMode::Contain, FitMode::Cover, FitMode::Stretch})
        if (text == fitModeName(mode))
            return mode;
    throw usageError("--fit '" + text + "' is not contain, cover or stretch");
}

std::string fitModeName(FitMode mode) {
    switch (mode) {
    case FitMode::Contain:
        return "contain";
    case FitMode::Cover:
        return "cover";
    case FitMode::Stretch:
        return "stretch";
    }
    return "";
}

}  // namespace fractalume::tool
