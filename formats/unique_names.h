// Names handed out once each, without regard to case: the first claim of a name gets it as
// it is, later claims NAME-2, NAME-3, ..., so that names stay distinct on file systems and
// in spreadsheets that ignore case.
#pragma once

#include "design/core/bases.h"

#include <set>
#include <string>

namespace zelnor::formats {

class CaseUniqueNames {
public:
    std::string claim(const std::string& base) {
        std::string name = base;
        for (int copy = 2; taken_.count(lowerCase(name)) > 0; ++copy) {
            name = base + "-" + std::to_string(copy);
        }
        taken_.insert(lowerCase(name));
        return name;
    }

private:
    std::set<std::string> taken_; // lower case
};

} // namespace zelnor::formats
