#include "tools/fractalume/frames/OutputPlan.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/AtomicFile.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/TextCase.h"
#include "tools/fractalume/system/ChildProcess.h"

namespace fractalume::tool {

// Wording for error messages; keep it in step with isVideoExtension, which makes the actual
// decision.
const char* const kVideoContainers = ".mp4, .mov, .mkv, .webm or .gif";

namespace {

// Compares exactly, so the extension must already be in lower case and include its dot.
bool isVideoExtension(const std::string& extension) {
    return extension == ".mp4" || extension == ".mov" || extension == ".mkv" || extension == ".webm" ||
           extension == ".gif";
}

// Asks the file system first, which sees through symbolic and hard links to one file. With an
// error code passed in, a missing file gives false instead of an exception.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // Neither exists yet, or one does not: compare the names as the file system would resolve them.
    std::error_code errorA, errorB;
    // Resolves the part of the path that exists and tidies the rest by name, so "out/../a.png" and
    // "a.png" compare equal even before a.png is there.
    const auto canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const auto canonicalB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

// Every number a file name spells, any run of its digits: the frame numbers it could carry.
std::vector<int> numbersIn(const std::string& name) {
    std::vector<int> numbers;
    for (size_t start = 0; start < name.size(); ++start) {
        for (size_t end = start;
             end < name.size() && end - start < 9 && std::isdigit(static_cast<unsigned char>(name[end])); ++end)
            numbers.push_back(std::stoi(name.substr(start, end - start + 1)));
    }
    return numbers;
}

// Whether the file is one of the frames the pattern names, whatever its number.
bool isFrameOf(const SequenceFileNames& pattern, const std::filesystem::path& file) {
    const std::filesystem::path name = file.filename();
    for (const int number : numbersIn(name.string())) {
        const std::filesystem::path frame = pattern.fileName(number);
        if (frame.filename() == name && sameFile(frame, file))
            return true;
    }
    // A link to a frame, under a name of its own.
    return sameFile(pattern.fileName(0), file) || sameFile(pattern.fileName(1), file);
}

// Whether two patterns name a frame in common. Among their first ten frames any shared name counts;
// further on, where a narrower pattern's numbers have grown as wide as a wider one's (frame 1000
// of %03d and of %04d), a shared name counts once that frame is there.
bool patternsOverlap(const SequenceFileNames& a, const SequenceFileNames& b) {
    for (const auto* one : {&a, &b}) {
        const SequenceFileNames& other = one == &a ? b : a;
        for (int number = 0; number < 10; ++number)
            if (isFrameOf(other, one->fileName(number)))
                return true;
        for (int power = 10; power <= 100000000; power *= 10) {
            std::error_code error;
            const std::string frame = one->fileName(power);
            if (std::filesystem::exists(frame, error) && isFrameOf(other, frame))
                return true;
        }
    }
    return false;
}

bool namesOverlap(const std::string& input, const std::string& output) {
    const bool inputIsSequence = namesASequence(input), outputIsSequence = namesASequence(output);
    if (!inputIsSequence && !outputIsSequence)
        return sameFile(input, output);
    if (inputIsSequence != outputIsSequence)
        return inputIsSequence ? isFrameOf(SequenceFileNames(input), output)
                               : isFrameOf(SequenceFileNames(output), input);
    return patternsOverlap(SequenceFileNames(input), SequenceFileNames(output));
}

// A usage error when writing `output` would replace the file (or a frame) that `input` reads:
// the user's source would be lost once the run renames its result into place. A still that is
// one frame of a sequence counts as much as equal names.
void requireOutputIsNotInput(const std::string& input, const std::string& output) {
    if (input.empty())
        return;
    if (namesOverlap(input, output))
        throw usageError("the output '" + output + "' would replace the input '" + input +
                         "'; choose another output name");
}

// A missing folder is made, as `mkdir -p` would, and said so on standard error.
void makeFolderOf(const std::string& file) {
    const std::string folder = host::folderOf(file);
    std::error_code error;
    if (std::filesystem::exists(folder, error) || std::filesystem::is_symlink(folder, error))
        return;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw CommandError("cannot write '" + file + "': cannot make folder '" + folder + "': " + error.message());
    std::fprintf(stderr, "fractalume: made folder '%s' for the output\n", printable(folder, std::string::npos).c_str());
}

void requireWritableName(const std::string& file) {
    if (auto writable = host::checkWritableName(file); !writable)
        throw CommandError(writable.error());
}

}  // namespace

bool isVideoName(const std::string& path) {
    return isVideoExtension(lowerExtension(path));
}

OutputKind outputKindOf(const std::string& path) {
    // Patterns come first, since "frames/%04d.png" also ends in .png and would otherwise be taken
    // for a single last frame.
    if (namesASequence(path))
        return OutputKind::Sequence;
    const std::string extension = lowerExtension(path);
    if (extension == ".png")
        return OutputKind::LastFrame;
    if (isVideoExtension(extension))
        return OutputKind::Video;
    throw usageError("output '" + path + "': unknown format; use .png, a pattern such as frames/%04d.png, or " +
                     kVideoContainers);
}

OutputPlan planOutput(const std::string& path, const std::string& input, std::optional<int> videoQuality) {
    OutputPlan plan;
    plan.path = path;
    plan.kind = outputKindOf(path);
    plan.extension = lowerExtension(path);
    if (plan.kind == OutputKind::Sequence) {
        plan.pattern.emplace(path);
        // outputKindOf accepts a pattern with any extension, so "frames/%04d.jpg" gets this far
        // and is refused here.
        if (plan.extension != ".png")
            throw usageError("output '" + path + "': frame sequences are written as PNG, so end it in .png");
    }
    if (videoQuality) {
        if (plan.kind != OutputKind::Video || plan.extension == ".gif")
            throw usageError("--quality sets the quality of an .mp4, .mov, .mkv or .webm video, not of '" + path + "'");
        plan.videoQuality = *videoQuality;
    } else {
        // Picked by extension alone: .webm gets the VP9 default and everything else the H.264 one,
        // PNG outputs and .gif included.
        plan.videoQuality = plan.extension == ".webm" ? kDefaultVp9Quality : kDefaultH264Quality;
    }
    requireOutputIsNotInput(input, path);

    // For a sequence, frame 0 stands for the rest: "frames/%04d.png" makes the folder "frames" and
    // tests the name "frames/0000.png".
    const std::string firstFile = plan.pattern ? plan.pattern->fileName(0) : path;
    // The folder has to be made before the name is tested, or an output in a new folder would be
    // tested against a place that is not there yet.
    makeFolderOf(firstFile);
    requireWritableName(firstFile);
    if (plan.kind == OutputKind::Video) {
        plan.ffmpeg = findProgram("ffmpeg");
        if (plan.ffmpeg.empty())
            throw CommandError("cannot write video '" + path +
                               "': the 'ffmpeg' program is not installed (apt-get install ffmpeg)");
    }
    return plan;
}

}  // namespace fractalume::tool
