// A table of parameter cases that walks every stage of the effect, for tests that render the same
// frames two ways (two profiles, two platforms) and compare every byte of them.
#pragma once

#include <utility>
#include <vector>

#include "host/PluginDescription.h"

namespace fractalume::test_support {

struct StageCase {
    const char* name;
    std::vector<std::pair<int, float>> changes;  // parameter index, value; the rest at their defaults
};

const std::vector<StageCase>& stageWalkCases();

// Every parameter's value for one case: the declared defaults with the case's changes.
std::vector<float> stageCaseValues(const StageCase& stageCase, const std::vector<host::ParameterInfo>& parameters);

}  // namespace fractalume::test_support
