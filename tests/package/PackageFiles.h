// The release files of one scripts/package run, and what the tests do with them: run a program
// as a shell would (its output and exit status), read what they hold.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace fractalume::package_tests {

struct ProgramResult {
    int exitStatus = -1;
    std::string output;  // standard output and error together
};

// Runs a command line through /bin/sh in `folder` (empty: here), with both streams captured.
ProgramResult runShell(const std::string& commandLine, const std::string& folder = "");

// A path as one shell word.
std::string quoted(const std::string& path);

std::string readFile(const std::filesystem::path& path);

using test_support::ScratchFolder;

// The files the fixture's scripts/package run made, by the names the version gives them.
std::string version();
std::filesystem::path distFolder();
std::string linuxArchiveName();    // fractalume-VERSION-linux-x86_64 (the archive's top folder too)
std::string windowsArchiveName();  // fractalume-VERSION-windows-x86_64
std::filesystem::path linuxArchive();
std::filesystem::path windowsArchive();
std::filesystem::path debianPackage();

// The fractalume command of this build, for checking what the archives hold.
std::string builtCommand();
std::filesystem::path sourceRoot();

}  // namespace fractalume::package_tests
