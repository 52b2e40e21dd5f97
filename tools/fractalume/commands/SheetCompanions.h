// Some parameters show nothing on their own: a set of bars needs a count, a level and a
// phase that has moved, and trails need something that moves. The sheet row of such a
// parameter also sets these companions, found by display name, and says so under the row.
// A plugin without those names gets plain rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/fractalume/effect/EffectPlugin.h"

namespace fractalume::tool {

struct CompanionSetting {
    FFUInt32 index;
    std::string name;
    float value;
};

std::vector<CompanionSetting> sheetCompanionsFor(const EffectPlugin& plugin, const Parameter& row);

// "with HBars Level 0.50, HBars Speed 0.30", or empty when the row has no companions.
std::string companionCaption(const std::vector<CompanionSetting>& companions);

}  // namespace fractalume::tool
