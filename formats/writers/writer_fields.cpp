/*
 * Upper-cases bases through zelnor::upperBase, qualified because the upperBase of this namespace
 * returns a string, not a char.
 */
#include "formats/writers/writer_fields.h"

#include "design/core/bases.h"

namespace zelnor::formats {

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = zelnor::upperBase(c);
    }
    return text;
}

std::string upperBase(char c) {
    return c == '\0' ? std::string() : std::string(1, zelnor::upperBase(c));
}

} // namespace zelnor::formats
