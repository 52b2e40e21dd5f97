// Test runner. With --leak-private-server it instead starts a private X server, prints its
// process id, never destroys it and exits normally: the exit test checks the server goes too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "PrivateXServer.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--leak-private-server") == 0) {
        auto server = fractalume::host::PrivateXServer::start();
        if (!server) {
            std::fprintf(stderr, "%s\n", server.error().c_str());
            return 1;
        }
        static auto* leaked = new fractalume::host::PrivateXServer(std::move(server).value());
        std::printf("%d\n", static_cast<int>(leaked->pid()));
        std::fflush(stdout);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
