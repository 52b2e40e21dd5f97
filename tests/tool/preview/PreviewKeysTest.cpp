// The preview's keys as a person presses them: every shortcut in turn after Tab has hidden and
// shown the panel, a slider's text field only when asked for and left with Enter or Escape, the
// saved files named in full, saves that fail costing one line and never the session, and many
// saves in a row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/PreviewSession.h"
#include "tests/tool/preview/PreviewFixture.h"

namespace fractalume::preview_tests {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using tool_tests::loadPng;

// The value a preset gives a parameter, or NaN.
double presetValue(const std::string& presetPath, const std::string& name) {
    // A name the preset lacks gives NaN, which compares unequal to every number, so the callers'
    // checks fail instead of passing on a made-up value.
    const std::string text = tool_tests::readFile(presetPath);
    const auto at = text.find("\"" + name + "\": ");
    // The 4 covers the two quotes, the colon and the space around the name: for Hue the number
    // starts 3 + 4 = 7 characters after the match. std::stod stops at the comma or line end that
    // follows it.
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + name.size() + 4));
}

// Counts the lines of `text` that begin with `prefix`. A last line without a newline counts too,
// and empty text gives 0.
std::size_t linesStartingWith(const std::string& text, const std::string& prefix) {
    std::size_t count = 0;
    // `at` is always the start of a line: 0 at first, then one past each newline. Text that ends
    // in a newline puts `at` at the size, which ends the loop.
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++count;
        // Without this break the step would compute npos + 1, which wraps to 0, and the scan would
        // start over for ever on text whose last line has no newline.
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return count;
}

// Presses the keys in one session, so each step starts from the state the one before it left. The
// preview stays paused after the first space, which is what makes exact frame numbers and
// unchanged pictures possible to check.
TEST_F(Preview, EveryKeyWorksInTurnAfterTabHidesAndShowsThePanel) {
    start({"--size", "256x144"});
    session.press("space");
    // The reference for both Tab checks. It is taken while paused, so a later difference comes
    // from the key pressed and not from the animation.
    const host::Image paused = session.settledScreenshot();
    session.press("Tab");
    // The wait hands back a picture, not a verdict, so the condition it waited for is checked
    // again below.
    const host::Image hidden =
        session.screenshotWhen([&](const host::Image& shot) { return meanDifference(paused, shot) > 5.0; });
    session.press("Tab");
    const host::Image shown = session.screenshotWhen([&](const host::Image& shot) { return samePixels(paused, shot); });
    EXPECT_GT(meanDifference(paused, hidden), 5.0) << "the first Tab hides the panel";
    EXPECT_TRUE(probeSamePicture(paused, shown, kExactChannels)) << "the second shows it again, as it was";

    session.press("period");
    EXPECT_FALSE(samePixels(shown, session.screenshotWhen([&](const host::Image& shot) {
        return !samePixels(shown, shot);
    }))) << "'.' stepped a frame";
    // The still's frame number is the probe for the keys that follow: '.' must raise it by one,
    // and 'r' with one step must bring it to 1.
    const SavedStill still = session.saveStill();
    ASSERT_GT(still.frame, 0) << "'s' saved nothing after space, Tab, Tab, '.':\n"
                              << session.output() << session.errors();
    EXPECT_EQ(still.path, session.folder().path("fractalume-frame-" + std::to_string(still.frame) + ".png"))
        << "the still is named in full";
    EXPECT_TRUE(std::filesystem::exists(still.path));
    session.press("period");
    EXPECT_EQ(session.saveStill().frame, still.frame + 1) << "'.' goes on stepping";

    const std::string preset = session.savePreset();
    EXPECT_EQ(preset, session.folder().path("fractalume-preset.json")) << "the preset is named in full";
    EXPECT_TRUE(std::filesystem::exists(preset));

    // Still paused, so the new instance renders nothing more until '.' asks for it; the single
    // step makes its first frame, and the still must carry number 1.
    session.press("r");
    session.press("period");
    EXPECT_EQ(session.saveStill().frame, 1) << "'r' started a new instance, counting from its first frame";

    // Returns a predicate for screenshotWhen. The inner lambda copies width and height, because
    // these parameters are gone once the outer one has returned.
    const auto ofSize = [](int width, int height) {
        return [=](const host::Image& shot) { return shot.width() == width && shot.height() == height; };
    };
    session.press("f");
    const host::Image fullScreen = session.screenshotWhen(ofSize(1280, 1024));
    EXPECT_EQ(fullScreen.width(), 1280);
    EXPECT_EQ(fullScreen.height(), 1024);
    session.press("f");
    // Back to the size before full screen: 1024x576 is the 256x144 picture at four times its size.
    const host::Image windowed = session.screenshotWhen(ofSize(1024, 576));
    EXPECT_EQ(windowed.width(), 1024);
    EXPECT_EQ(windowed.height(), 576);
    EXPECT_EQ(session.errors(), "");
    // Escape, last, ends the session (the fixture's tear-down checks the exit).
}

// Follows one session through the ways into and out of a slider's text field. The saved preset is
// the witness for the value, and the output for whether a typed letter ran as a command.
TEST_F(Preview, ASliderTakesTypedValuesOnlyWhenAskedAndKeysAreCommandsAgainAfter) {
    start({"--size", "256x144"});
    session.press("space");
    // Output up to here is cut off below, so only stills saved after the field was opened are
    // counted.
    const std::size_t before = session.output().size();
    session.ctrlClick(kSliderLeft + kSliderWidth / 2, sliderRowCentre(kHueIndex));
    // While the field takes text, neither 's' nor '.' is a command.
    session.type("0.7s");
    session.press("Return");
    const std::string preset = session.savePreset();
    ASSERT_FALSE(preset.empty()) << "'p' after Enter saved nothing: " << session.errors();
    // 0.7 has no exact binary form, hence the tolerance. The 0.25 used for Lucy below is exact in
    // float and double, so it can be compared with ==.
    EXPECT_NEAR(presetValue(preset, "Hue"), 0.7, 1e-6) << tool_tests::readFile(preset);
    EXPECT_EQ(linesStartingWith(session.output().substr(before), "saved /"), 0u)
        << "'s' typed into the field saved a still:\n"
        << session.output().substr(before);

    // A double-click opens the field too, the value the first click moved put back. Two clicks
    // that a loaded machine takes in one frame are one click: then the person clicks again.
    double lucy = 0;
    // Lucy starts at 0, so at least one attempt is made, and a preset without the value gives NaN,
    // which also counts as a failed attempt. After three the check below reports the last value.
    for (int attempt = 0; attempt < 3 && lucy != 0.25f; ++attempt) {
        // The clicks land three quarters along the slider and the typed value is 0.25, so a slider
        // that only followed the mouse cannot be mistaken for one that took the text.
        session.doubleClick(kSliderLeft + kSliderWidth * 3 / 4, sliderRowCentre(kLucyIndex));
        session.type("0.25");
        session.press("Return");
        lucy = presetValue(session.savePreset(), "Lucy");
    }
    EXPECT_EQ(lucy, 0.25f) << "a double-click did not open the field";

    // Escape leaves a field and puts its value back; only a second Escape quits.
    session.ctrlClick(kSliderLeft + kSliderWidth / 2, sliderRowCentre(kLucyIndex));
    session.type("9");
    session.press("Escape");
    // Time for a preview that wrongly took Escape as quit to close its window; counting at once
    // could still find it.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(session.previewWindowCount(), 1) << "Escape in a field closed the preview";
    EXPECT_GT(session.saveStill().frame, 0) << "'s' after leaving the field saved nothing";
    const std::string last = session.savePreset();
    // Neither the click at the slider's middle nor the abandoned 9 may have changed Lucy.
    EXPECT_EQ(presetValue(last, "Lucy"), 0.25f) << tool_tests::readFile(last);
    EXPECT_NEAR(presetValue(last, "Hue"), 0.7, 1e-6) << tool_tests::readFile(last);
}

// Keys with Ctrl or Shift held, each pressed and let go within a frame, edit an open field as
// they edit any text field, and the preview goes on. The field opens with its text selected, so
// what is typed first replaces the value.
TEST_F(Preview, ModifiedKeysEditAnOpenFieldAsTextFieldsDo) {
    start({"--size", "64x36", "--set", "Hue=0.45", "--set", "Lucy=0.5"});
    session.press("space");
    // Opened by a double-click or a Ctrl-click, a field's text is selected: typing replaces it
    // ("0.500" and "0.25" would read as 0.5000).
    double lucy = 0;
    for (int attempt = 0; attempt < 3 && lucy != 0.25f; ++attempt) {
        session.doubleClick(kSliderLeft + kSliderWidth / 2, sliderRowCentre(kLucyIndex));
        session.type("0.25");
        session.press("Return");
        lucy = presetValue(session.savePreset(), "Lucy");
    }
    EXPECT_EQ(lucy, 0.25f) << "typing into a field opened by a double-click kept the old value";
    const int hueX = kSliderLeft + kSliderWidth / 2, hueY = sliderRowCentre(kHueIndex);
    session.ctrlClick(hueX, hueY);
    session.type("0.2");
    session.press("Return");
    EXPECT_NEAR(presetValue(session.savePreset(), "Hue"), 0.2, 1e-6)
        << "typing into a field opened by a Ctrl-click kept the old value";

    session.ctrlClick(hueX, hueY);
    session.pressRepeatedly("ctrl+a", 10);
    for (int press = 0; press < 10; ++press)
        session.pressWithinOneFrame({"ctrl+a"});
    session.type("0.3");
    session.press("Return");
    ASSERT_EQ(session.previewWindowCount(), 1) << "Ctrl+A in the field ended the preview:\n" << session.errors();
    EXPECT_NEAR(presetValue(session.savePreset(), "Hue"), 0.3, 1e-6) << "Ctrl+A selects the field's text";

    // Opened again, the field shows "0.300", selected.
    session.ctrlClick(hueX, hueY);
    session.pressWithinOneFrame({"ctrl+c"});
    session.type("9");
    session.pressWithinOneFrame({"ctrl+a"});
    session.pressWithinOneFrame({"ctrl+v"});
    session.pressWithinOneFrame({"shift+Left"});
    session.pressWithinOneFrame({"shift+Left"});
    session.type("5");
    session.press("Return");
    ASSERT_EQ(session.previewWindowCount(), 1) << session.errors();
    EXPECT_NEAR(presetValue(session.savePreset(), "Hue"), 0.35, 1e-6)
        << "Ctrl+C copies, Ctrl+V pastes over the selection and Shift+Left selects \"00\" of \"0.300\"";

    // Typing over the selected "0.350" and undoing the typing and the replacement.
    session.ctrlClick(hueX, hueY);
    session.type("7");
    session.pressWithinOneFrame({"ctrl+z"});
    session.pressWithinOneFrame({"ctrl+z"});
    session.pressWithinOneFrame({"shift+Home"});
    session.pressWithinOneFrame({"ctrl+x"});
    session.pressWithinOneFrame({"ctrl+v"});
    session.press("Return");
    ASSERT_EQ(session.previewWindowCount(), 1) << session.errors();
    EXPECT_NEAR(presetValue(session.savePreset(), "Hue"), 0.35, 1e-6) << "Ctrl+Z undid the typing";
    EXPECT_EQ(session.errors(), "");
}

// A small tmpfs mounted over a folder for one test (mounting needs root): read-only, or full.
class SmallDisk {
public:
    SmallDisk(std::string folder, bool readOnly) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        const std::string options = readOnly ? "ro,size=64k" : "size=64k";
        // The exit status decides whether the disk exists. Without the right to mount, mounted_
        // stays false and the test skips instead of writing to the ordinary folder.
        mounted_ = std::system(("mount -t tmpfs -o " + options + " tmpfs '" + folder_ + "' 2>/dev/null").c_str()) == 0;
        // Writes 1 MiB into 64 KiB, sixteen times what fits, so head is meant to fail. Its status
        // is ignored: the file it leaves is what fills the disk.
        if (mounted_ && !readOnly)
            std::system(("head -c 1048576 /dev/zero > '" + folder_ + "/filler' 2>/dev/null").c_str());
    }
    // The lazy unmount detaches the folder even while a process still uses it, as a preview may
    // after a failed ASSERT has left the test early.
    ~SmallDisk() {
        if (mounted_)
            std::system(("umount -l '" + folder_ + "'").c_str());
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Room again: the filler gone, the folder writable.
    void makeRoom() {
        // Serves both kinds of disk: the remount lifts read-only, and the removal frees the full
        // one. The read-only disk has no filler, and the error_code overload does not throw.
        std::system(("mount -o remount,rw '" + folder_ + "'").c_str());
        std::error_code error;
        std::filesystem::remove(folder_ + "/filler", error);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

struct FailingFolder {
    const char* label;
    bool readOnly;
    const char* reason;
};

class PreviewSaveFails : public ::testing::TestWithParam<FailingFolder> {
protected:
    // A fixture member outlives the test body's locals, so SmallDisk is unmounted before the
    // session and its scratch folder are destroyed.
    PreviewSession session;
};

TEST_P(PreviewSaveFails, WithOneLineAndThePreviewGoesOn) {
    const std::string folder = session.folder().path("disk");
    SmallDisk disk(folder, GetParam().readOnly);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (it needs root)";
    session.start({"--size", "64x36"}, {}, folder);
    ASSERT_TRUE(session.waitUntilShowing()) << session.errors();

    session.press("p");
    const std::string line = session.waitForErrorLine("fractalume preview: cannot write ", 0);
    EXPECT_NE(line.find(folder + "/fractalume-preset.json"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    const std::string errors = session.errors();
    // Counted before 's' is pressed, so the one line is the preset's failure alone.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    session.press("s");
    EXPECT_FALSE(session.waitForErrorLine("fractalume preview: cannot save '", 0).empty()) << session.errors();
    ASSERT_EQ(session.previewWindowCount(), 1) << "the failed saves ended the preview";

    disk.makeRoom();
    EXPECT_EQ(session.savePreset(), folder + "/fractalume-preset.json") << session.errors();
    EXPECT_GT(session.saveStill().frame, 0) << session.errors();
    // Comparing lists of names instead of a count makes a failure print which partial files were
    // left.
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> partial;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".partial-") != std::string::npos)
                partial.push_back(entry.path().filename().string());
        return partial;
    }()) << "no half-written file is left";
    session.press("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.errors();
}

INSTANTIATE_TEST_SUITE_P(Folders, PreviewSaveFails,
                         ::testing::Values(FailingFolder{"ReadOnly", true, "is not writable"},
                                           FailingFolder{"Full", false, "No space left on device"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Preview, ManySavesInARowShareOneWriter) {
    start({"--size", "64x36"});
    session.press("space");
    // The first saves may set up things that stay for the whole session; a few of them come before
    // the measurement so that this is not taken for growth per save.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        ASSERT_GT(session.saveStill().frame, 0) << session.errors();
    const long long before = session.virtualMemoryBytes();
    const std::size_t offset = session.output().size();
    constexpr int kSaves = 40;
    session.pressRepeatedly("s", kSaves);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Keys are sent faster than files are written, so the test polls for the lines. The deadline
    // ends the wait, and the ASSERT after it reports a shortfall.
    while (linesStartingWith(session.output().substr(offset), "saved /") < kSaves &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(linesStartingWith(session.output().substr(offset), "saved /"), static_cast<std::size_t>(kSaves))
        << session.errors();
    // A writer thread left unjoined keeps its stack mapped, 8 MiB of address space for each save.
    const long long grown = session.virtualMemoryBytes() - before;
    // The limit is 1 MiB a save, 40 MiB in all. Forty stacks of 8 MiB left mapped would be 320
    // MiB, far beyond it.
    EXPECT_LT(grown, kSaves * (1LL << 20))
        << "virtual memory grew by " << grown / (1 << 20) << " MiB over " << kSaves << " saves";
}

}  // namespace
}  // namespace fractalume::preview_tests
