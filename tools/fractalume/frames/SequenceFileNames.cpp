#include "tools/fractalume/frames/SequenceFileNames.h"

#include <cctype>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

bool namesASequence(const std::string& path) {
    return path.find('%') != std::string::npos;
}

SequenceFileNames::SequenceFileNames(std::string pattern) : pattern_(std::move(pattern)) {
    const auto invalid = [&] {
        return usageError("'" + pattern_ + "' is not a frame pattern: use one %d or %0Nd, e.g. frames/%04d.png");
    };
    bool found = false;
    std::string* part = &before_;
    for (size_t i = 0; i < pattern_.size(); ++i) {
        if (pattern_[i] != '%') {
            *part += pattern_[i];
            continue;
        }
        if (i + 1 < pattern_.size() && pattern_[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        if (found)
            throw invalid();
        size_t j = i + 1;
        std::string digits;
        while (j < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[j])))
            digits += pattern_[j++];
        if (j >= pattern_.size() || pattern_[j] != 'd' || digits.size() > 2)
            throw invalid();
        width_ = digits.empty() ? 0 : std::stoi(digits);
        found = true;
        part = &after_;
        i = j;
    }
    if (!found)
        throw invalid();
}

std::string SequenceFileNames::fileName(int index) const {
    std::string number = std::to_string(index);
    if (static_cast<int>(number.size()) < width_)
        number.insert(0, static_cast<size_t>(width_) - number.size(), '0');
    return before_ + number + after_;
}

}  // namespace fractalume::tool
