// What the three writers share: the primers' keys in the data outputs and the forms of a
// base and a sequence in them. Internal to the writers.
#pragma once

#include "formats/input_record.h"

#include <array>
#include <string>

namespace zelnor::formats {

std::string upperCase(std::string text);

// One base in upper case; the empty text for '\0' (no base).
std::string upperBase(char c);

struct RoleName {
    PrimerRole role;
    const char* key;
};

// The primers' keys in the data outputs, in the order of the assay along the top strand.
constexpr std::array<RoleName, 4> roleNames{{{PrimerRole::OuterForward, "outer_forward"},
                                             {PrimerRole::InnerForward, "inner_forward"},
                                             {PrimerRole::InnerReverse, "inner_reverse"},
                                             {PrimerRole::OuterReverse, "outer_reverse"}}};

// roleNames is in PrimerRole order.
inline const char* roleKey(PrimerRole role) {
    return roleNames[static_cast<std::size_t>(role)].key;
}

} // namespace zelnor::formats
