// The command's own voice where the argument parser speaks: one lowercase line naming the
// subcommand, the nearest valid name for a misspelt one and the help to read; help that names
// the program, says what each value takes and ends with examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/ToolTestSupport.h"

namespace fractalume::tool_tests {
namespace {

// One wrong command line and the exact complaint it must draw. The label becomes part of the
// test's name, so it must be unique in the suite and hold no spaces or dashes.
struct Mistake {
    const char* label;
    std::vector<std::string> arguments;
    std::string line;  // the whole of standard error
};

class CommandLineMistakes : public ::testing::TestWithParam<Mistake> {};

// Standard error is compared whole, not searched, so a second line, a usage dump or a changed word
// fails the case. Status 2 marks a usage error.
TEST_P(CommandLineMistakes, AreOneLineInTheCommandsOwnVoice) {
    const CommandResult result = runFractalume(GetParam().arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    EXPECT_EQ(result.err, GetParam().line + "\n");
}

// A suggestion is expected only where a valid name is near: --sze lacks one letter and --tile-szie
// swaps two, while --colour resembles no option of info and gets none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineMistakes,
    ::testing::Values(
        Mistake{"MisspeltOption",
                {"render", "--sze", "640x360"},
                "fractalume render: unknown option --sze; did you mean --size? (fractalume render --help)"},
        Mistake{"SwappedLetters",
                {"sheet", "-o", "s.png", "--tile-szie", "32x18"},
                "fractalume sheet: unknown option --tile-szie; did you mean --tile-size? (fractalume sheet --help)"},
        Mistake{
            "UnknownOption", {"info", "--colour"}, "fractalume info: unknown option --colour (fractalume info --help)"},
        Mistake{"StrayWord",
                {"sheet", "-o", "s.png", "extra"},
                "fractalume sheet: unexpected argument 'extra' (fractalume sheet --help)"},
        Mistake{"NoSubcommand",
                {},
                "fractalume: a subcommand is required: info, render, sheet, preview or check (fractalume --help)"},
        Mistake{"MisspeltSubcommand",
                {"rendr"},
                "fractalume: unknown subcommand 'rendr'; did you mean render? (fractalume --help)"},
        Mistake{"MissingValue",
                {"render", "-o", "x.png", "--frames"},
                "fractalume render: --frames: 1 required N missing (fractalume render --help)"},
        Mistake{"MissingOutput", {"render"}, "fractalume render: --output is required (fractalume render --help)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SubcommandHelp, NamesTheProgramTheValuesAndEndsWithExamples) {
    // A std::string rather than a const char*, since the expected texts below are joined to it
    // with +.
    for (const std::string command : {"info", "render", "sheet", "preview", "check"}) {
        const CommandResult result = runFractalume({command, "--help"});
        ASSERT_EQ(result.exitStatus, 0) << command;
        const std::string& help = result.out;
        EXPECT_NE(help.find("Usage: fractalume " + command + " [OPTIONS]"), std::string::npos) << help;
        // The word may appear nowhere in the help, so a description using it in capitals fails
        // here too.
        EXPECT_EQ(help.find("TEXT"), std::string::npos) << "values say what they take:\n" << help;
        const auto examples = help.find("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << help;
        int count = 0;
        // The search starts at the heading, whose own closing newline lets the first example
        // match. Resuming at + 1 steps past the match just counted.
        for (std::size_t at = help.find("\n  fractalume " + command, examples); at != std::string::npos;
             at = help.find("\n  fractalume " + command, at + 1))
            ++count;
        EXPECT_GE(count, 2) << help;
        EXPECT_LE(count, 3) << help;
        // Starting at size - 2 skips the final newline and finds the one before the last line. If
        // that is at p and the line is "  fractalume info", both sides give p + 3, the "f". A
        // trailing blank line or a closing remark makes them differ.
        EXPECT_EQ(help.find_first_not_of(" \n", help.rfind('\n', help.size() - 2)), help.rfind("  fractalume ") + 2)
            << "the examples end the help:\n"
            << help;
    }
    const CommandResult render = runFractalume({"render", "--help"});
    for (const char* value : {"--size WxH", "--frames N", "--set NAME=VALUE", "--preset FILE", "-o,--output FILE"})
        EXPECT_NE(render.out.find(value), std::string::npos) << value << ":\n" << render.out;
}

// The plugin may be given as a word or with --plugin, so the help marks neither as required.
TEST(CheckHelp, ShowsBothWaysOfGivingThePluginAndMarksNeitherRequired) {
    const CommandResult result = runFractalume({"check", "--help"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The two leading spaces keep this from matching inside "--plugin FILE", where dashes come
    // before the word.
    EXPECT_NE(result.out.find("  plugin FILE "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  --plugin FILE "), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("REQUIRED"), std::string::npos) << result.out;
}

TEST(CheckCommand, TakesThePluginAsEveryOtherSubcommandDoes) {
    // The element type is spelt out because a range-for cannot deduce one from nested braces.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", "--plugin", ourPlugin(), "--profile", "compat"},
          std::vector<std::string>{"check", ourPlugin(), "--profile", "compat"}}) {
        const CommandResult result = runFractalume(arguments);
        // The second argument, --plugin or the path itself, tells which form failed.
        EXPECT_EQ(result.exitStatus, 0) << arguments[1] << ": " << result.err << result.out;
        // A failing summary says "does not conform", which this phrase does not match.
        EXPECT_NE(result.out.find("the plugin conforms"), std::string::npos) << result.out;
    }
}

}  // namespace
}  // namespace fractalume::tool_tests
