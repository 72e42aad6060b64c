// Whole-file reading and writing for the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zelnor::testing {

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream replaces earlier content and closes when this statement ends, flushing
    // the text before the return.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace zelnor::testing
