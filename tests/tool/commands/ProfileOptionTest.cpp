// --profile: render and sheet in a core-profile context give the same bytes as in the default
// compatibility context; check reports each profile apart; and a shader the driver refuses
// (Mesa's shader replacement, see tests/profiles) reaches the person with the plugin's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// Renders the same picture and sheet once per profile, then compares the decoded image bytes with
// no tolerance. The render moves several parameters so that more than the plugin's default look is
// compared.
TEST(ProfileOption, RenderAndSheetInACoreProfileGiveTheCompatibilityBytes) {
    ScratchFolder folder;
    for (const char* profile : {"compat", "core"}) {
        const std::string name(profile);
        const auto render =
            runFractalume({"render", "-o", folder.path(name + ".png"), "--size", "96x54", "--frames", "8", "--set",
                           "Cell Spin=0.5", "--set", "Trails=0.6", "--set", "Fly-Eye=0.8", "--profile", profile});
        ASSERT_EQ(render.exitStatus, 0) << render.err;
        const auto sheet = runFractalume({"sheet", "-o", folder.path(name + "-sheet.png"), "--tile-size", "40x24",
                                          "--frames", "3", "--profile", profile});
        ASSERT_EQ(sheet.exitStatus, 0) << sheet.err;
    }
    EXPECT_EQ(loadPng(folder.path("core.png")).bytes(), loadPng(folder.path("compat.png")).bytes());
    EXPECT_EQ(loadPng(folder.path("core-sheet.png")).bytes(), loadPng(folder.path("compat-sheet.png")).bytes());
}

// With no --profile, check must run both contexts and print a heading and a summary for each. The
// count of 11 is matched exactly, so adding or removing a check means updating it here and in the
// refused-shader test.
TEST(ProfileOption, CheckRunsInBothProfilesAndReportsEach) {
    const CommandResult both = runFractalume({"check", ourPlugin()});
    EXPECT_EQ(both.exitStatus, 0) << both.out << both.err;
    for (const char* line : {"-- in a compatibility-profile context: OpenGL ", "-- in a core-profile context: OpenGL ",
                             "\ncompat profile: 11 checks, 0 failed\n", "\ncore profile: 11 checks, 0 failed\n"})
        EXPECT_NE(both.out.find(line), std::string::npos) << "no line " << line << " in\n" << both.out;
    // The core section has every GL check of the compatibility one.
    const size_t core = both.out.find("-- in a core-profile context");
    // Fatal because the searches below start at this position. Starting there keeps a line from
    // the earlier compatibility section from standing in for one missing from the core section.
    ASSERT_NE(core, std::string::npos);
    for (const char* check : {"PASS  FF_INSTANTIATEGL", "PASS  frames at 160x90",
                              "PASS  GL state after a frame at 96x54", "PASS  FF_DEINSTANTIATEGL"})
        EXPECT_NE(both.out.find(check, core), std::string::npos) << check << " missing in the core section";

    const CommandResult coreOnly = runFractalume({"check", "--profile", "core", ourPlugin()});
    EXPECT_EQ(coreOnly.exitStatus, 0) << coreOnly.out << coreOnly.err;
    EXPECT_NE(coreOnly.out.find("\ncore profile: 11 checks, 0 failed\n"), std::string::npos) << coreOnly.out;
    // The heading says "compatibility-profile" and the summary says "compat profile", so both
    // spellings must be absent to show that the other context did not run.
    EXPECT_EQ(coreOnly.out.find("compatibility-profile"), std::string::npos) << coreOnly.out;
    EXPECT_EQ(coreOnly.out.find("compat profile"), std::string::npos) << coreOnly.out;
}

// The dumped source of the effect's fragment stage in GLSL 1.50: the name its replacement needs.
std::string effectFragmentDumpName(const std::filesystem::path& dump) {
    // Directory order is unspecified and the first match is returned, so the conditions below must
    // be narrow enough to pick out the one shader wanted.
    for (const auto& entry : std::filesystem::directory_iterator(dump)) {
        std::string name = entry.path().filename().string();
        const std::string text = readFile(entry.path().string());
        // The single program's source, not one of the specialisations a software renderer adds.
        if (name.rfind("FS_", 0) == 0 && text.find("#version 150") != std::string::npos &&
            text.find("uFeedback") != std::string::npos && text.find("#define FRACTALUME_") == std::string::npos)
            return name;
    }
    return "";
}

// Works in two stages. A normal run makes Mesa dump its shaders, which gives the file name of the
// effect's fragment stage; a broken shader is then stored under that name in a second folder, and
// later runs are told to read replacements from it.
TEST(ProfileOption, ARefusedShaderIsReportedWithThePluginsReason) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("dump"));
    std::filesystem::create_directory(folder.path("replace"));
    const auto dumped = runFractalume(
        {"render", "-o", folder.path("first.png"), "--size", "32x32", "--frames", "1", "--profile", "core"},
        {"MESA_SHADER_DUMP_PATH=" + folder.path("dump")});
    ASSERT_EQ(dumped.exitStatus, 0) << dumped.err;
    const std::string name = effectFragmentDumpName(folder.path("dump"));
    ASSERT_FALSE(name.empty()) << "Mesa dumped no GLSL 1.50 effect shader";
    // The file name must match the dumped one exactly, since that is how Mesa pairs a replacement
    // with a shader. The version line is kept and the text after it is not GLSL, so compilation
    // fails.
    writeFile(folder.path("replace") + "/" + name, "\n#version 150\nthis is not a shader;\n");
    const std::vector<std::string> refusing{"MESA_SHADER_READ_PATH=" + folder.path("replace")};
    const std::string reason = "QIRV Fractalume: the effect fragment shader (GLSL 1.50) does not compile: ";

    const auto render = runFractalume(
        {"render", "-o", folder.path("refused.png"), "--size", "32x32", "--frames", "1", "--profile", "core"},
        refusing);
    EXPECT_EQ(render.exitStatus, 1);
    EXPECT_NE(render.err.find(reason), std::string::npos) << render.err;
    // The first newline must also be the last character, which means exactly one line. Empty
    // output would satisfy this comparison as well, since both sides wrap to npos, but the check
    // for the reason above fails then.
    EXPECT_EQ(render.err.find('\n'), render.err.size() - 1) << "not one line:\n" << render.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path("refused.png")));

    // Runs both profiles, so one failing context is enough for status 1 even though the other
    // passes in full.
    const auto check = runFractalume({"check", ourPlugin()}, refusing);
    EXPECT_EQ(check.exitStatus, 1) << check.out;
    EXPECT_NE(check.out.find("FAIL  FF_INSTANTIATEGL: no instance at 96x54; the plugin logged: " + reason),
              std::string::npos)
        << check.out;
    // The compatibility profile compiles GLSL 1.20, which the replacement does not touch.
    EXPECT_NE(check.out.find("\ncompat profile: 11 checks, 0 failed\n"), std::string::npos) << check.out;
    // Without an instance the remaining checks cannot run, so the core section counts 1 check in
    // place of 11.
    EXPECT_NE(check.out.find("\ncore profile: 1 checks, 1 failed\n"), std::string::npos) << check.out;
}

}  // namespace
}  // namespace fractalume::tool_tests
