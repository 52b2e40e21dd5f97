// What each of Fractalume's parameters does, in the words of the README's parameter table, for
// hosts that show a frei0r parameter's explanation. Keyed by the name the plugin gives.
#pragma once

#include <string>

namespace fractalume::frei0r {

// The explanation of one of Fractalume's parameters; empty for a name it does not have.
std::string fractalumeParameterExplanation(const std::string& name);

}  // namespace fractalume::frei0r
