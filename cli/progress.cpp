/*
 * Keeps one line on standard error current with the average rate since construction; update
 * redraws it at most once every 250 ms, and finish ends it.
 */
#include "cli/progress.h"

#include "cli/output.h"

#include <cstdio>
#include <string>

namespace zelnor::cli {

ProgressLine::ProgressLine(std::optional<std::size_t> total)
    : total_(total), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

void ProgressLine::update(std::size_t done) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ < std::chrono::milliseconds(250)) {
        return;
    }
    lastDraw_ = now;
    draw(done);
}

void ProgressLine::finish(std::size_t done) {
    if (!drawn_ && done <= 1) {
        return; // one record: no progress to speak of
    }
    draw(done);
    writeStandardError("\n");
}

void ProgressLine::draw(std::size_t done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    char line[160];
    if (total_ && *total_ > 0) {
        // With 50 of 200 done in 10 s, the rate is 5/s and 150 / 5 gives 30 s. The comparison
        // keeps the unsigned subtraction from wrapping.
        const double left =
            rate > 0 && *total_ > done ? static_cast<double>(*total_ - done) / rate : 0.0;
        // The trailing spaces cover what a slightly longer earlier line left behind.
        std::snprintf(line, sizeof line, "\r%zu of %zu records, %.0f/s, %.0f s left   ", done,
                      *total_, rate, left);
    } else {
        std::snprintf(line, sizeof line, "\r%zu records, %.0f/s   ", done, rate);
    }
    writeStandardError(line);
    drawn_ = true;
}

} // namespace zelnor::cli
