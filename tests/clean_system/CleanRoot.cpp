/*
 * Lets tests act on a Debian root by building shell lines around the in-root script, and reach its
 * files directly from this process. Package helpers go through aptGet, which serialises apt, and
 * ask dpkg what is installed before or after. OwnRoot makes and deletes a separate root, whose
 * path is passed to the same helpers.
 */
#include "tests/clean_system/CleanRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fractalume::clean_system_tests {
namespace {

std::string cacheFolder() {
    const char* cache = std::getenv("FRACTALUME_CLEAN_SYSTEM_CACHE");
    return cache && *cache ? cache : "/var/cache/fractalume/clean-system";
}

// The command is quoted into one argument, so its && and redirections act inside the root, not in
// the outer shell.
ProgramResult inRoot(const Root& root, const std::string& command, const std::string& user) {
    return package_tests::runShell(quoted(FRACTALUME_CLEAN_SYSTEM_IN_ROOT) + " " + quoted(root.string()) + " " +
                                   quoted(command) + " " + user);
}

}  // namespace

std::filesystem::path rootFolder() {
    return FRACTALUME_CLEAN_SYSTEM_ROOT;
}

std::filesystem::path outside(const std::string& insidePath, const Root& root) {
    // Dropping the leading slash matters: joining an absolute path would discard root. "/tmp/dist"
    // becomes root/tmp/dist.
    return root / std::filesystem::path(insidePath).relative_path();
}

ProgramResult asRoot(const std::string& command, const Root& root) {
    return inRoot(root, command, "root");
}

ProgramResult asUser(const std::string& command, const Root& root) {
    return inRoot(root, command, "user");
}

ProgramResult aptGet(const std::string& arguments, const Root& root) {
    // flock holds the lock until apt-get ends, so calls sharing this cache folder wait for each
    // other.
    return package_tests::runShell("flock " + quoted(cacheFolder() + "/apt.lock") + " " +
                                   quoted(FRACTALUME_CLEAN_SYSTEM_IN_ROOT) + " " + quoted(root.string()) + " " +
                                   quoted("apt-get -q -y " + arguments) + " root");
}

bool packageInstalled(const std::string& name, const Root& root) {
    const auto status = asRoot("dpkg-query -W -f='${Status}' " + name + " 2>/dev/null", root);
    // The whole status must match: a package removed with its configuration kept is still known to
    // dpkg but counts as absent.
    return status.output == "install ok installed";
}

std::string debInsideRoot(const Root& root) {
    const auto deb = package_tests::debianPackage();
    std::string inside = "/tmp/dist/" + deb.filename().string();
    std::filesystem::create_directories(outside("/tmp/dist", root));
    std::filesystem::copy_file(deb, outside(inside, root), std::filesystem::copy_options::overwrite_existing);
    // copy_file carries over the source's mode, which might keep other users in the root from
    // reading it.
    std::filesystem::permissions(outside(inside, root), std::filesystem::perms(0644));
    return inside;
}

void installPackage(const Root& root) {
    // Lets every test call this first, whatever ran before it.
    if (packageInstalled("fractalume", root))
        return;
    const std::string options = kRecommends == Recommends::Left ? "--no-install-recommends " : "";
    const auto installed = aptGet("install " + options + debInsideRoot(root), root);
    // A fatal assertion returns only from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(installed.exitStatus, 0) << "apt-get install " << options << "./"
                                       << package_tests::debianPackage().filename().string() << " in the clean root:\n"
                                       << installed.output;
    ASSERT_TRUE(packageInstalled("fractalume", root)) << installed.output;
}

void installVideoPrograms(const Root& root) {
    std::string names;
    for (const auto& name : kVideoPrograms)
        names += " " + name;
    const auto installed = aptGet("install" + names, root);
    ASSERT_EQ(installed.exitStatus, 0) << "apt-get install" << names << ":\n" << installed.output;
}

void removePackage(const Root& root) {
    if (!packageInstalled("fractalume", root))
        return;
    // Dependencies that came with the package stay installed.
    const auto purged = aptGet("purge fractalume", root);
    ASSERT_EQ(purged.exitStatus, 0) << purged.output;
}

std::string userFolder(const std::string& name, const Root& root) {
    std::string inside = "/home/user/" + name;
    const auto made =
        asUser("rm -rf " + package_tests::quoted(inside) + " && mkdir -p " + package_tests::quoted(inside), root);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(made.exitStatus, 0) << made.output;
    return inside;
}

OwnRoot::OwnRoot(const std::string& name) : path_(rootFolder().string() + "-" + name) {
    // The redirection order captures stderr alone: it joins the captured stream before stdout is
    // discarded.
    const auto prepared = package_tests::runShell(quoted(FRACTALUME_CLEAN_SYSTEM_PREPARE_ROOT) + " " +
                                                  quoted(path_.string()) + " 2>&1 >/dev/null");
    // A constructor cannot use ASSERT, so the test must check failure() before using the root.
    if (prepared.exitStatus != 0)
        failure_ = prepared.output.empty() ? "prepare-root failed" : prepared.output;
}

OwnRoot::~OwnRoot() {
    // Its mounts lived in the namespaces of the commands that made them: only files are left.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    // This log lies beside the root, where remove_all does not reach.
    std::filesystem::remove(path_.string() + ".apt-update.log", ignored);
}

}  // namespace fractalume::clean_system_tests
