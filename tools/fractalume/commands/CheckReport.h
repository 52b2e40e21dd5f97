// The report of `fractalume check`: one line per check, PASS or FAIL with what was seen, printed
// as it is made so that a plugin that brings the process down still leaves the lines before.
#pragma once

#include <cstdio>
#include <string>

namespace fractalume::tool {

class CheckReport {
public:
    void record(bool held, const std::string& check, const std::string& detail = "") {
        ++checks_;
        if (!held)
            ++failures_;
        std::printf("%s  %s%s%s\n", held ? "PASS" : "FAIL", check.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        std::fflush(stdout);
    }
    int checks() const { return checks_; }
    int failures() const { return failures_; }
    bool allHeld() const { return failures_ == 0; }

private:
    int checks_ = 0;
    int failures_ = 0;
};

}  // namespace fractalume::tool
