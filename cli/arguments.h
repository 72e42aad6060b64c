// Command-line arguments as zelnor-cli hands them to CLI11.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::cli {

// The arguments after the program name, with every "--name=" (nothing after the '=')
// of one of the given options split into "--name" and an empty argument. CLI11 2.1
// reads "--name=" as "--name" and takes the NEXT argument as its value; split, it is
// the empty text, exactly as "--name ''". Arguments after "--" are file names and are
// left alone.
std::vector<std::string> splitEmptyValues(int argc, const char* const* argv,
                                          std::span<const std::string_view> optionNames);

} // namespace zelnor::cli
