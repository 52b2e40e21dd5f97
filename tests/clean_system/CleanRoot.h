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
inline constexpr Recommends kRecommends = Recommends::Left;

// The programs a user installs by name to use the frei0r filter in them.
inline const std::vector<std::string> kVideoPrograms = {"ffmpeg", "melt", "gstreamer1.0-tools",
                                                        "gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad"};

// The group's root, which its fixture made. Every function below works in it unless given another.
std::filesystem::path rootFolder();
using Root = std::filesystem::path;

// A path inside the root as seen from this process.
std::filesystem::path outside(const std::string& insidePath, const Root& root = rootFolder());

ProgramResult asRoot(const std::string& command, const Root& root = rootFolder());
ProgramResult asUser(const std::string& command, const Root& root = rootFolder());
// apt-get with its arguments, one at a time on this machine (the downloads are shared).
ProgramResult aptGet(const std::string& arguments, const Root& root = rootFolder());

bool packageInstalled(const std::string& name, const Root& root = rootFolder());
// The package's own .deb, where apt can read it inside the root.
std::string debInsideRoot(const Root& root = rootFolder());

// These fail the calling test (fatally) with apt's output when apt cannot do it.
void installPackage(const Root& root = rootFolder());
void installVideoPrograms(const Root& root = rootFolder());
void removePackage(const Root& root = rootFolder());  // purge

// A fresh folder in the user's home, owned by the user; its path inside the root.
std::string userFolder(const std::string& name, const Root& root = rootFolder());

// A fresh root of a test's own beside the group's (made as the fixture makes that one), for a
// case that needs a system with less installed than the group's root has by then; removed
// when it goes.
class OwnRoot {
public:
    explicit OwnRoot(const std::string& name);
    ~OwnRoot();
    OwnRoot(const OwnRoot&) = delete;
    OwnRoot& operator=(const OwnRoot&) = delete;

    const Root& path() const { return path_; }
    // The one line prepare-root wrote when it could not make the root (empty when it could).
    const std::string& failure() const { return failure_; }

private:
    Root path_;
    std::string failure_;
};

}  // namespace fractalume::clean_system_tests
