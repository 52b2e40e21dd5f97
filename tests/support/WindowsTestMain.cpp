// The main of the Windows test programs. It ends the process with TerminateProcess on itself, with
// RUN_ALL_TESTS's result as the exit code, instead of returning into ExitProcess.
//
// Under Wine, ExitProcess closes the process's connection to the wine server first and only then
// runs the exit handlers of the Unix libraries it loaded (Mesa's join its GL worker threads, LLVM
// tears down its JIT). The server takes the closed connection as the process's end and kills it
// with SIGKILL if it has not gone half a second later; on a loaded machine a test that had printed
// "[  PASSED  ]" then ended as "Subprocess killed". TerminateProcess on the calling process goes
// straight to _exit with the connection still open, so the exit code is the one given here. Every
// test releases what it made itself; the process skips only the work of tearing down a process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
