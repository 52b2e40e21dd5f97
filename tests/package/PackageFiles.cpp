/*
 * Runs shell commands for the package tests and works out where the release files lie. Command
 * lines are plain strings handed to a shell, so callers pass each path through quoted() before
 * runShell() sees it. The file names all derive from version() and distFolder(), whose values are
 * macros supplied at compile time, so a change in the naming scheme must be made here as well.
 */
#include "tests/package/PackageFiles.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fractalume::package_tests {

ProgramResult runShell(const std::string& commandLine, const std::string& folder) {
    // The braces make the redirection cover the whole command line, not just its last part: "a &&
    // b" in /tmp/x becomes cd '/tmp/x' && { a && b; } 2>&1.
    const std::string line = (folder.empty() ? "" : "cd " + quoted(folder) + " && ") + "{ " + commandLine + "; } 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start: " + commandLine);
    ProgramResult result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit status, so it gets 128 plus the signal number, as
    // shells report it: signal 9 gives 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string quoted(const std::string& path) {
    std::string text = "'";
    // Nothing can be escaped inside single quotes, so a quote in the path closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : path)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string version() {
    return FRACTALUME_VERSION;
}

std::filesystem::path distFolder() {
    return FRACTALUME_PACKAGE_DIST;
}

std::string linuxArchiveName() {
    return "fractalume-" + version() + "-linux-x86_64";
}

std::string windowsArchiveName() {
    return "fractalume-" + version() + "-windows-x86_64";
}

std::filesystem::path linuxArchive() {
    return distFolder() / (linuxArchiveName() + ".tar.gz");
}

std::filesystem::path windowsArchive() {
    return distFolder() / (windowsArchiveName() + ".zip");
}

std::filesystem::path debianPackage() {
    return distFolder() / ("fractalume_" + version() + "-1_amd64.deb");
}

std::string builtCommand() {
    return FRACTALUME_COMMAND;
}

std::filesystem::path sourceRoot() {
    return FRACTALUME_SOURCE_ROOT;
}

}  // namespace fractalume::package_tests
