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

    // Closes the pipe and waits; the exit status, or 128 + signal. When the run is interrupted
    // (or this thread's stop request raised) the child is killed instead of waited for.
    int wait();
    // Kills the child's process group and reaps the child.
    void kill();
    // Only sends the kill, for ending a child that another thread is writing to or reading from.
    void signalKill();

    // The last line the program wrote to its standard error that says something (not blank, not
    // ffmpeg's "Last message repeated N times").
    std::string lastErrorLine() const;

private:
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::FILE* errors_ = nullptr;
};

// Writes all of the bytes; false on an error (errno set), or EINTR once a stop is requested
// (Interrupt.h), even while the reader makes no progress.
bool writeFully(int descriptor, const void* data, size_t size);
// Reads exactly size bytes; returns the number read before end of file, an error or a stop.
size_t readFully(int descriptor, void* data, size_t size);

// Runs a program to the end and returns what it wrote to standard output; empty on failure.
// Throws the interrupted CommandError when the run is interrupted meanwhile.
std::string captureOutput(const std::vector<std::string>& arguments, int* exitStatus = nullptr);

}  // namespace fractalume::tool
