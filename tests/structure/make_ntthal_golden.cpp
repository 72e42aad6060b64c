// Writes the golden file of the ntthal comparison: every comparison's inputs made afresh
// and the installed ntthal's answers for them.
//   build/test-bin/make_ntthal_golden tests/data/ntthal_golden.tsv
// Needs ntthal (Debian package primer3); the tests only read the file.
#include "tests/structure/ntthal_comparisons.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zelnor::test;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ntthal_golden OUTPUT.tsv\n");
        return 64;
    }
    std::string text = std::string(goldenHeader) + "\n";
    std::size_t rows = 0;
    for (const ComparisonKind& comparison : comparisonKinds()) {
        const std::vector<StructureInput> inputs = freshInputs(comparison);
        const auto answers = askNtthal(comparison, inputs);
        if (!answers) {
            std::fprintf(stderr,
                         "make_ntthal_golden: ntthal did not run or its output could not "
                         "be read (%s)\n",
                         comparison.name.c_str());
            return 69;
        }
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            text += goldenLine({comparison.name, inputs[i], (*answers)[i]});
            ++rows;
        }
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "make_ntthal_golden: cannot write %s\n", temporary.c_str());
            return 73;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_ntthal_golden: cannot write %s\n", argv[1]);
        return 73;
    }
    std::printf("wrote %zu rows to %s\n", rows, argv[1]);
    return 0;
}
