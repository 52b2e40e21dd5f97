/*
 * Decides from the output name what a run writes and refuses a bad choice before anything is
 * rendered. planOutput settles the kind, the extension and the quality, makes sure the input would
 * not be overwritten, and only then touches the disk to make the folder and test the name. For a
 * video it also looks up ffmpeg, so that the sink finds its path in the plan. Mistakes in the
 * request are thrown as usage errors, failures of the system as CommandError.
 */
#include "tools/fractalume/frames/OutputPlan.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/AtomicFile.h"
#include "tools/fractalume/cli/CommandError.h"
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

// The files a path names: a pattern's first frames (numbered from 0 or 1), or the path itself.
std::vector<std::filesystem::path> filesNamedBy(const std::string& path) {
    if (namesASequence(path)) {
        const SequenceFileNames pattern(path);
        return {pattern.fileName(0), pattern.fileName(1)};
    }
    return {path};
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

// A usage error when writing `output` would replace the file (or the frames) that `input` reads:
// the user's source would be lost once the run renames its result into place.
void requireOutputIsNotInput(const std::string& input, const std::string& output) {
    // An empty input is the test card, which has no file to lose.
    if (input.empty())
        return;
    // Either side can be a pattern, so up to four pairs are compared: writing "frames/%04d.png"
    // while reading "frames/0001.png" is caught by the pattern's second name.
    for (const auto& read : filesNamedBy(input)) {
        for (const auto& written : filesNamedBy(output)) {
            if (sameFile(read, written))
                throw usageError("the output '" + output + "' would replace the input '" + input +
                                 "'; choose another output name");
        }
    }
}

// A missing folder is made, as `mkdir -p` would, and said so on standard error.
void makeFolderOf(const std::string& file) {
    const std::string folder = host::folderOf(file);
    std::error_code error;
    // A link whose target is missing does not "exist", yet its name is taken; it is left alone
    // here, and the name check that follows deals with it.
    if (std::filesystem::exists(folder, error) || std::filesystem::is_symlink(folder, error))
        return;
    std::filesystem::create_directories(folder, error);
    // The error code is tested, not the return value, which is also false when there was nothing
    // to create.
    if (error)
        throw CommandError("cannot write '" + file + "': cannot make folder '" + folder + "': " + error.message());
    std::fprintf(stderr, "fractalume: made folder '%s' for the output\n", folder.c_str());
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
