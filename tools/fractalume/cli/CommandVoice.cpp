/*
 * Holds the command name that starts each warning, and makes text fit to show in a message. The
 * name is one process-wide string, replaced by setCommandName and read by warn without locking.
 */
#include "tools/fractalume/cli/CommandVoice.h"

#include <cstdio>

namespace fractalume::tool {
namespace {
std::string name = "fractalume";
}  // namespace

void setCommandName(const std::string& command) {
    name = command;
}

const std::string& commandName() {
    return name;
}

void warn(const std::string& message) {
    // npos is never reached as a length, so a warning is escaped but not cut.
    std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), printable(message, std::string::npos).c_str());
}

std::string helpExamples(const std::vector<std::string>& commandLines) {
    std::string text = "Examples:";
    for (const auto& line : commandLines)
        text += "\n  " + line;
    return text;
}

std::string printable(const std::string& text, std::size_t maxLength) {
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Counts bytes of the input, not of the escaped result; text of exactly maxLength bytes
        // stays whole.
        if (at == maxLength) {
            // Cut before a letter of several bytes rather than through it.
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xc0) == 0x80)
                shown.pop_back();
            if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xc0)
                shown.pop_back();
            shown += "... (" + std::to_string(text.size()) + " bytes)";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            shown += escape;
        } else {
            shown += text[at];
        }
    }
    return shown;
}

}  // namespace fractalume::tool
