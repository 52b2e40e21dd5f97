// The name every message of a run begins with: "fractalume" until the subcommand is known, then
// "fractalume render" and so on, so that a line on a terminal says which command wrote it.
#pragma once

#include <string>
#include <vector>

namespace fractalume::tool {

void setCommandName(const std::string& name);
const std::string& commandName();

// One line on standard error: "fractalume render: warning: <message>".
void warn(const std::string& message);

// The end of a subcommand's help: "Examples:" and one command line per line.
std::string helpExamples(const std::vector<std::string>& commandLines);

// Text from a file or a plugin made fit for a one-line message: control characters (NUL, a
// newline) shown as \uXXXX escapes, and a long text cut to its first maxLength characters.
std::string printable(const std::string& text, std::size_t maxLength = 60);

}  // namespace fractalume::tool
