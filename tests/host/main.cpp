// Test runner. Given one of the helper options below, it instead starts a private X server in
// a way that outlives main(), prints the server's process id and exits normally; the exit tests
// check that the process exits cleanly and takes the server with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "host/GlContext.h"
#include "host/PrivateXServer.h"

using namespace fractalume::host;

namespace {

std::optional<GlContext> staticContext;

int leakServer() {
    auto server = PrivateXServer::start();
    if (!server) {
        std::fprintf(stderr, "%s\n", server.error().c_str());
        return 1;
    }
    static auto* leaked = new PrivateXServer(std::move(server).value());
    std::printf("%d\n", static_cast<int>(leaked->pid()));
    std::fflush(stdout);
    return 0;
}

int keepContextInStatic() {
    GlContextOptions options;
    options.forcePrivateServer = true;
    auto context = GlContext::create(options);
    if (!context) {
        std::fprintf(stderr, "%s\n", context.error().c_str());
        return 1;
    }
    staticContext.emplace(std::move(context).value());
    std::printf("%d\n", staticContext->privateServerPid());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--leak-private-server") == 0)
        return leakServer();
    if (argc == 2 && std::strcmp(argv[1], "--static-context") == 0)
        return keepContextInStatic();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
