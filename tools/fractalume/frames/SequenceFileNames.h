// Names of numbered image sequences, printf style: "frames/%04d.png" is frames/0000.png,
// frames/0001.png and so on. A pattern holds exactly one %d conversion (with an optional
// zero-padded width); "%%" in it stands for a percent sign. A name with no printf conversion at
// all ("100%.png") is a plain file name, taken as it stands.
#pragma once

#include <optional>
#include <string>

namespace fractalume::tool {

// True when the name holds a printf conversion (a valid pattern or not).
bool namesASequence(const std::string& path);

class SequenceFileNames {
public:
    // Throws a usage CommandError when the pattern is not one %d conversion.
    explicit SequenceFileNames(std::string pattern);

    std::string fileName(int index) const;
    // The highest index of the files in the pattern's folder whose names it makes; nothing when
    // there is none, the folder cannot be read, or the number is in the name of a folder.
    std::optional<int> highestIndexInFolder() const;
    const std::string& text() const { return pattern_; }

private:
    std::string pattern_;
    std::string before_, after_;
    int width_ = 0;
};

}  // namespace fractalume::tool
