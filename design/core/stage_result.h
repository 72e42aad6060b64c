// A checking stage either hands on its record or ends the run with one warning text.
#pragma once

#include <string>
#include <variant>

namespace zelnor {

struct Warning {
    std::string text;
    bool operator==(const Warning&) const = default;
};

template <class T> using StageResult = std::variant<T, Warning>;

} // namespace zelnor
