// The progress line of a batch on a terminal: records done, of how many when known, the
// rate and the time left, redrawn in place at most a few times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace zelnor::cli {

class ProgressLine {
public:
    explicit ProgressLine(std::optional<std::size_t> total);
    void update(std::size_t done);
    // The last figures and a line end, once the batch is over.
    void finish(std::size_t done);

private:
    void draw(std::size_t done);
    std::optional<std::size_t> total_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drawn_ = false;
};

} // namespace zelnor::cli
