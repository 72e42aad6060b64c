// Writes the exact answers of the structure functions for the cases of structure_bits.h:
//   build/test-bin/make_structure_bits tests/data/structure_bits.tsv
// The file is the reference a change of the alignments' speed is held to: write it with
// the code before such a change, never to make a failing comparison pass.
#include "tests/structure/structure_bits.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zelnor;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_structure_bits OUTPUT.tsv\n");
        return 64;
    }
    std::vector<StructureModel> models;
    for (const StructureConditions& conditions : test::bitsBuffers()) {
        models.emplace_back(conditions);
    }
    std::string text = std::string(test::bitsHeader) + "\n";
    std::size_t rows = 0;
    for (test::BitsRow row : test::freshBitsInputs()) {
        row.answer = test::bitsAnswer(models[static_cast<std::size_t>(row.buffer)], row);
        text += test::bitsLine(row);
        ++rows;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "make_structure_bits: cannot write %s\n", temporary.c_str());
            return 73;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_structure_bits: cannot write %s\n", argv[1]);
        return 73;
    }
    std::printf("wrote %zu rows to %s\n", rows, argv[1]);
    return 0;
}
