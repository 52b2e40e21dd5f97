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

// CLI11's messages in the command's own voice: one lowercase line, the nearest option for an
// unknown one, and the help of the subcommand at hand.
std::string failureMessage(const CLI::App* app, const CLI::Error& error) {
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
            const std::string nearest = nearestName(typed, optionNames(*command));
            message = "unknown option " + typed + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
        } else if (!extras.empty()) {
            message = "unexpected argument '" + extras.front() + "'";
        }
    } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command == app) {
        message = "a subcommand is required: info, render, sheet, preview or check";
    }
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return commandName() + ": " + message + " (" + commandName() + " --help)\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Everything inside: a failure anywhere, building the command line included, is one line.
    try {
        CLI::App app{"Render, preview and check FFGL 2 effect plugins (by default the Fractalume effect).",
                     "fractalume"};
        app.require_subcommand(1);
        app.failure_message(failureMessage);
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
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", commandName().c_str(), error.what());
        return kExitFailure;
    } catch (...) {
        std::fprintf(stderr, "%s: unexpected failure\n", commandName().c_str());
        return kExitFailure;
    }
}
