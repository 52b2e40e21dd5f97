// The fresh minimal Debian 12 root the group installs into (made by prepare-root, the group's
// fixture), and what a test does in it: run a command as root or as the user "user", with a
// clean environment; install the package as a person would; reach its files from outside.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/package/PackageFiles.h"

namespace fractalume::clean_system_tests {

using package_tests::ProgramResult;
using package_tests::quoted;

// What `apt-get install ./fractalume_*.deb` brings besides the package's Depends.
enum class Recommends {
    Installed,  // apt's default: the Recommends come along (xvfb among them)
    Left,       // --no-install-recommends: no X server or Xvfb in the root
};
inline constexpr Recommends kRecommends = Recommends::Installed;

// The programs a user installs by name to use the frei0r filter in them.
inline const std::vector<std::string> kVideoPrograms = {"ffmpeg", "melt", "gstreamer1.0-tools",
                                                        "gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad"};

std::filesystem::path rootFolder();
// A path inside the root as seen from this process.
std::filesystem::path outside(const std::string& insidePath);

ProgramResult asRoot(const std::string& command);
ProgramResult asUser(const std::string& command);
// apt-get with its arguments, one at a time on this machine (the downloads are shared).
ProgramResult aptGet(const std::string& arguments);

bool packageInstalled(const std::string& name);
// The package's own .deb, where apt can read it inside the root.
std::string debInsideRoot();

// These fail the calling test (fatally) with apt's output when apt cannot do it.
void installPackage();
void installVideoPrograms();
void removePackage();  // purge

// A fresh folder in the user's home, owned by the user; its path inside the root.
std::string userFolder(const std::string& name);

}  // namespace fractalume::clean_system_tests
