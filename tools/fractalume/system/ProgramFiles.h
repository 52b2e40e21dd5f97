// Files installed with this program: beside its executable, or in a folder given relative to the
// executable's, so that any install prefix works.
#pragma once

#include <filesystem>
#include <string>

namespace fractalume::tool {

// The first regular file of FOLDER/fileName and FOLDER/relativeFolder/fileName, FOLDER being the
// folder of this process's executable; an empty path when neither is there.
std::filesystem::path findBesideProgram(const std::string& fileName, const std::string& relativeFolder);

}  // namespace fractalume::tool
