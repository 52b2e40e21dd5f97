#include <CLI/CLI.hpp>
#include <string>

#include "tools/fractalume/cli/ArgumentValues.h"
#include "tools/fractalume/cli/CommandError.h"
#include "tools/fractalume/handover/WindowSystem.h"

namespace fractalume::tool {

std::string windowSystemNeed(const CLI::App& app) {
    for (const CLI::App* command : app.get_subcommands()) {
        if (command->get_name() == "preview")
            return "the preview";
        const CLI::Option* gl = command->get_option_no_throw("--gl");
        if (gl == nullptr)
            continue;
        try {
            if (parseGlPlatform(gl->count() > 0 ? gl->as<std::string>() : "") == GlPlatform::Glx)
                return "GLX";
        } catch (const CommandError&) {
            // The command says what is wrong with the value, in whichever program runs it.
        }
    }
    return "";
}

}  // namespace fractalume::tool
