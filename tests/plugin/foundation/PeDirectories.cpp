/*
 * Parses a PE32+ file from its raw bytes, without asking the operating system to load it. The
 * headers are read by file offset; they yield the section table and the relative addresses of the
 * export and import directories. From there on, addresses are relative to the loaded image, so
 * they pass through the section table to become file offsets before bytes are read. A read that
 * would leave the file fails, and the failure comes back to the caller as an error naming the
 * path.
 */
#include "tests/plugin/foundation/PeDirectories.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace fractalume::foundation {
namespace {

constexpr std::uint16_t kPe32PlusMagic = 0x20b;
constexpr std::size_t kExportDirectory = 0;
constexpr std::size_t kImportDirectory = 1;

// Little-endian reads that fail instead of reading past the end of the file.
class ImageBytes {
public:
    explicit ImageBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    // The length is compared with what remains after the offset, because offset + length could
    // wrap around. With 10 bytes, offset 8 and length 4 fails, as only 2 remain.
    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    bool u16(std::uint64_t offset, std::uint16_t& value) const {
        if (!has(offset, 2))
            return false;
        // The lower address holds the low byte: 4d 5a in the file gives 0x5a4d.
        value = static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
        return true;
    }
    bool u32(std::uint64_t offset, std::uint32_t& value) const {
        if (!has(offset, 4))
            return false;
        value = 0;
        // Runs from the highest byte down, so each step shifts the earlier bytes up: 50 45 00 00
        // gives 0x00004550.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | bytes_[offset + static_cast<std::uint64_t>(i)];
        return true;
    }
    // Succeeds only if a NUL ends the text before the file does; on failure the value holds the
    // bytes gathered so far.
    bool text(std::uint64_t offset, std::string& value) const {
        value.clear();
        for (std::uint64_t at = offset; at < bytes_.size(); ++at) {
            if (bytes_[at] == 0)
                return true;
            value.push_back(static_cast<char>(bytes_[at]));
        }
        return false;
    }

private:
    std::vector<unsigned char> bytes_;
};

struct Section {
    std::uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

class Image {
public:
    Image(ImageBytes bytes, std::vector<Section> sections) : bytes_(std::move(bytes)), sections_(std::move(sections)) {}

    // The file offset of a relative virtual address, where a section holds it in the file.
    bool offsetOf(std::uint32_t rva, std::uint64_t& offset) const {
        for (const Section& section : sections_) {
            const std::uint32_t span = section.virtualSize > section.rawSize ? section.virtualSize : section.rawSize;
            // The first comparison must come first: it keeps the unsigned subtraction from
            // wrapping for an address below the section.
            if (rva >= section.virtualAddress && rva - section.virtualAddress < span) {
                // A section at address 0x1000 with raw offset 0x400 maps 0x1234 to 0x634. The sum
                // is made in 64 bits so it cannot wrap; the read that follows checks it against
                // the file size.
                offset = std::uint64_t{section.rawOffset} + (rva - section.virtualAddress);
                return true;
            }
        }
        return false;
    }
    bool u32At(std::uint32_t rva, std::uint32_t& value) const {
        std::uint64_t offset = 0;
        return offsetOf(rva, offset) && bytes_.u32(offset, value);
    }
    bool textAt(std::uint32_t rva, std::string& value) const {
        std::uint64_t offset = 0;
        return offsetOf(rva, offset) && bytes_.text(offset, value);
    }

private:
    ImageBytes bytes_;
    std::vector<Section> sections_;
};

host::Error broken(const std::string& path, const std::string& why) {
    return host::Error{"'" + path + "' is not a readable PE32+ image: " + why};
}

}  // namespace

host::Expected<PeDirectories> readPeDirectories(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return host::Error{"cannot open '" + path + "'"};
    ImageBytes bytes(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));

    std::uint16_t mz = 0, sectionCount = 0, optionalSize = 0, magic = 0;
    std::uint32_t peOffset = 0, signature = 0, directoryCount = 0;
    // The four bytes at 0x3c give the offset of the PE signature, which varies between files.
    if (!bytes.u16(0, mz) || mz != 0x5a4d || !bytes.u32(0x3c, peOffset))
        return broken(path, "no DOS header");
    if (!bytes.u32(peOffset, signature) || signature != 0x00004550)
        return broken(path, "no PE signature");
    const std::uint64_t coff = std::uint64_t{peOffset} + 4;
    const std::uint64_t optional = coff + 20;
    // The magic is tested before the directory count is read, because offset 108 holds that count
    // only in the PE32+ layout. A count of 2 is the least accepted, as the import directory has
    // index 1.
    if (!bytes.u16(coff + 2, sectionCount) || !bytes.u16(coff + 16, optionalSize) || !bytes.u16(optional, magic) ||
        magic != kPe32PlusMagic || !bytes.u32(optional + 108, directoryCount) || directoryCount <= kImportDirectory)
        return broken(path, "no PE32+ optional header with import and export directories");

    std::vector<Section> sections;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        // The section table starts where the optional header ends, by its recorded size, and each
        // entry takes 40 bytes: entry 2 begins 80 bytes in.
        const std::uint64_t at = optional + optionalSize + 40u * i;
        Section section{};
        if (!bytes.u32(at + 8, section.virtualSize) || !bytes.u32(at + 12, section.virtualAddress) ||
            !bytes.u32(at + 16, section.rawSize) || !bytes.u32(at + 20, section.rawOffset))
            return broken(path, "section table cut short");
        sections.push_back(section);
    }
    // Data directories 0 and 1: exports and imports, each a relative address and a size.
    std::uint32_t exports = 0, imports = 0;
    // Entries are 8 bytes each, so the export address is at 112 and the import address at 120; the
    // sizes beside them are not read.
    if (!bytes.u32(optional + 112 + 8 * kExportDirectory, exports) ||
        !bytes.u32(optional + 112 + 8 * kImportDirectory, imports))
        return broken(path, "data directories cut short");
    // The bytes move into the image here, so reads by plain file offset must come before this
    // line.
    const Image image(std::move(bytes), std::move(sections));

    PeDirectories directories;
    // A zero address means the image has no such directory: the list stays empty and no error
    // results.
    if (exports != 0) {
        std::uint32_t nameCount = 0, names = 0;
        // Offset 24 holds the number of names and offset 32 the address of the name table.
        // Functions exported by ordinal alone have no entry there and are not listed.
        if (!image.u32At(exports + 24, nameCount) || !image.u32At(exports + 32, names))
            return broken(path, "export directory outside the sections");
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            std::uint32_t nameRva = 0;
            std::string name;
            if (!image.u32At(names + 4 * i, nameRva) || !image.textAt(nameRva, name))
                return broken(path, "export name outside the sections");
            directories.exportedNames.push_back(name);
        }
    }
    // Import descriptors, 20 bytes each, up to one that is all zero.
    for (std::uint32_t at = imports; imports != 0; at += 20) {
        std::uint32_t lookup = 0, nameRva = 0;
        if (!image.u32At(at, lookup) || !image.u32At(at + 12, nameRva))
            return broken(path, "import directory outside the sections");
        // Only the lookup and name fields are tested, so a descriptor with a zero lookup but a
        // name is still listed.
        if (lookup == 0 && nameRva == 0)
            break;
        std::string name;
        if (!image.textAt(nameRva, name))
            return broken(path, "imported library name outside the sections");
        directories.importedLibraries.push_back(name);
    }
    return directories;
}

}  // namespace fractalume::foundation
