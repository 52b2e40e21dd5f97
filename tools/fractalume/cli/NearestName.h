// The valid name a mistyped one was most likely meant to be, for "did you mean ...?".
#pragma once

#include <string>
#include <vector>

namespace fractalume::tool {

// The name of `names` fewest edits (insertions, deletions, substitutions, any case) away from
// `typed`, when it is close enough to be a slip: at most a third of its letters, and at least
// one, different. Empty when none is.
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);

}  // namespace fractalume::tool
