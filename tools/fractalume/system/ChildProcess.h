// A helper program (ffmpeg, ffprobe) run with one pipe to or from it. It runs in a process group
// of its own, so a Ctrl-C in the terminal reaches only this command, which then stops the child
// itself and cleans up. Its standard error goes to a scratch file whose last line explains a
// failure. A child still running when its owner goes is killed and reaped.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fractalume::tool {

// Full path of an executable found on $PATH, or empty.
std::string findProgram(const std::string& name);

class ChildProcess {
public:
    enum class Pipe { WriteToChild, ReadFromChild };

    // Throws CommandError when the program cannot be started.
    ChildProcess(const std::vector<std::string>& arguments, Pipe pipe);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Our end of the pipe; -1 once closed.
    int pipeDescriptor() const { return pipe_; }
    pid_t pid() const { return pid_; }
    void closePipe();

    // Closes the pipe and waits; the exit status, or 128 + signal.
    int wait();
    void kill();

    // The last non-empty line the program wrote to its standard error.
    std::string lastErrorLine() const;

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::FILE* errors_ = nullptr;
};

// Writes all of the bytes; false on an error (errno set). EINTR is retried unless an interrupt
// was requested.
bool writeFully(int descriptor, const void* data, size_t size);
// Reads exactly size bytes; returns the number read before end of file or an error.
size_t readFully(int descriptor, void* data, size_t size);

// Runs a program to the end and returns what it wrote to standard output; empty on failure.
std::string captureOutput(const std::vector<std::string>& arguments, int* exitStatus = nullptr);

}  // namespace fractalume::tool
