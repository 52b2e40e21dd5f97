/*
 * Loads a whole ELF file into memory and collects the entries of its dynamic symbol tables. The
 * path runs from the file header to the section headers, from there to each SHT_DYNSYM section,
 * and through its sh_link to the string table that holds the names. A file that does not fit this
 * layout gives an error naming the path, not a partial list. Structures are read in the machine's
 * own byte order.
 */
#include "tests/plugin/foundation/ElfDynamicSymbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace fractalume::foundation {
namespace {

// Copies a T out of the file bytes, or returns false if it does not fit. The offset is compared
// first so that the subtraction cannot wrap; adding sizeof(T) to a huge offset could. memcpy is
// used because the offset need not be aligned for T.
template <typename T>
bool readAt(const std::vector<char>& file, std::size_t offset, T& out) {
    if (offset > file.size() || file.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

}  // namespace

host::Expected<std::vector<DynamicSymbol>> readDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return host::Error{"cannot open " + path};
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Elf64_Ehdr header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        return host::Error{path + " is not a 64-bit ELF file"};
    }

    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Steps by the entry size the header states, which need not equal sizeof(Elf64_Shdr).
        if (!readAt(file, header.e_shoff + i * header.e_shentsize, sections[i]))
            return host::Error{path + ": section header " + std::to_string(i) + " lies outside the file"};
    }

    std::vector<DynamicSymbol> symbols;
    // Keeps a file without a table, which is an error, apart from a table with no symbols, which
    // gives an empty list.
    bool foundTable = false;
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_DYNSYM)
            continue;
        foundTable = true;
        // sh_link is used as an index just below, and the loop steps by sizeof(Elf64_Sym), so both
        // are checked first.
        if (table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym))
            return host::Error{path + ": malformed dynamic symbol table"};
        const Elf64_Shdr& names = sections[table.sh_link];
        // Entry 0 is the reserved null symbol.
        for (std::size_t offset = sizeof(Elf64_Sym); offset + sizeof(Elf64_Sym) <= table.sh_size;
             offset += sizeof(Elf64_Sym)) {
            // With 24-byte entries, a table of 72 bytes is read at offsets 24 and 48, giving two
            // symbols.
            Elf64_Sym symbol{};
            if (!readAt(file, table.sh_offset + offset, symbol) || symbol.st_name >= names.sh_size)
                return host::Error{path + ": dynamic symbol outside the file"};
            const char* name = file.data() + names.sh_offset + symbol.st_name;
            // The bytes left in the string table from this name on: size 100 and st_name 90 leave
            // 10. strnlen stops there if no null comes earlier.
            const std::size_t room = names.sh_size - symbol.st_name;
            const unsigned char binding = ELF64_ST_BIND(symbol.st_info);
            symbols.push_back(DynamicSymbol{
                std::string(name, strnlen(name, room)),
                symbol.st_shndx != SHN_UNDEF,
                ELF64_ST_TYPE(symbol.st_info) == STT_FUNC,
                binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE,
            });
        }
    }
    if (!foundTable)
        return host::Error{path + " has no dynamic symbol table"};
    return symbols;
}

}  // namespace fractalume::foundation
