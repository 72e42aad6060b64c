// Command-line arguments as zelnor-cli hands them to CLI11.
#pragma once

#include <optional>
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

// An option whose value is optional, such as --distinct [N]. Its value attaches only
// with '=' (--distinct=3); a bare --distinct takes none, so that the word after it (a file
// name, say) stays an argument of its own.
struct OptionalValue {
    std::string_view name; // "--distinct"
    bool given = false;
    std::optional<std::string> value; // the text after '=' (maybe empty); nothing when bare
};

// The arguments with every option of `optional` taken out and recorded there (the last
// one given counts). Arguments after "--" are file names and are left alone.
std::vector<std::string> takeOptionalValues(const std::vector<std::string>& arguments,
                                            std::span<OptionalValue> optional);

} // namespace zelnor::cli
