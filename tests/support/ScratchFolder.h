// A fresh folder of this user's alone under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fractalume::test_support {

class ScratchFolder {
public:
    // `tag` goes into the folder's name, to tell whose it is.
    explicit ScratchFolder(const std::string& tag = "fractalume-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }
    // Paths of every entry below the folder, relative to it, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path root_;
};

// Mesa's shader replacement: every source a driver compiles is dumped into dump(), and a file of
// the same name in replacement() is compiled in its place. Mesa reads the two variables at the
// first shader compiled in the process, so this is made before any GL work.
class MesaShaderFolders {
public:
    MesaShaderFolders();
    ~MesaShaderFolders();
    MesaShaderFolders(const MesaShaderFolders&) = delete;
    MesaShaderFolders& operator=(const MesaShaderFolders&) = delete;

    std::filesystem::path dump() const { return scratch_.root() / "dump"; }
    std::filesystem::path replacement() const { return scratch_.root() / "replace"; }

private:
    ScratchFolder scratch_;
};

}  // namespace fractalume::test_support
