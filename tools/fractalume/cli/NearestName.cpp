#include "tools/fractalume/cli/NearestName.h"

#include <algorithm>

#include "tools/fractalume/cli/TextCase.h"

namespace fractalume::tool {
namespace {

// Levenshtein distance with a swap of two neighbouring letters counted as one edit, the most
// common slip of all ("--szie").
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string nearestName(const std::string& typed, const std::vector<std::string>& names) {
    // Names of hundreds of letters are not slips of a valid one, and would cost a long search.
    constexpr std::size_t kLongest = 64;
    const std::string wanted = lowercase(typed);
    if (wanted.empty() || wanted.size() > kLongest)
        return "";
    std::string best;
    std::size_t bestDistance = std::max<std::size_t>(1, std::max(wanted.size(), std::size_t{3}) / 3) + 1;
    for (const auto& name : names) {
        const std::size_t distance = editDistance(wanted, lowercase(name));
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace fractalume::tool
