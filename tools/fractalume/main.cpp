// fractalume: renders, previews and checks FFGL 2 effect plugins without a video mixer.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/commands/Commands.h"
#include "tools/fractalume/commands/VersionText.h"

using namespace fractalume::tool;

namespace {

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

int main(int argc, char** argv) {
    // Everything inside: a failure anywhere, building the command line included, is one line.
    try {
        CLI::App app{"Render, preview and check FFGL 2 effect plugins (by default the Fractalume effect)."};
        app.require_subcommand(1);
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
            std::fprintf(stderr, "fractalume: unknown subcommand '%s'; use info, render, sheet, preview or check\n",
                         argv[1]);
            return kExitUsage;
        }
        // Help asked for anywhere, even where an option expects its value ("render --set --help"),
        // is help: nothing else on the line is checked.
        for (int index = 1; index < argc; ++index) {
            const std::string word = argv[index];
            if (word != "--help" && word != "-h")
                continue;
            if (argc > 1 && argv[1][0] != '-') {
                std::fputs(app.get_subcommand(argv[1])->help().c_str(), stdout);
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
            std::fprintf(stderr, "fractalume: %s (see fractalume --help)\n", firstLine(error.what()).c_str());
            return kExitUsage;
        }
        if (!run)
            return kExitUsage;

        return run();
    } catch (const CommandError& error) {
        std::fprintf(stderr, "fractalume: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fractalume: %s\n", error.what());
        return kExitFailure;
    } catch (...) {
        std::fprintf(stderr, "fractalume: unexpected failure\n");
        return kExitFailure;
    }
}
