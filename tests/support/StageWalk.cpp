/*
 * Holds the fixed table of cases and expands one case into a full list of values. The expansion
 * starts from the defaults in the parameter list, then overwrites the indices the case names:
 * "beat" keeps the defaults except 0.7 at index 3, and "at rest" changes nothing.
 */
#include "tests/support/StageWalk.h"

namespace fractalume::test_support {

// Indices: 0 Lucy (rings), 1 tile shuffle, 2 hue, 3 beat, 4 fly eye, 5 dir blur, 6 blur vibe,
// 7 cell spin, 8-10 horizontal bars count/level/speed, 11-13 vertical bars, 14 trails.
const std::vector<StageCase>& stageWalkCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<StageCase> cases{
        {"at rest", {}},
        {"rings", {{0, 0.8f}}},
        {"shuffle low band", {{1, 0.2f}}},
        {"shuffle middle band", {{1, 0.5f}}},
        {"shuffle high band", {{1, 0.9f}}},
        {"hue", {{2, 0.3f}}},
        {"beat", {{3, 0.7f}}},
        {"fly eye barrel", {{4, 0.1f}}},
        {"fly eye tiles", {{4, 0.95f}}},
        {"blur and vibe", {{5, 0.8f}, {6, 0.6f}}},
        {"cell spin", {{7, 0.6f}}},
        {"bars", {{8, 0.5f}, {9, 0.6f}, {10, 0.3f}, {11, 0.7f}, {12, 0.4f}, {13, 0.9f}}},
        {"trails", {{14, 0.7f}, {3, 0.4f}}},
        {"everything",
         {{0, 0.5f},
          {1, 0.7f},
          {2, 0.6f},
          {3, 0.3f},
          {4, 0.8f},
          {5, 0.5f},
          {6, 0.5f},
          {7, 0.4f},
          {8, 0.3f},
          {9, 0.5f},
          {10, 0.5f},
          {11, 0.3f},
          {12, 0.5f},
          {13, 0.5f},
          {14, 0.9f}}},
    };
    return cases;
}

std::vector<float> stageCaseValues(const StageCase& stageCase, const std::vector<host::ParameterInfo>& parameters) {
    std::vector<float> values;
    values.reserve(parameters.size());
    for (const host::ParameterInfo& parameter : parameters)
        values.push_back(parameter.defaultValue);
    // at() throws for an index beyond the parameter list instead of writing outside the vector. Of
    // two changes to one index, the later wins.
    for (const auto& [index, value] : stageCase.changes)
        values.at(static_cast<size_t>(index)) = value;
    return values;
}

}  // namespace fractalume::test_support
