// A checking stage either hands on its record or ends the run with one warning.
#pragma once

#include "design/core/refusal.h"

#include <string>
#include <utility>
#include <variant>

namespace zelnor {

struct Warning {
    Warning() = default;
    Warning(std::string text, RefusalKind kind = RefusalKind::None, RefusalDetail detail = {})
        : text(std::move(text)), kind(kind), detail(std::move(detail)) {}

    std::string text;                     // the fixed text the user sees
    RefusalKind kind = RefusalKind::None; // what kind of fault
    RefusalDetail detail;                 // what exactly was refused
    // Two warnings are the same when they show the same text; the detail only explains it.
    bool operator==(const Warning& other) const { return text == other.text; }
};

template <class T> using StageResult = std::variant<T, Warning>;

} // namespace zelnor
