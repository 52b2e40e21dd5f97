// The names and kinds of output a person gives: a folder that does not exist yet, names with
// percent signs and colons, names near the file system's limit, the video containers and their
// quality, and the sheet's own format. Each through the built command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// The shell's && gives status 0 only when both programs are found: the video tests write with
// ffmpeg and check with ffprobe.
bool haveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// What ffprobe says of a file: its container's names, "" when it cannot read it.
std::string containerOf(const std::string& path) {
    // The "file:" prefix stops ffprobe from taking a name with a colon for a protocol. The path
    // stands between single quotes for the shell, so it must not contain one itself.
    const std::string command =
        "ffprobe -v error -show_entries format=format_name -of csv=p=0 'file:" + path + "' 2>/dev/null";
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        // fgets returns at most 255 characters at a time, so a longer line arrives in pieces and
        // is joined here.
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            text += buffer.data();
        pclose(pipe);
    }
    // ffprobe ends its line with a newline, which is dropped so that callers get the bare names.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Uses the overload that reports through error instead of throwing, so a missing file counts as 0
// bytes and the test goes on.
std::uintmax_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The command started in `folder`, for names that mean something only relative to it.
class InFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it. The working folder
    // belongs to the whole process and is inherited by programs started from it, so tests that use
    // this class must not run on parallel threads.
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Declare an InFolder after its ScratchFolder: locals are destroyed in reverse order, so the
    // process leaves the folder before the ScratchFolder object is destroyed.
    ~InFolder() { std::filesystem::current_path(previous_); }
    // A copy would set the working folder back a second time, perhaps after another InFolder had
    // changed it.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Two small frames keep a run short and are enough to show that a pattern counts.
const std::vector<std::string> kSmall = {"--size", "16x16", "--frames", "2"};

// Builds a render command line. more replaces kSmall rather than adding to it, so a caller that
// passes its own list has to give the size and frame count it wants.
std::vector<std::string> render(const std::string& output, std::vector<std::string> more = kSmall) {
    std::vector<std::string> arguments = {"render", "-o", output};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The order of the runs matters: the third repeats the first, whose folder now exists, and must
// therefore not say that it made one.
TEST(OutputFolder, AMissingFolderIsMadeAndSaidSo) {
    ScratchFolder folder;
    const std::string output = folder.path("new/deeper/out.png");
    const CommandResult result = runFractalume(render(output));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(output));
    // Both new and new/deeper were missing, and the message names the deeper one.
    EXPECT_NE(result.err.find("made folder '" + folder.path("new/deeper") + "'"), std::string::npos) << result.err;

    const CommandResult sequence = runFractalume(render(folder.path("frames/%03d.png")));
    ASSERT_EQ(sequence.exitStatus, 0) << sequence.err;
    // Frames are numbered from 0, so with two frames 001.png is the last.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("frames/001.png")));
    EXPECT_NE(sequence.err.find("made folder"), std::string::npos) << sequence.err;

    const CommandResult again = runFractalume(render(output));
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.err.find("made folder"), std::string::npos) << "the folder was there: " << again.err;
}

TEST(OutputFolder, TheReadmeExamplesRunInAFreshFolder) {
    ScratchFolder folder;
    // The outputs below are relative, so without this they would land in whatever folder the tests
    // were started from.
    const InFolder inside(folder.root());
    const CommandResult card = runFractalume(
        {"render", "-o", "out/card.png", "--size", "64x36", "--set", "Cell Spin=0.4", "--set", "Fly-Eye=0.6"});
    ASSERT_EQ(card.exitStatus, 0) << card.err;
    const CommandResult sheet = runFractalume({"sheet", "-o", "out/sheet.png", "--tile-size", "16x9", "--frames", "1"});
    ASSERT_EQ(sheet.exitStatus, 0) << sheet.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("out/card.png")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path("out/sheet.png")));
}

// given is the name as typed and written is the full list of files expected from it.
struct PercentName {
    const char* name;
    const char* given;
    std::vector<std::string> written;
};

void PrintTo(const PercentName& c, std::ostream* out) {
    *out << c.given;
}

class PercentNames : public testing::TestWithParam<PercentName> {};

// A percent sign that starts no conversion is part of a plain name; in a pattern, %% is one %.
TEST_P(PercentNames, NameTheFilesAsWritten) {
    ScratchFolder folder;
    const CommandResult result = runFractalume(render(folder.path(GetParam().given)));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Compares the whole folder, so a leftover temporary or an extra frame fails as surely as a
    // wrong name.
    EXPECT_EQ(folder.entries(), GetParam().written);
}

// With two frames, "f%%-%02d.png" is a pattern because of %02d, so %% becomes % and the files are
// f%-00.png and f%-01.png. "a%%b.png" has no frame number and keeps both signs. "50% off.png"
// matters because printf could read "% o" as a conversion with a space flag.
INSTANTIATE_TEST_SUITE_P(Names, PercentNames,
                         testing::Values(PercentName{"Percent", "100%.png", {"100%.png"}},
                                         PercentName{"PercentAndSpace", "50% off.png", {"50% off.png"}},
                                         PercentName{"DoublePercentPlain", "a%%b.png", {"a%%b.png"}},
                                         PercentName{"PatternWithPercent", "f%%-%02d.png", {"f%-00.png", "f%-01.png"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FfmpegNames, NamesThatLookLikeOptionsOrProtocolsAreFiles) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    // The names have to be relative: an absolute path starts with a slash, which would hide both
    // the dash and the "take1:" from the parser and from ffmpeg.
    const InFolder inside(folder.root());
    const std::vector<std::string> clip = {"--size", "32x18", "--frames", "3"};
    // "-o X" with X starting with a dash would be read as an option by the parser itself.
    const CommandResult dash = runFractalume({"render", "--output=-dash.mp4", "--size", "32x18", "--frames", "3"});
    ASSERT_EQ(dash.exitStatus, 0) << dash.err;
    const CommandResult colon = runFractalume(render("take1:out.mp4", clip));
    ASSERT_EQ(colon.exitStatus, 0) << colon.err;
    EXPECT_NE(containerOf(folder.path("take1:out.mp4")).find("mp4"), std::string::npos);
    EXPECT_NE(containerOf(folder.path("-dash.mp4")).find("mp4"), std::string::npos);

    std::filesystem::copy_file(folder.path("-dash.mp4"), folder.path("take1:final.mp4"));
    for (const std::string input : {"--input=-dash.mp4", "--input=take1:final.mp4"}) {
        // No --frames is given, so the 3 expected below comes from the clip, which was written
        // with three frames.
        const CommandResult read = runFractalume({"render", input, "-o", "frame.png"});
        EXPECT_EQ(read.exitStatus, 0) << input << ": " << read.err;
        // The two streams are joined, so the check does not depend on which of them carries the
        // summary.
        EXPECT_NE((read.out + read.err).find("rendered 3 frames"), std::string::npos) << input << ": " << read.err;
    }
}

TEST(VideoContainers, EachNamedOneIsWrittenAndOthersAreRefusedWithTheList) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    const std::vector<std::string> clip = {"--size", "32x18", "--frames", "3"};
    // The second value is looked for within ffprobe's answer rather than compared with it, since
    // ffprobe gives some containers several names at once, such as "matroska,webm".
    const std::vector<std::pair<std::string, std::string>> containers = {
        {"clip.mp4", "mp4"}, {"clip.mov", "mov"}, {"clip.mkv", "matroska"}, {"clip.webm", "webm"}, {"clip.gif", "gif"}};
    for (const auto& [name, format] : containers) {
        const CommandResult result = runFractalume(render(folder.path(name), clip));
        ASSERT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        EXPECT_NE(containerOf(folder.path(name)).find(format), std::string::npos) << name;
    }
    const CommandResult avi = runFractalume(render(folder.path("clip.avi"), clip));
    EXPECT_EQ(avi.exitStatus, 2);
    EXPECT_NE(avi.err.find("unknown format; use .png, a pattern such as frames/%04d.png, or .mp4, .mov, .mkv, .webm "
                           "or .gif"),
              std::string::npos)
        << avi.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("clip.avi")));
}

TEST(VideoQuality, LowerNumbersMakeLargerFilesAndTheRangeIsChecked) {
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchFolder folder;
    // Renders the same ten frames each time, so the quality is all that changes the size. An empty
    // quality leaves the option out and so measures the default.
    const auto clipAt = [&](const std::string& name, const std::string& quality) {
        std::vector<std::string> more = {"--size", "128x72", "--frames", "10", "--set", "Lucy=0.6"};
        if (!quality.empty())
            more.insert(more.end(), {"--quality", quality});
        const CommandResult result = runFractalume(render(folder.path(name), more));
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return sizeOf(folder.path(name));
    };
    // The comparisons below hold as long as the default quality lies between 12 and 40, so a new
    // default outside that range needs new numbers here.
    const auto fine = clipAt("fine.mp4", "12");
    const auto standard = clipAt("standard.mp4", "");
    const auto small = clipAt("small.mp4", "40");
    EXPECT_GT(fine, standard);
    EXPECT_GT(standard, small);
    EXPECT_GT(clipAt("fine.webm", "12"), clipAt("small.webm", "45"));

    struct Refused {
        std::string output, quality, message;
    };
    // 52 and -1 lie just outside the range and "high" is no number. The last two rows give a valid
    // number to formats that do not take the option.
    for (const Refused& refused :
         {Refused{"a.mp4", "52", "not a whole number from 0 (best) to 51 (smallest)"},
          Refused{"a.mp4", "-1", "not a whole number from 0 (best) to 51 (smallest)"},
          Refused{"a.mp4", "high", "not a whole number from 0 (best) to 51 (smallest)"},
          Refused{"a.png", "20", "--quality sets the quality of an .mp4, .mov, .mkv or .webm"},
          Refused{"a.gif", "20", "--quality sets the quality of an .mp4, .mov, .mkv or .webm"}}) {
        // The value is joined with "=" so that "-1" reaches the quality check instead of being
        // read as an option.
        const CommandResult result =
            runFractalume({"render", "-o", folder.path(refused.output), "--quality=" + refused.quality});
        EXPECT_EQ(result.exitStatus, 2) << refused.quality << " for " << refused.output;
        EXPECT_NE(result.err.find(refused.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path(refused.output)));
    }
}

// A file name of 244 bytes fits the usual limit of 255; the temporary beside it is shortened in
// the stem, never the name asked for.
TEST(LongNames, ANameNearTheLimitIsWrittenAsGiven) {
    ScratchFolder folder;
    const std::string stem(240, 'n');
    // Both names come to 244 bytes: 240 + 4 for ".png", and 236 + 4 + 4 for the pattern, where
    // "%04d" is as long as the four digits it turns into.
    std::vector<std::string> outputs = {stem + ".png", stem.substr(0, 236) + "%04d.png"};
    if (haveFfmpeg())
        outputs.push_back(stem + ".mp4");
    for (const std::string& name : outputs) {
        const CommandResult result = runFractalume(render(folder.path(name), {"--size", "16x16", "--frames", "2"}));
        ASSERT_EQ(result.exitStatus, 0) << name.size() << " bytes: " << result.err;
    }
    std::vector<std::string> expected = {stem.substr(0, 236) + "0000.png", stem.substr(0, 236) + "0001.png",
                                         stem + ".png"};
    if (haveFfmpeg())
        expected.push_back(stem + ".mp4");
    // The .mp4 was added at the end but sorts before the .png, so the list is put in name order to
    // match entries().
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
}

// Covers a still, a sequence and a video, each with a stem of 300 bytes. The status is 1, not 2,
// because the limit comes from the file system and not from the form of the command line.
TEST(LongNames, ANameOverTheLimitIsRefusedBeforeAnyFrame) {
    ScratchFolder folder;
    const std::string stem(300, 'n');
    for (const std::string& name : {stem + ".png", stem + "%04d.png", stem + ".mp4"}) {
        // Far more frames than could be rendered in a test: the refusal comes first.
        const CommandResult result =
            runFractalume(render(folder.path(name), {"--size", "16x16", "--frames", "100000000"}));
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_NE(result.err.find("a file name may have here"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(SheetOutput, IsAPngAndSaysSo) {
    ScratchFolder folder;
    // The last name does end in .png but is a frame pattern, and a sheet is a single picture.
    for (const std::string name : {"s.jpg", "s.mp4", "s%02d.png"}) {
        const CommandResult result = runFractalume({"sheet", "-o", folder.path(name)});
        EXPECT_EQ(result.exitStatus, 2) << name;
        EXPECT_NE(result.err.find("the sheet is a .png"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(folder.entries().empty());
}

// Beside a sequence that is the input, names that are none of its frames are written: a still
// with one digit more, and a wider pattern whose frames meet the input's only from frame 1000.
TEST(OutputBesideTheInput, NamesThatAreNoneOfTheInputFramesAreWritten) {
    ScratchFolder folder;
    for (const char* frame : {"000.png", "001.png", "002.png"})
        writePng(host::Image(16, 16, host::Rgba8{10, 20, 30, 255}), folder.path(frame));
    const std::string input = folder.path("%03d.png");
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"-o", folder.path("0002.png")},
          std::vector<std::string>{"-o", folder.path("%04d.png"), "--frames", "3"}}) {
        std::vector<std::string> arguments = {"render", "-i", input};
        arguments.insert(arguments.end(), output.begin(), output.end());
        const CommandResult result = runFractalume(arguments);
        EXPECT_EQ(result.exitStatus, 0) << output[1] << ": " << result.err;
    }
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"000.png", "0000.png", "0001.png", "0002.png", "001.png", "002.png"}));
}

// A lock file held as a run still going holds it, for as long as this object lives.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// A run killed with SIGKILL leaves its temporaries and its lock file; the next command that writes
// into the folder, whichever it is, removes those whose lock is free and that have stood for an
// hour, and nothing else: not a running run's (wherever its process is), not a fresh one, not an
// earlier version's named by a process id, not a user's file that only looks alike.
TEST(AbandonedTemporaries, OnlyThoseOfARunThatIsGoneAreRemovedByTheSheetAsByRender) {
    struct Case {
        std::string name;
        bool old;
        bool stays;
    };
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::vector<Case> cases = {
        {".sheet.partial-0123456789abcdef-0.png", true, false},  // its lock file gone too
        {".partial-1111111111111111.lock", true, false},         // free
        {".sheet.partial-1111111111111111-3.png", true, false},
        {".partial-2222222222222222.lock", true, true},  // held, below
        {".sheet.partial-2222222222222222-0.png", true, true},
        {".sheet.partial-3333333333333333-0.png", false, true},  // written a moment ago
        {".sheet.partial-" + std::to_string(gone) + "-0.png", true, true},
        {".sheet.partial-notes.png", true, true},
    };
    ScratchFolder folder;
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    std::vector<std::string> staying = {"sheet.png"};
    for (const Case& file : cases) {
        writeFile(folder.path(file.name), "a temporary\n");
        if (file.old)
            std::filesystem::last_write_time(folder.path(file.name), longAgo);
        if (file.stays)
            staying.push_back(file.name);
    }
    const HeldLock running(folder.path(".partial-2222222222222222.lock"));
    ASSERT_TRUE(running.held());

    const CommandResult result =
        runFractalume({"sheet", "-o", folder.path("sheet.png"), "--tile-size", "16x9", "--frames", "1"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::sort(staying.begin(), staying.end());
    EXPECT_EQ(folder.entries(), staying);
}

}  // namespace
}  // namespace fractalume::tool_tests
