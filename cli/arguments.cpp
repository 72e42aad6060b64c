/*
 * Rewrites the words of the command line before the option parser sees them. Both functions walk
 * the words once, left to right, and return a new list in the same order. Each stops interpreting
 * at the first "--", which it passes on with all that follows, so a file whose name looks like an
 * option survives.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace zelnor::cli {

std::vector<std::string> splitEmptyValues(int argc, const char* const* argv,
                                          std::span<const std::string_view> optionNames) {
    std::vector<std::string> arguments;
    bool onlyFileNames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The length test leaves out "--=", which has no name; the shortest word that can match is
        // of the form "--x=".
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

std::vector<std::string> takeOptionalValues(const std::vector<std::string>& arguments,
                                            std::span<OptionalValue> optional) {
    std::vector<std::string> kept;
    bool onlyFileNames = false;
    for (const std::string& argument : arguments) {
        OptionalValue* taken = nullptr;
        if (!onlyFileNames) {
            for (OptionalValue& option : optional) {
                const std::string_view text = argument;
                // Requiring '=' right after the name keeps longer names apart: "--distinct=3"
                // matches "--distinct", "--distinctly" does not.
                if (text == option.name ||
                    (text.starts_with(option.name) && text.size() > option.name.size() &&
                     text[option.name.size()] == '=')) {
                    taken = &option;
                    break;
                }
            }
        }
        if (taken != nullptr) {
            taken->given = true;
            // Clears the value of an earlier occurrence: "--distinct=3 --distinct" ends as given
            // without a value.
            taken->value.reset();
            // A longer word has its '=' just past the name: for "--distinct=3" the name is 10 long
            // and substr(11) gives "3"; for "--distinct=" it gives the empty text.
            if (argument.size() > taken->name.size()) {
                taken->value = argument.substr(taken->name.size() + 1);
            }
            continue;
        }
        onlyFileNames = onlyFileNames || argument == "--";
        kept.push_back(argument);
    }
    return kept;
}

} // namespace zelnor::cli
