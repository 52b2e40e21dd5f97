/*
 * Looks up, for one sheet row, the other parameters to set with it, and words them as a caption.
 * The rules name parameters by text, so sheetCompanionsFor() resolves them against the loaded
 * plugin and returns indices, and companionCaption() prints what it returned.
 */
#include "tools/fractalume/commands/SheetCompanions.h"

#include <cstdio>

namespace fractalume::tool {
namespace {

struct CompanionRule {
    const char* row;
    // The float is sent to the companion as it stands, in the companion's own units.
    std::vector<std::pair<const char*, float>> companions;
};

const std::vector<CompanionRule>& companionRules() {
    static const std::vector<CompanionRule> rules = {
        {"HBars Count", {{"HBars Level", 0.5f}, {"HBars Speed", 0.3f}}},
        {"HBars Level", {{"HBars Count", 0.5f}, {"HBars Speed", 0.3f}}},
        {"HBars Speed", {{"HBars Count", 0.5f}, {"HBars Level", 0.5f}}},
        {"VBars Count", {{"VBars Level", 0.5f}, {"VBars Speed", 0.3f}}},
        {"VBars Level", {{"VBars Count", 0.5f}, {"VBars Speed", 0.3f}}},
        {"VBars Speed", {{"VBars Count", 0.5f}, {"VBars Level", 0.5f}}},
        {"Trails", {{"Lucy", 0.6f}}},
    };
    return rules;
}

}  // namespace

std::vector<CompanionSetting> sheetCompanionsFor(const EffectPlugin& plugin, const Parameter& row) {
    for (const CompanionRule& rule : companionRules()) {
        const Parameter* named = plugin.parameterNamed(rule.row);
        // Compares indices rather than text, so a row matches under the same loose name matching
        // that parameterNamed() applies.
        if (named == nullptr || named->index != row.index) {
            continue;
        }
        std::vector<CompanionSetting> settings;
        for (const auto& [name, value] : rule.companions) {
            const Parameter* companion = plugin.parameterNamed(name);
            // One missing companion drops the whole set, so a row never gets half of its rule.
            if (companion == nullptr) {
                return {};
            }
            settings.push_back(CompanionSetting{companion->index, companion->displayName, value});
        }
        return settings;
    }
    return {};
}

std::string companionCaption(const std::vector<CompanionSetting>& companions) {
    std::string caption;
    for (const CompanionSetting& companion : companions) {
        char value[16];
        std::snprintf(value, sizeof value, "%.2f", companion.value);
        // The empty caption marks the first entry: "with " goes before it and ", " before later
        // ones.
        caption += (caption.empty() ? "with " : ", ") + companion.name + " " + value;
    }
    return caption;
}

}  // namespace fractalume::tool
