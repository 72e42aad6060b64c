#include "formats/writers/writer_fields.h"

#include <cctype>

namespace zelnor::formats {

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string upperBase(char c) {
    return c == '\0'
               ? std::string()
               : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

} // namespace zelnor::formats
