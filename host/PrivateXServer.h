// A private Xvfb server owned by this process, for machines without an X display (CI, ssh).
// The server picks a free display number itself, listens on a local socket only, and is stopped
// when the owner is destroyed; one whose owner is leaked or outlives main() is stopped at the
// very end of a normal exit, after static objects are destroyed. A server started from the main
// thread also goes (through the parent-death signal) when the process is killed or crashes. It
// runs in a process group of its own, so a Ctrl-C meant for the owner does not reach it.
#pragma once

#include <sys/types.h>

#include <string>

#include "host/Expected.h"

namespace fractalume::host {

class PrivateXServer {
public:
    // Screen geometry as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
    static Expected<PrivateXServer> start(const std::string& screenGeometry = "1280x1024x24");

    PrivateXServer(PrivateXServer&& other) noexcept;
    PrivateXServer& operator=(PrivateXServer&& other) noexcept;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer();

    // ":N", ready for XOpenDisplay.
    const std::string& displayName() const { return displayName_; }
    pid_t pid() const { return pid_; }

    // Full path of the Xvfb executable found on $PATH, or empty.
    static std::string findExecutable();

private:
    PrivateXServer(pid_t pid, std::string displayName) : pid_(pid), displayName_(std::move(displayName)) {}
    void stop();

    pid_t pid_ = -1;
    std::string displayName_;
};

}  // namespace fractalume::host
