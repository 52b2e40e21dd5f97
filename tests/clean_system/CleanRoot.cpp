#include "tests/clean_system/CleanRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fractalume::clean_system_tests {
namespace {

std::string cacheFolder() {
    const char* cache = std::getenv("FRACTALUME_CLEAN_SYSTEM_CACHE");
    return cache && *cache ? cache : "/var/cache/fractalume/clean-system";
}

ProgramResult inRoot(const std::string& command, const std::string& user) {
    return package_tests::runShell(quoted(FRACTALUME_CLEAN_SYSTEM_IN_ROOT) + " " + quoted(rootFolder().string()) + " " +
                                   quoted(command) + " " + user);
}

}  // namespace

std::filesystem::path rootFolder() {
    return FRACTALUME_CLEAN_SYSTEM_ROOT;
}

std::filesystem::path outside(const std::string& insidePath) {
    return rootFolder() / std::filesystem::path(insidePath).relative_path();
}

ProgramResult asRoot(const std::string& command) {
    return inRoot(command, "root");
}

ProgramResult asUser(const std::string& command) {
    return inRoot(command, "user");
}

ProgramResult aptGet(const std::string& arguments) {
    return package_tests::runShell("flock " + quoted(cacheFolder() + "/apt.lock") + " " +
                                   quoted(FRACTALUME_CLEAN_SYSTEM_IN_ROOT) + " " + quoted(rootFolder().string()) + " " +
                                   quoted("apt-get -q -y " + arguments) + " root");
}

bool packageInstalled(const std::string& name) {
    const auto status = asRoot("dpkg-query -W -f='${Status}' " + name + " 2>/dev/null");
    return status.output == "install ok installed";
}

std::string debInsideRoot() {
    const auto deb = package_tests::debianPackage();
    std::string inside = "/tmp/dist/" + deb.filename().string();
    std::filesystem::create_directories(outside("/tmp/dist"));
    std::filesystem::copy_file(deb, outside(inside), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(outside(inside), std::filesystem::perms(0644));
    return inside;
}

void installPackage() {
    if (packageInstalled("fractalume"))
        return;
    const std::string options = kRecommends == Recommends::Left ? "--no-install-recommends " : "";
    const auto installed = aptGet("install " + options + debInsideRoot());
    ASSERT_EQ(installed.exitStatus, 0) << "apt-get install " << options << "./"
                                       << package_tests::debianPackage().filename().string() << " in the clean root:\n"
                                       << installed.output;
    ASSERT_TRUE(packageInstalled("fractalume")) << installed.output;
}

void installVideoPrograms() {
    std::string names;
    for (const auto& name : kVideoPrograms)
        names += " " + name;
    const auto installed = aptGet("install" + names);
    ASSERT_EQ(installed.exitStatus, 0) << "apt-get install" << names << ":\n" << installed.output;
}

void removePackage() {
    if (!packageInstalled("fractalume"))
        return;
    const auto purged = aptGet("purge fractalume");
    ASSERT_EQ(purged.exitStatus, 0) << purged.output;
}

std::string userFolder(const std::string& name) {
    std::string inside = "/home/user/" + name;
    const auto made =
        asUser("rm -rf " + package_tests::quoted(inside) + " && mkdir -p " + package_tests::quoted(inside));
    EXPECT_EQ(made.exitStatus, 0) << made.output;
    return inside;
}

}  // namespace fractalume::clean_system_tests
