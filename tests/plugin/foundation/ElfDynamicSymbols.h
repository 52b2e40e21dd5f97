// Reads the dynamic symbol table of a 64-bit ELF shared library: the names another library
// in the same process can bind to.
#pragma once

#include <string>
#include <vector>

#include "host/Expected.h"

namespace fractalume::foundation {

struct DynamicSymbol {
    std::string name;
    bool defined;   // has a section in this file, as opposed to an import
    bool function;  // STT_FUNC
    bool global;    // STB_GLOBAL, STB_WEAK or STB_GNU_UNIQUE: visible to other objects
};

host::Expected<std::vector<DynamicSymbol>> readDynamicSymbols(const std::string& path);

}  // namespace fractalume::foundation
