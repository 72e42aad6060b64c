#include "cli/arguments.h"

#include <algorithm>

namespace zelnor::cli {

std::vector<std::string> splitEmptyValues(int argc, const char* const* argv,
                                          std::span<const std::string_view> optionNames) {
    std::vector<std::string> arguments;
    bool onlyFileNames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!onlyFileNames && argument.size() > 3 && argument.starts_with("--") &&
            argument.ends_with('=') &&
            std::find(optionNames.begin(), optionNames.end(),
                      argument.substr(0, argument.size() - 1)) != optionNames.end()) {
            arguments.emplace_back(argument.substr(0, argument.size() - 1));
            arguments.emplace_back();
            continue;
        }
        if (argument == "--") {
            onlyFileNames = true;
        }
        arguments.emplace_back(argument);
    }
    return arguments;
}

} // namespace zelnor::cli
