/*
 * Shows the progress of a render on standard error and sums it up at the end. The clock starts in
 * the constructor, and frameDone redraws one line in place, only on a terminal, so redirected
 * output gets no carriage returns. finish wipes that line and prints the summary wherever standard
 * error goes.
 */
#include "tools/fractalume/cli/ProgressReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace fractalume::tool {

ProgressReport::ProgressReport(std::optional<int> totalFrames, bool estimated)
    : total_(totalFrames),
      estimated_(estimated),
      terminal_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      lastDrawn_(start_) {}

void ProgressReport::frameDone(int framesDone) {
    if (!terminal_)
        return;
    const auto now = Clock::now();
    // The first frame is drawn at once, later ones at most every 100 ms, so the last frame may go
    // undrawn.
    if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100))
        return;
    lastDrawn_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // An average since the start, not the current speed.
    const double fps = seconds > 0 ? framesDone / seconds : 0.0;
    char line[160];
    if (total_ && *total_ > 0) {
        constexpr int kWidth = 30;
        // Frame 50 of 200 fills 50 * 30 / 200 = 7 of 30 places. The cap keeps the dot count below
        // from going negative when an estimated total proves too low.
        const int filled = std::min(kWidth, framesDone * kWidth / *total_);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        // Past an estimated total, the time left stays at zero.
        const double left = fps > 0 ? std::max(0, *total_ - framesDone) / fps : 0.0;
        std::snprintf(line, sizeof line, "\r[%s] frame %d/%s%d  %.1f fps  %d:%02d left ", bar.c_str(), framesDone,
                      estimated_ ? "~" : "", *total_, fps, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
    } else {
        std::snprintf(line, sizeof line, "\rframe %d  %.1f fps ", framesDone, fps);
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void ProgressReport::finish(int frames, const std::string& what) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    if (terminal_ && drawn_)
        std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "rendered %d frame%s in %.2f s (%.1f fps): %s\n", frames, frames == 1 ? "" : "s", seconds,
                 seconds > 0 ? frames / seconds : 0.0, what.c_str());
}

}  // namespace fractalume::tool
