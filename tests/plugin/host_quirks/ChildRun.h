// Runs a host scenario in a child process with a time limit, for the scenarios that end the
// process (exit, a signal) or that a fault would leave hanging forever: a hang then fails the
// test, with what the child had said so far, instead of stopping the suite.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace fractalume::quirks {

// Forks, runs scenario in the child and waits at most `limit` for the child to end (it is killed
// if it has not). Succeeds when the child exits with status 0 without having called childFails:
// by returning from scenario, or by exit(0) from wherever the scenario calls it. The child's
// stderr is the test's; under AddressSanitizer it makes no leak check (see ChildRun.cpp).
::testing::AssertionResult childRunsToItsEnd(std::chrono::milliseconds limit, const std::function<void()>& scenario);

// In the child: ends it at once with status 1, and `why` as the reason the parent reports.
// Safe from an exit handler and from a thread other than the main one.
[[noreturn]] void childFails(const std::string& why);

// In the child: a line that the parent shows if the run fails (what it got as far as).
void childNotes(const std::string& line);

}  // namespace fractalume::quirks
