// The report of `fractalume check`: one line per check, PASS or FAIL with what was seen, printed
// as it is made so that a plugin that brings the process down still leaves the lines before. Its
// tally (the counts, the request under way, each profile's summary) lives in a CheckTally, which
// the child process holding the conversation with the plugin shares with the process that reports
// how the conversation ended.
#pragma once

#include <cstdio>
#include <string>

namespace fractalume::tool {

struct CheckTally {
    int checks = 0;
    int failures = 0;
    char request[160] = {};     // the request being sent, for the report of a crash in it
    unsigned requestsSent = 0;  // counts up at each request: the parent sees the child move on
    static constexpr int kMaxSummaries = 4;
    char summaries[kMaxSummaries][128] = {};
    int summaryCount = 0;
    bool finished = false;  // the conversation ran to its end
    char error[1024] = {};  // why it could not be held (a CommandError's message)
    int errorStatus = 0;    // and that error's exit status, 0 for none
};

class CheckReport {
public:
    explicit CheckReport(CheckTally& tally) : tally_(tally) {}

    void record(bool held, const std::string& check, const std::string& detail = "") {
        ++tally_.checks;
        if (!held)
            ++tally_.failures;
        std::printf("%s  %s%s%s\n", held ? "PASS" : "FAIL", check.c_str(), detail.empty() ? "" : ": ", detail.c_str());
        std::fflush(stdout);
    }
    // Names what is sent to the plugin next ("FF_PROCESSOPENGL (frames at 96x54)").
    void calling(const std::string& request) {
        std::snprintf(tally_.request, sizeof tally_.request, "%s", request.c_str());
        __atomic_add_fetch(&tally_.requestsSent, 1u, __ATOMIC_RELEASE);
    }
    std::string requestUnderWay() const { return tally_.request; }
    // Read by the process that watches the one sending the requests.
    unsigned requestsSent() const { return __atomic_load_n(&tally_.requestsSent, __ATOMIC_ACQUIRE); }
    void addSummary(const std::string& summary) {
        if (tally_.summaryCount < CheckTally::kMaxSummaries)
            std::snprintf(tally_.summaries[tally_.summaryCount++], sizeof tally_.summaries[0], "%s", summary.c_str());
    }
    int checks() const { return tally_.checks; }
    int failures() const { return tally_.failures; }
    bool allHeld() const { return tally_.failures == 0; }

private:
    CheckTally& tally_;
};

}  // namespace fractalume::tool
