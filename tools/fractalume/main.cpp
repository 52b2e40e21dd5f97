// fractalume: renders, previews and checks FFGL 2 effect plugins without a video mixer.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/cli/CommandVoice.h"
#include "tools/fractalume/cli/NearestName.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/VersionText.h"
#include "tools/fractalume/handover/WindowSystem.h"

using namespace fractalume::tool;

namespace {

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const auto& name : option->get_lnames())
            names.push_back("--" + name);
        for (const auto& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// The option nearest to one that is not the command's. A single letter is a slip of another only
// in its case ("-H"): every other letter is one edit away from any short option.
std::string nearestOption(const std::string& typed, const CLI::App& command) {
    std::string nearest = nearestName(typed, optionNames(command));
    const bool shortOption = typed.size() == 2 && typed[1] != '-';
    if (shortOption && (nearest.size() != 2 || std::tolower(static_cast<unsigned char>(nearest[1])) !=
                                                   std::tolower(static_cast<unsigned char>(typed[1]))))
        return "";
    return nearest;
}

bool isUnset(const CLI::App& command, const std::string& option) {
    try {
        return command.count(option) == 0;
    } catch (const CLI::OptionNotFound&) {
        return false;
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What a stray word most likely meant: the value of a NAME=VALUE option written after a space
// ("--set Hue 0.3"), or a file given without the option it belongs to ("render x.png").
std::string meantInstead(const CLI::App& command, const std::vector<std::string>& words, const std::string& stray) {
    for (size_t at = 2; at < words.size(); ++at) {
        const std::string& option = words[at - 2];
        if (words[at] == stray && (option == "--set" || option == "--animate") &&
            words[at - 1].find('=') == std::string::npos)
            return option + " " + words[at - 1] + "=" + stray;
    }
    // Only a word that looks like a file name is taken for one ("extra" is not).
    const std::string name = stray.substr(stray.find_last_of('/') + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "";
    if ((endsWith(stray, ".so") || endsWith(stray, ".dll")) && isUnset(command, "--plugin"))
        return "--plugin " + stray;
    if (isUnset(command, "--output"))
        return "-o " + stray;
    if (isUnset(command, "--input"))
        return "-i " + stray;
    return "";
}

// CLI11's messages in the command's own voice: one lowercase line, the nearest option for an
// unknown one, what a stray word most likely meant, and the help of the subcommand at hand.
std::string failureMessage(const CLI::App* app, const CLI::Error& error, const std::vector<std::string>& words) {
    const CLI::App* command = app;
    for (const CLI::App* parsed : app->get_subcommands())
        command = parsed;
    std::string message = firstLine(error.what());
    // Words the parser could not place are the first mistake, even where it went on to find an
    // option missing ("render --sze 640x360" has no --output only because --size was misspelt).
    const std::vector<std::string> extras = command->remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr || !extras.empty()) {
        const auto option = std::find_if(extras.begin(), extras.end(),
                                         [](const std::string& word) { return word.size() > 1 && word[0] == '-'; });
        if (option != extras.end()) {
            const std::string typed = option->substr(0, option->find('='));
            const std::string nearest = nearestOption(typed, *command);
            message = "unknown option " + typed + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
        } else if (!extras.empty()) {
            const std::string meant = meantInstead(*command, words, extras.front());
            message =
                "unexpected argument '" + extras.front() + "'" + (meant.empty() ? "" : "; did you mean " + meant + "?");
        }
    } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command == app) {
        message = "a subcommand is required: info, render, sheet, preview or check";
    }
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return commandName() + ": " + printable(message, std::string::npos) + " (" + commandName() + " --help)\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Everything inside: a failure anywhere, building the command line included, is one line.
    try {
        CLI::App app{"Render, preview and check FFGL 2 effect plugins (by default the Fractalume effect).",
                     "fractalume"};
        app.require_subcommand(1);
        const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
        app.failure_message(
            [words](const CLI::App* failed, const CLI::Error& error) { return failureMessage(failed, error, words); });
        // Subcommands take their help flag from here as they are added.
        app.set_help_flag("-h,--help", "show this help and exit");
        app.footer(helpExamples({"fractalume render -o card.png --set Hue=0.3", "fractalume preview -i clip.mp4",
                                 "fractalume check QIRVFractalume.so"}));
        app.set_version_flag("--version", versionText);

        CommandRun run;
        addInfoCommand(app, run);
        addRenderCommand(app, run);
        addSheetCommand(app, run);
        addPreviewCommand(app, run);
        addCheckCommand(app, run);

        // A word where the subcommand goes that names none: say so, rather than that one is missing.
        if (argc > 1 && argv[1][0] != '-' &&
            app.get_subcommands([&](CLI::App* command) { return command->get_name() == argv[1]; }).empty()) {
            const std::string nearest = nearestName(argv[1], {"info", "render", "sheet", "preview", "check"});
            std::fprintf(stderr, "fractalume: unknown subcommand '%s'; %s (fractalume --help)\n",
                         printable(argv[1]).c_str(),
                         nearest.empty() ? "use info, render, sheet, preview or check"
                                         : ("did you mean " + nearest + "?").c_str());
            return kExitUsage;
        }
        if (argc > 1 && argv[1][0] != '-')
            setCommandName(std::string("fractalume ") + argv[1]);
        // Help asked for anywhere, even where an option expects its value ("render --set --help"),
        // is help: nothing else on the line is checked.
        for (int index = 1; index < argc; ++index) {
            const std::string word = argv[index];
            if (word != "--help" && word != "-h")
                continue;
            if (argc > 1 && argv[1][0] != '-') {
                std::fputs(app.get_subcommand(argv[1])->help(app.get_name()).c_str(), stdout);
            } else {
                std::fputs(app.help().c_str(), stdout);
            }
            return kExitOk;
        }

        try {
            app.parse(argc, argv);
        } catch (const CLI::CallForHelp& help) {
            return app.exit(help);
        } catch (const CLI::CallForAllHelp& help) {
            return app.exit(help);
        } catch (const CLI::CallForVersion& version) {
            return app.exit(version);
        } catch (const CLI::ParseError& error) {
            app.exit(error);
            return kExitUsage;
        }
        if (!run)
            return kExitUsage;
        if (const std::string need = windowSystemNeed(app); !need.empty() && !windowSystemLinked())
            handOverToWindowSystem(argv, need);

        return run();
    } catch (const CommandError& error) {
        // File names and other outside text in the message stay on its one line.
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), printable(error.what(), std::string::npos).c_str());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), printable(error.what(), std::string::npos).c_str());
        return kExitFailure;
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", commandName().c_str());
        return kExitFailure;
    }
}
