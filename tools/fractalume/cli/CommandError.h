// The one kind of failure the command reports to a person: a single line naming the problem.
// Thrown anywhere below main and turned into "fractalume render: <message>" (the subcommand's name,
// CommandVoice.h) plus an exit status there.
#pragma once

#include <stdexcept>
#include <string>

namespace fractalume::tool {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,  // the run could not be done (bad input file, plugin, disk, ffmpeg)
    kExitUsage = 2,    // the command line itself is wrong
    kExitInterrupted = 130,
};

class CommandError : public std::runtime_error {
public:
    explicit CommandError(const std::string& message, int status = kExitFailure)
        : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// A usage mistake: a value on the command line that cannot mean anything.
inline CommandError usageError(const std::string& message) {
    return CommandError(message, kExitUsage);
}

}  // namespace fractalume::tool
