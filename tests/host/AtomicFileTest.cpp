// Files that appear only when complete, and the one PNG encoder: names within the folder's limit,
// permissions as an ordinary write would leave them, nothing left by a write that is not
// committed, the run's lock on its temporaries for as long as they live, and equal pixels making equal files whichever
// order the rows come in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/AtomicFile.h"
#include "host/ImageFile.h"
#include "host/PngWriter.h"
#include "host/TemporaryClaim.h"
#include "host/TestCard.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ValueOrFail.h"

using namespace fractalume::host;
using fractalume::test_support::ScratchFolder;
using fractalume::test_support::valueOrFail;

namespace {

// Read in binary so the bytes compare exactly. A file that can't be opened gives an empty string,
// so a check against non-empty content also fails when the file is missing.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Masks off the file type and keeps the permission bits with setuid, setgid and sticky. A failed
// stat gives 0, which matches neither mode expected below.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

}  // namespace

TEST(AtomicFile, ALongNameKeepsItselfAndItsTemporaryFitsTheFolder) {
    ScratchFolder folder;
    const long limit = pathconf(folder.root().c_str(), _PC_NAME_MAX);
    // The name fills the limit exactly: with a limit of 255, 251 x's and the 4 characters of
    // ".mp4". A temporary named by adding anything to it would be too long to create.
    const std::string name = std::string(static_cast<size_t>(limit) - 4, 'x') + ".mp4";
    AtomicFile file = valueOrFail(AtomicFile::beside(folder.path(name)), "atomic file");
    const std::string temporary = std::filesystem::path(file.path()).filename().string();
    EXPECT_LE(temporary.size(), static_cast<size_t>(limit));
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".mp4") << "the extension names the format";
    EXPECT_EQ(file.targetPath(), folder.path(name));
    ASSERT_TRUE(file.write("data", 4));
    ASSERT_TRUE(file.commit());
    // The AtomicFile is still alive here, so it is commit, not the destructor, that must have
    // removed the temporary and the lock file.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{name});

    const Outcome tooLong = writeFileAtomically(folder.path(std::string(static_cast<size_t>(limit) + 1, 'y')), "", 0);
    ASSERT_FALSE(tooLong);
    EXPECT_NE(tooLong.error().find("a file name may have here"), std::string::npos) << tooLong.error();
}

TEST(AtomicFile, AnUncommittedWriteLeavesTheTargetAndNoTemporary) {
    ScratchFolder folder;
    const std::string target = folder.path("keep.txt");
    std::ofstream(target) << "precious";
    {
        AtomicFile file = valueOrFail(AtomicFile::beside(target), "atomic file");
        ASSERT_TRUE(file.write("new", 3));
        // Three entries: keep.txt, the temporary and the lock file. Leaving this scope without a
        // commit must remove the last two.
        EXPECT_EQ(folder.entries().size(), 3u) << "the temporary and its run's lock file sit beside the target";
    }
    EXPECT_EQ(readBytes(target), "precious");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.txt"});
}

namespace {

// Whether another open file description could lock the file: what a sweep in another run tries.
bool lockIsFree(const std::string& path) {
    // The file is opened afresh because these locks belong to the open file description, so they
    // conflict even within one process. Ordinary fcntl locks belong to the process and would never
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Zeroed because the F_OFD commands require l_pid to be 0; a zero start and length cover the
    // whole file.
    flock lock{};
    // A read lock is all that a read-only descriptor may take, and it is refused only while
    // another description holds a write lock.
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const bool free = fcntl(fd, F_OFD_SETLK, &lock) == 0;
    close(fd);
    return free;
}

}  // namespace

TEST(AtomicFile, ItsRunHoldsALockInTheFolderUntilTheLastTemporaryThereIsGone) {
    ScratchFolder folder;
    const std::string lockFile = folder.path(".partial-" + temporaryToken() + ".lock");
    {
        AtomicFile first = valueOrFail(AtomicFile::beside(folder.path("a.png")), "atomic file");
        AtomicFile second = valueOrFail(AtomicFile::beside(folder.path("b.png")), "atomic file");
        ASSERT_TRUE(first.write("a", 1));
        EXPECT_NE(first.path().find(".partial-" + temporaryToken() + "-"), std::string::npos) << first.path();
        ASSERT_TRUE(std::filesystem::exists(lockFile));
        EXPECT_FALSE(lockIsFree(lockFile));
        ASSERT_TRUE(first.commit());
        EXPECT_FALSE(lockIsFree(lockFile)) << "the second temporary is still to be written";
    }
    // The second file was never committed, so its destructor drops the last claim on the folder:
    // the lock file goes and b.png never appears.
    EXPECT_FALSE(std::filesystem::exists(lockFile));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"a.png"});
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheUmasks) {
    ScratchFolder folder;
    const std::string existing = folder.path("existing.png");
    std::ofstream(existing) << "old";
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that lost the old mode would show.
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomically(existing, "new", 3));
    EXPECT_EQ(modeOf(existing), 0640u);
    EXPECT_EQ(readBytes(existing), "new");

    // The umask can be read only by setting it, so it is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    const std::string fresh = folder.path("fresh.png");
    ASSERT_TRUE(writeFileAtomically(fresh, "x", 1));
    EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
}

TEST(PngWriter, EqualPixelsMakeEqualFilesWhicheverWayTheRowsCome) {
    const Image card = makeTestCard(37, 23);
    const Image flipped = card.flippedVertically();
    const auto topFirst = valueOrFail(encodePng(rowsOf(card)), "PNG");
    // The same picture with its bottom row first in memory, which the final true tells the
    // encoder.
    const auto bottomFirst = valueOrFail(encodePng(PixelRows{flipped.data(), 37, 23, true}), "PNG");
    EXPECT_EQ(topFirst, bottomFirst);
    ASSERT_GT(topFirst.size(), 26u);
    // Byte 25 is the PNG colour type: 8 bytes of signature, 4 of length, 4 of chunk name, 4 each
    // of width and height and 1 of bit depth come before it.
    EXPECT_EQ(topFirst[25], 2) << "an opaque picture is stored as RGB";

    Image translucent = card;
    // One pixel with alpha below 255 is enough to change the format of the whole file.
    translucent.setPixel(3, 4, Rgba8{1, 2, 3, 128});
    const auto withAlpha = valueOrFail(encodePng(rowsOf(translucent)), "PNG");
    EXPECT_EQ(withAlpha[25], 6) << "a picture with a translucent pixel is stored as RGBA";

    ScratchFolder folder;
    ASSERT_TRUE(writePngFile(rowsOf(translucent), folder.path("t.png")));
    EXPECT_EQ(valueOrFail(loadImage(folder.path("t.png")), "saved PNG").bytes(), translucent.bytes());
}
