// Reads the export and import directories of a 64-bit PE image (a Windows DLL): the names a host
// can look up in it, and the DLLs the loader must find before it can load it.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"

namespace fractalume::foundation {

struct PeDirectories {
    std::vector<std::string> exportedNames;
    std::vector<std::string> importedLibraries;
};

host::Expected<PeDirectories> readPeDirectories(const std::string& path);

}  // namespace fractalume::foundation
