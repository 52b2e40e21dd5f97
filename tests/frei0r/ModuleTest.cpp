// The module as a frei0r host sees it, loaded in this process: what it reports, how its
// instances behave on one thread and on several, and how it fails. Frames are compared with
// what the same module draws alone, and with `fractalume render` where the pixels matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "host/PluginHost.h"
#include "tests/frei0r/Frei0rHost.h"
#include "tests/frei0r/Frei0rTestSupport.h"

namespace fractalume::frei0r_tests {
namespace {

// Passed to firstDifference for runs that still carry alpha: 128 × 72 × 4 = 36864 bytes a frame.
// Its default, kRgbFrameBytes, is 27648 and would count the frames of an RGBA run wrongly.
constexpr std::size_t kRgbaFrameBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;

// Drops every fourth byte, so that the module's RGBA frames can be compared with the RGB bytes of
// renderReference. Two pixels, 8 bytes, come out as 6. Alpha is lost here, which is why the
// opacity of the output has a test of its own.
std::vector<std::uint8_t> rgbOf(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    // Written as i + 3 < size so that an empty run gives no pass at all; size() - 3 would wrap
    // round to a huge unsigned number.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

// Every frame of a run of one instance with these values, RGBA, one after the other.
std::vector<std::uint8_t> drawFrames(const Frei0rHost& host, const std::vector<Setting>& settings, int frames) {
    // The instance is made, used and given up within this call, so several threads can call this
    // on one host, each with an instance of its own.
    Frei0rInstance instance = host.construct(kWidth, kHeight);
    EXPECT_TRUE(instance);
    // ASSERT_ macros need a function returning void, so the failure is recorded by the EXPECT
    // above and the caller gets an empty run.
    if (!instance)
        return {};
    // The index alone addresses the parameter; the name in a Setting is not looked at here.
    for (const auto& setting : settings)
        instance.set(setting.index, setting.value);
    const auto input = cardFrame();
    std::vector<std::uint8_t> all;
    for (int frame = 0; frame < frames; ++frame) {
        // The input stays the same for the whole run, so a change from frame to frame comes from
        // the instance and its time. Frame 15 is drawn at 0.5 s; an integer 30 would give 0 for
        // each of the first thirty frames.
        const auto output = instance.update(input, frame / 30.0);
        all.insert(all.end(), output.begin(), output.end());
    }
    return all;
}

// The README's parameter table: name -> what it does, from its rows "| # | name | default | text |".
std::map<std::string, std::string> readmeParameterTable() {
    // A README that cannot be opened gives an empty table rather than an error; the caller's check
    // of the row count catches it.
    std::ifstream readme(std::string(FRACTALUME_SOURCE_DIR) + "/README.md");
    std::map<std::string, std::string> table;
    for (std::string line; std::getline(readme, line);) {
        // The length is tested first because the later steps count on it: "| |" has three
        // characters and matches both ends, but its size() - 4 below would wrap round.
        if (line.size() < 4 || line.compare(0, 2, "| ") != 0 || line.compare(line.size() - 2, 2, " |") != 0)
            continue;
        std::vector<std::string> cells;
        const std::string inner = line.substr(2, line.size() - 4);
        // Cuts at each " | ", so "3 | Beat Pulse | 0 | zoom" gives four cells. The last cell has
        // no separator after it and ends the loop.
        for (std::size_t start = 0;;) {
            const std::size_t end = inner.find(" | ", start);
            cells.push_back(inner.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 3;
        }
        // A first cell of digits alone leaves out the heading row with its "#" and a row of
        // dashes. The count of four leaves out tables of another shape. A name listed twice would
        // keep its later text and make the table one entry shorter.
        const bool isRow =
            cells.size() == 4 && !cells[0].empty() && cells[0].find_first_not_of("0123456789") == std::string::npos;
        if (isRow)
            table[cells[1]] = cells[3];
    }
    return table;
}

// GoogleTest makes a new fixture for each test, so each one starts with a host of its own.
// Instances held in a test's body are destroyed before host_, which frei0r requires: destruct has
// to come before deinit.
class Frei0rModuleTest : public ::testing::Test {
protected:
    Frei0rHost host_{moduleFile()};
};

TEST_F(Frei0rModuleTest, ReportsAFilterNamedAfterItsFileWithThePluginsIdentity) {
    // Loading is asserted first, since the checks that follow call into the module.
    ASSERT_TRUE(host_.loaded());
    const f0r_plugin_info_t info = host_.info();
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(info.name, "fractalume");
    EXPECT_STREQ(info.author, "QIRV");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    EXPECT_EQ(info.major_version, 1);
    EXPECT_EQ(info.minor_version, 0);
    EXPECT_NE(std::string(info.explanation).find("Fractalume / Voronoi / FlyEye"), std::string::npos);
    EXPECT_NE(std::string(info.explanation).find("in MLT render with one frame thread"), std::string::npos);
    EXPECT_EQ(info.num_params, 15);
}

TEST_F(Frei0rModuleTest, ParametersAreThePluginsNamedAndExplainedAsTheReadmeTableDoes) {
    ASSERT_TRUE(host_.loaded());
    // The plugin is also opened directly, without the module, to give the names and defaults that
    // the module's answers are held against.
    auto plugin = host::PluginHost::open(FRACTALUME_PLUGIN);
    ASSERT_TRUE(plugin) << plugin.error();
    const auto table = readmeParameterTable();
    // Catches a missing row as well as a repeated name, which would have merged two rows into one.
    ASSERT_EQ(table.size(), 15u);
    const int count = host_.info().num_params;
    // Must hold before the loop, which uses the module's count to index the plugin's own list.
    ASSERT_EQ(count, static_cast<int>(plugin->parameters().size()));
    Frei0rInstance instance = host_.construct(kWidth, kHeight);
    ASSERT_TRUE(instance);
    for (int i = 0; i < count; ++i) {
        const f0r_param_info_t info = host_.paramInfo(i);
        const auto& expected = plugin->parameters()[static_cast<std::size_t>(i)];
        EXPECT_EQ(info.name, expected.name) << "parameter " << i;
        EXPECT_EQ(info.type, F0R_PARAM_DOUBLE) << expected.name;
        // Asserted rather than expected, because at() on the next line throws for a name that is
        // not in the table.
        ASSERT_TRUE(table.count(expected.name)) << expected.name << " is not in the README's table";
        EXPECT_EQ(info.explanation, table.at(expected.name)) << expected.name;
        // A new instance holds the plugin's defaults.
        EXPECT_EQ(instance.get(i), static_cast<double>(expected.defaultValue)) << expected.name;
    }
}

// Index 14 is the last of the fifteen, so 15 and -1 are the nearest ones outside on either side.
TEST_F(Frei0rModuleTest, ValuesSetArePutBackAndOutOfRangeIndicesIgnored) {
    Frei0rInstance instance = host_.construct(kWidth, kHeight);
    ASSERT_TRUE(instance);
    instance.set(14, 0.7);
    instance.set(15, 0.9);
    instance.set(-1, 0.9);
    // Fails if index 15 were clamped to the last parameter, which would then hold 0.9. The
    // comparison is exact, so the module must keep the value as a double: 0.7 passed through a
    // float comes back as about 0.69999999.
    EXPECT_EQ(instance.get(14), 0.7);
    EXPECT_EQ(instance.get(15), -1.0);  // left as it was
    // Parameter 0 rests at 0, so a -1 clamped to the first parameter would show here as 0.9.
    EXPECT_EQ(instance.get(0), 0.0);
}

TEST_F(Frei0rModuleTest, FramesMatchRenderAndTheValuesSetChangeThem) {
    ScratchFolder folder;
    const std::string card = writeCard(folder);
    // One instance draws all thirty frames in order, so whatever it carries from frame to frame is
    // part of what is compared.
    const auto withValues = rgbOf(drawFrames(host_, movingSettings(), kFrames));
    EXPECT_EQ(firstDifference(withValues, renderReference(folder, card, movingSettings())), "");
    const auto atDefaults = rgbOf(drawFrames(host_, {}, kFrames));
    EXPECT_EQ(firstDifference(atDefaults, renderReference(folder, card, {})), "");
    // Without this, values that never reached the picture on either side would still pass both
    // comparisons above.
    EXPECT_NE(withValues, atDefaults);
}

TEST_F(Frei0rModuleTest, AValueChangedBetweenFramesTakesEffectAtTheNextFrame) {
    Frei0rInstance instance = host_.construct(kWidth, kHeight);
    ASSERT_TRUE(instance);
    const auto input = cardFrame();
    const auto before = instance.update(input);
    // Two equal frames at the defaults show that nothing moves by itself, so the difference after
    // the next set can come from that value alone.
    EXPECT_EQ(instance.update(input), before) << "the defaults are still";
    instance.set(2, 0.3);  // Hue
    EXPECT_NE(instance.update(input), before);
}

TEST_F(Frei0rModuleTest, OutputIsOpaqueAndTheInputIsLeftAlone) {
    Frei0rInstance instance = host_.construct(kWidth, kHeight);
    ASSERT_TRUE(instance);
    instance.set(2, 0.3);
    const auto input = cardFrame();
    const auto output = instance.update(input);
    // cardFrame builds the card afresh, so this compares the buffer handed to the module with an
    // untouched one.
    EXPECT_EQ(input, cardFrame());
    // Alpha sits at bytes 3, 7, 11 and so on; byte 27 belongs to pixel 6. ASSERT stops at the
    // first bad pixel instead of reporting up to 9216 of them.
    for (std::size_t i = 3; i < output.size(); i += 4)
        ASSERT_EQ(output[i], 255) << "pixel " << i / 4;
}

TEST_F(Frei0rModuleTest, InstancesOnSeveralThreadsAtOnceDrawWhatEachDrawsAlone) {
    // Each run has other values, so a value, a trail or a frame that strayed from one instance to
    // another would change the result. The names are labels for the reader; drawFrames goes by the
    // index.
    const std::vector<std::vector<Setting>> runs = {
        movingSettings(),
        {{"Hue", 2, 0.3}, {"VBars Count", 11, 0.5}, {"VBars Level", 12, 0.4}, {"VBars Speed", 13, 0.6}},
        {{"Lucy", 0, 0.9}, {"Trails", 14, 0.8}},
        {{"Beat Pulse", 3, 0.5}, {"HBars Count", 8, 0.3}, {"HBars Level", 9, 0.7}, {"HBars Speed", 10, 0.9}},
    };
    constexpr int kThreadFrames = 12;
    // The references are drawn one after another before any thread starts, with the same module
    // and host.
    std::vector<std::vector<std::uint8_t>> alone;
    for (const auto& run : runs)
        alone.push_back(drawFrames(host_, run, kThreadFrames));

    // Sized before the threads start, so each thread assigns to its own element and the outer
    // vector never moves while they run.
    std::vector<std::vector<std::uint8_t>> together(runs.size());
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing its own copy while the
    // threads run; the rest is captured by reference and outlives them through the join below.
    for (std::size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] { together[i] = drawFrames(host_, runs[i], kThreadFrames); });
    for (auto& thread : threads)
        thread.join();
    // The runs kept their alpha, so the RGBA frame size has to be given.
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(firstDifference(together[i], alone[i], kRgbaFrameBytes), "") << "run " << i;
}

TEST_F(Frei0rModuleTest, InstancesComeAndGoWhileOthersDrawOnSeveralThreads) {
    // Frames of three instances keep the render thread busy without a pause; making and
    // destroying instances in between must neither wait for them to stop nor change their frames.
    constexpr int kThreadFrames = 40;
    const std::vector<Setting>& values = movingSettings();
    const auto alone = drawFrames(host_, values, kThreadFrames);
    // Set to 3 before any thread exists. Counting up from inside the threads would let the loop
    // below see 0 before the first one had started.
    std::atomic<int> drawing{3};
    std::vector<std::vector<std::uint8_t>> together(3);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            together[static_cast<std::size_t>(i)] = drawFrames(host_, values, kThreadFrames);
            // Counted down after the last frame, so the loop below goes on making instances for as
            // long as any thread draws.
            --drawing;
        });
    int made = 0;
    // The second condition makes at least three instances even when the threads finish first.
    while (drawing > 0 || made < 3) {
        // Another size than the drawing instances use, so one that took over the size of a passing
        // instance would show in its frames.
        Frei0rInstance passing = host_.construct(48, 32);
        ASSERT_TRUE(passing);
        ++made;
    }
    for (auto& thread : threads)
        thread.join();
    // All three threads use the same values, so one reference serves them all.
    for (std::size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(firstDifference(together[i], alone, kRgbaFrameBytes), "") << "thread " << i;
}

TEST_F(Frei0rModuleTest, AHundredInstancesMadeAndDestroyedLeaveNothingBehind) {
    // Under the sanitizer build LeakSanitizer checks at exit that nothing of them is left.
    const auto input = cardFrame();
    for (int round = 0; round < 100; ++round) {
        // Widths run from 32 to 36 and heights from 16 to 18, so neighbouring rounds differ in
        // size; round 7 makes 34x17.
        Frei0rInstance instance = host_.construct(32 + round % 5, 16 + round % 3);
        ASSERT_TRUE(instance) << "instance " << round;
        // Ten of the hundred draw a frame and the others are destroyed without having drawn, so
        // both ways of ending are covered.
        if (round % 10 == 0) {
            // The buffer must match the size given to construct: round 10 makes 32x17, which is
            // 2176 bytes.
            std::vector<std::uint8_t> small(static_cast<std::size_t>(32 + round % 5) * (16 + round % 3) * 4, 100);
            instance.update(small);
        }
    }
    Frei0rInstance last = host_.construct(kWidth, kHeight);
    ASSERT_TRUE(last);
    EXPECT_EQ(last.update(input).size(), input.size());
}

TEST_F(Frei0rModuleTest, InstancesLeftAtDeinitAreEndedWithTheModule) {
    // Called through the raw entry point, because a Frei0rInstance would destroy the instance at
    // the end of the test and leave nothing for deinit.
    f0r_instance_t left = host_.functions().construct(kWidth, kHeight);
    ASSERT_NE(left, nullptr);
    // The host ends the module with the instance alive; the fixture's f0r_deinit must end it.
}

// The sizes are unsigned as in f0r_construct, so numbers beyond an int can be tried; why is a
// piece of the message expected for that size.
struct RefusedSize {
    unsigned width;
    unsigned height;
    const char* why;
};

class Frei0rRefusedSizeTest : public ::testing::TestWithParam<RefusedSize> {};

TEST_P(Frei0rRefusedSizeTest, ConstructAnswersNullWithOneLine) {
    // Made before the capture starts, so that nothing said while loading counts towards the one
    // line.
    Frei0rHost host(moduleFile());
    ::testing::internal::CaptureStderr();
    // The raw function is used so that the null answer itself can be checked.
    f0r_instance_t instance = host.functions().construct(GetParam().width, GetParam().height);
    // Ends the capture too, so it comes before the checks, whose own output should not be
    // swallowed.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // rfind with position 0 can match at the very start only, which makes it a test of the prefix.
    EXPECT_EQ(said.rfind("frei0r fractalume: cannot make an instance: ", 0), 0u) << said;
    EXPECT_NE(said.find(GetParam().why), std::string::npos) << said;
    // The module goes on working.
    Frei0rInstance fine = host.construct(16, 16);
    EXPECT_TRUE(fine);
}

// 1u << 20 is 1048576 pixels wide. 4000000000 fits an unsigned but not a 32-bit int, and the RGBA
// bytes of that square, 6.4e19, exceed 64 bits, so a size check done in narrower arithmetic would
// wrap.
INSTANTIATE_TEST_SUITE_P(Sizes, Frei0rRefusedSizeTest,
                         ::testing::Values(RefusedSize{0, 72, "the frame size 0x72 is empty"},
                                           RefusedSize{128, 0, "the frame size 128x0 is empty"},
                                           RefusedSize{0, 0, "the frame size 0x0 is empty"},
                                           RefusedSize{1u << 20, 72, "beyond what the GL context draws"},
                                           RefusedSize{4000000000u, 4000000000u, "beyond"}),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs each to be unique; the sizes joined by an x, such as
                             // 128x0, fit that.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    // The variable belongs to the whole process, so tests create this before the Frei0rHost. Being
    // declared first, it is also destroyed last, and the module is ended with the variable still
    // set.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old text is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    // Empty means that the variable was not set, which is restored differently from one set to an
    // empty string.
    std::optional<std::string> previous_;
};

TEST(Frei0rPluginChoiceTest, ANamedPluginThatIsMissingFailsConstructWithOneLine) {
    ScratchFolder folder;
    ScopedVariable plugin("FRACTALUME_FREI0R_PLUGIN", folder.path("nothing.so"));
    Frei0rHost host(moduleFile());
    // The module still loads and answers with no plugin behind it; the failure is left to
    // construct.
    EXPECT_EQ(host.info().num_params, 0);
    ::testing::internal::CaptureStderr();
    f0r_instance_t instance = host.functions().construct(kWidth, kHeight);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(instance, nullptr);
    // The whole text is compared, so the line must name the variable and the path and end right
    // there.
    EXPECT_EQ(said, "frei0r fractalume: cannot make an instance: FRACTALUME_FREI0R_PLUGIN names '" +
                        folder.path("nothing.so") + "', which is not a file\n");
}

TEST(Frei0rPluginChoiceTest, ALibraryThatIsNoFfglPluginFailsConstructWithOneLine) {
    // The module's own file is a real shared library, so it loads, but it has no plugMain, the
    // entry point of an FFGL plugin.
    ScopedVariable plugin("FRACTALUME_FREI0R_PLUGIN", moduleFile());
    Frei0rHost host(moduleFile());
    ::testing::internal::CaptureStderr();
    f0r_instance_t instance = host.functions().construct(kWidth, kHeight);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("plugMain"), std::string::npos) << said;
}

TEST(Frei0rPluginChoiceTest, TheVariableNamesAnotherEffectWithItsOwnParameters) {
    ScopedVariable plugin("FRACTALUME_FREI0R_PLUGIN", SMALL_SCREEN_PLUGIN);
    Frei0rHost host(moduleFile());
    // Asserted because parameter 0 is asked for next.
    ASSERT_EQ(host.info().num_params, 1);
    EXPECT_STREQ(host.paramInfo(0).name, "Level");
    EXPECT_STREQ(host.info().author, "tests");
    Frei0rInstance instance = host.construct(8, 4);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.get(0), 0.25);
    instance.set(0, 1.0);
    // 8 × 4 pixels of 4 bytes, each byte 7. The 255 and 0 expected below differ from 7, so an
    // input passed through unchanged would fail.
    const auto output = instance.update(std::vector<std::uint8_t>(std::size_t{8} * 4 * 4, 7));
    EXPECT_EQ(output[0], 255);
    EXPECT_EQ(output[1], 0);
}

TEST(Frei0rPluginChoiceTest, ACopyUnderAnotherNameWrapsTheFfglPluginOfThatNameAndReportsItsRefusal) {
    // frei0r/small_screen.so, a copy of the module, and small_screen.so in the folder above, as in
    // a build tree.
    ScratchFolder folder;
    std::filesystem::create_directories(folder.root() / "frei0r");
    const auto copy = folder.root() / "frei0r" / "small_screen.so";
    std::filesystem::copy_file(moduleFile(), copy);
    std::filesystem::copy_file(SMALL_SCREEN_PLUGIN, folder.root() / "small_screen.so");
    Frei0rHost host(copy.string());
    EXPECT_STREQ(host.info().name, "small_screen");
    ASSERT_EQ(host.info().num_params, 1);
    EXPECT_STREQ(host.paramInfo(0).name, "Level");
    // A size this plugin accepts, tried before the refused one. The instance is a temporary and is
    // gone by the end of the statement.
    EXPECT_TRUE(host.construct(64, 64));

    ::testing::internal::CaptureStderr();
    f0r_instance_t refused = host.functions().construct(kWidth, kHeight);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, nullptr);
    // The prefix follows the file name of the copy, not the name of the module it was copied from.
    EXPECT_EQ(said.rfind("frei0r small_screen: cannot make an instance: ", 0), 0u) << said;
    EXPECT_NE(said.find("refused to make an instance at 128x72"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(Frei0rPluginChoiceTest, LaidOutAsInstalledTheModuleFindsThePluginByItsRelativeFolder) {
    // <prefix>/lib/frei0r-1/fractalume.so and the plugin in the folder CMake computed from the
    // install layout, with nothing beside the module or above it.
    ScratchFolder folder;
    const auto modules = folder.root() / "lib" / "frei0r-1";
    // The relative folder is joined to the module's and its ".." parts are resolved as text, so
    // lib/frei0r-1/../x would become lib/x without either folder having to exist yet.
    const auto plugins = (modules / FRACTALUME_FREI0R_INSTALLED_PLUGIN_FOLDER).lexically_normal();
    std::filesystem::create_directories(modules);
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(moduleFile(), modules / "fractalume.so");
    // The plugin keeps its own file name, since the module has to find it by that.
    std::filesystem::copy_file(FRACTALUME_PLUGIN, plugins / std::filesystem::path(FRACTALUME_PLUGIN).filename());
    Frei0rHost host((modules / "fractalume.so").string());
    EXPECT_EQ(host.info().num_params, 15);
    EXPECT_TRUE(host.construct(16, 16));
}

TEST(Frei0rPluginChoiceTest, AModuleReachedThroughALinkFindsThePluginBesideItsRealFile) {
    // A build tree's pair (frei0r/fractalume.so and the plugin above it) and a link to the module
    // in a folder of its own, as in ~/.frei0r-1/lib/ or a FREI0R_PATH folder. The copy makes the
    // module a library of its own, which the host reaches by the link only.
    ScratchFolder folder;
    const auto build = folder.root() / "build";
    std::filesystem::create_directories(build / "frei0r");
    std::filesystem::create_directories(folder.root() / "links");
    std::filesystem::copy_file(moduleFile(), build / "frei0r" / "fractalume.so");
    std::filesystem::copy_file(FRACTALUME_PLUGIN, build / std::filesystem::path(FRACTALUME_PLUGIN).filename());
    const auto link = folder.root() / "links" / "fractalume.so";
    // Neither links/ nor the folder above it holds a plugin, so a search that starts from the
    // link's own path finds nothing.
    std::filesystem::create_symlink(build / "frei0r" / "fractalume.so", link);
    Frei0rHost host(link.string());
    EXPECT_STREQ(host.info().name, "fractalume");
    EXPECT_EQ(host.info().num_params, 15);
    Frei0rInstance instance = host.construct(16, 16);
    EXPECT_TRUE(instance);
}

TEST(Frei0rPluginChoiceTest, EmptyAndRepeatedParameterNamesBecomeDistinctNamesForTheSameParameters) {
    // Distinct as GStreamer compares them too: lower case, anything but letters and digits a dash.
    ScopedVariable plugin("FRACTALUME_FREI0R_PLUGIN", SAME_NAMES_PLUGIN);
    Frei0rHost host(moduleFile());
    ASSERT_EQ(host.info().num_params, 4);
    // The unnamed first parameter takes its position, counted from 1. The repeats take the count
    // of the name so far and keep their own case: the plugin's third and fourth, "Level" and
    // "level", become "Level 2" and "level 3".
    const std::vector<std::string> expected = {"Parameter 1", "Level", "Level 2", "level 3"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.paramInfo(i).name, expected[static_cast<std::size_t>(i)]) << "parameter " << i;
        EXPECT_EQ(host.paramInfo(i).explanation, expected[static_cast<std::size_t>(i)]) << "parameter " << i;
    }
    // Still the plugin's parameters in its order: red, (none), green, blue.
    Frei0rInstance instance = host.construct(8, 4);
    ASSERT_TRUE(instance);
    // Index 2, green, is left alone while the three others go to 1. Index 1 drives no colour, so
    // red and blue at full with no green shows that each renamed parameter still reaches its own
    // place.
    instance.set(0, 1.0);
    instance.set(1, 1.0);
    instance.set(3, 1.0);
    const auto output = instance.update(std::vector<std::uint8_t>(std::size_t{8} * 4 * 4, 7));
    EXPECT_EQ(std::vector<std::uint8_t>(output.begin(), output.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 255, 255}));
}

TEST(Frei0rPluginChoiceTest, ACopyWithNoPluginOfItsNameSaysWhereItLooked) {
    ScratchFolder folder;
    // The copy lies alone in the scratch folder, with no plugin beside it.
    const auto copy = folder.root() / "lonely.so";
    std::filesystem::copy_file(moduleFile(), copy);
    Frei0rHost host(copy.string());
    ::testing::internal::CaptureStderr();
    f0r_instance_t instance = host.functions().construct(kWidth, kHeight);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(instance, nullptr);
    // The text is compared up to the first folder searched; what follows it is left open.
    EXPECT_EQ(
        said.rfind("frei0r lonely: cannot make an instance: no FFGL plugin lonely.so in " + folder.root().string(), 0),
        0u)
        << said;
}

}  // namespace
}  // namespace fractalume::frei0r_tests
