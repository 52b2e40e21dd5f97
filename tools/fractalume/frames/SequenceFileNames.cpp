/*
 * Splits a frame pattern into the text before and after its one number, then builds file names
 * from an index and finds the highest index present in a folder. namesASequence is looser than the
 * constructor: it also accepts "%s", which the constructor refuses with a usage error, so a
 * mistyped pattern is reported and not taken for a plain file name. The constructor fills before_,
 * after_ and width_, which the const methods only read.
 */
#include "tools/fractalume/frames/SequenceFileNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "tools/fractalume/cli/CommandError.h"

namespace fractalume::tool {

bool namesASequence(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%')
            continue;
        if (i + 1 < path.size() && path[i + 1] == '%') {
            ++i;
            continue;
        }
        // A printf conversion, right or wrong for a pattern ("%04d", "%s"), makes the name one;
        // a percent sign followed by anything else ("100%.png") is part of a plain name.
        size_t j = i + 1;
        while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j])))
            ++j;
        // strchr also matches the null that ends its list, so a null character in the path must be
        // ruled out separately.
        if (j < path.size() && std::strchr("diouxXcsfFeEgGaA", path[j]) != nullptr && path[j] != '\0')
            return true;
    }
    return false;
}

SequenceFileNames::SequenceFileNames(std::string pattern) : pattern_(std::move(pattern)) {
    const auto invalid = [&] {
        return usageError("'" + pattern_ +
                          "' is not a frame pattern: use one %d or %0Nd, e.g. frames/%04d.png (%% for a percent sign)");
    };
    bool found = false;
    // Literal text goes to before_ until the conversion is met, then to after_.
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
        // Two digits at most bound the padding: "%04d" gives width 4, "%d" gives 0, "%123d" is
        // refused.
        if (j >= pattern_.size() || pattern_[j] != 'd' || digits.size() > 2)
            throw invalid();
        width_ = digits.empty() ? 0 : std::stoi(digits);
        found = true;
        part = &after_;
        // Stops on the 'd', which the loop's own increment then steps over.
        i = j;
    }
    if (!found)
        throw invalid();
}

std::string SequenceFileNames::fileName(int index) const {
    std::string number = std::to_string(index);
    // The width is a minimum: at width 3, 7 becomes "007" while 1000 stays "1000".
    if (static_cast<int>(number.size()) < width_)
        number.insert(0, static_cast<size_t>(width_) - number.size(), '0');
    return before_ + number + after_;
}

std::optional<int> SequenceFileNames::highestIndexInFolder() const {
    // With a slash after the number, each index lies in another folder, so one listing cannot find
    // them.
    if (after_.find('/') != std::string::npos)
        return std::nullopt;
    const auto slash = before_.rfind('/');
    // Keeps the trailing slash, so that folder + name can equal fileName(): "out/a_%d.png" gives
    // "out/" and "a_".
    const std::string folder = slash == std::string::npos ? "" : before_.substr(0, slash + 1);
    const std::string prefix = before_.substr(folder.size());
    // Nine digits at most: every such number is an int.
    constexpr std::size_t kMostDigits = 9;
    std::optional<int> highest;
    std::error_code error;
    // A folder that cannot be opened sets error and ends the loop, so the result is empty, not an
    // exception.
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Requires at least one character between prefix and suffix, so they cannot overlap and
        // stoi never gets an empty string.
        if (name.size() <= prefix.size() + after_.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - after_.size(), after_.size(), after_) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - after_.size());
        if (digits.size() > kMostDigits || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            continue;
        const int index = std::stoi(digits);
        // Only the name the pattern makes for that number: "0005.png" is not "%03d.png"'s 5.
        if (fileName(index) == folder + name && (!highest || index > *highest))
            highest = index;
    }
    return highest;
}

}  // namespace fractalume::tool
