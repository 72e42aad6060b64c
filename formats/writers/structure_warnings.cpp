/*
 * Boils the structure checks of each designed set down to at most one warning line. The four lists
 * of a set (hairpins, self-dimers, cross-dimers, end dimers) pass in turn through one running
 * candidate, which keeps the flagged structure of lowest dG. The line is then built from that
 * candidate, the set's rank, the record's name and the set's flag count.
 */
#include "formats/writers/structure_warnings.h"

#include "formats/writers/writer_fields.h"

#include <cstdio>
#include <optional>

namespace zelnor::formats {

namespace {

// The flagged structure of lowest dG of a set and how it reads: "inner_forward hairpin".
struct FlaggedStructure {
    std::string what;
    double dg = 0.0;
};

void considerFlag(std::optional<FlaggedStructure>& worst, const StructureFigure& figure,
                  std::string what) {
    // The comparison is strict, so on equal dG the structure seen first stays. Flagged figures of
    // -3.1, -12.8 and -12.8 leave the second one.
    if (figure.flagged && (!worst || figure.dg < worst->dg)) {
        worst = FlaggedStructure{std::move(what), figure.dg};
    }
}

std::string roundedDg(double dg) {
    char buffer[32];
    // One decimal is kept, so -12.84 reads "-12.8"; snprintf cuts the text at 31 characters rather
    // than overrun the buffer.
    std::snprintf(buffer, sizeof buffer, "%.1f", dg);
    return buffer;
}

} // namespace

std::vector<std::string> structureWarnings(const DesignedRecord& record) {
    std::vector<std::string> lines;
    for (const DesignedSet& set : record.design.sets) {
        if (!set.structure || set.structure->flagCount == 0) {
            continue;
        }
        const SetStructure& s = *set.structure;
        std::optional<FlaggedStructure> worst;
        for (const PrimerStructure& entry : s.hairpins) {
            considerFlag(worst, entry.figure, std::string(roleKey(entry.primer)) + " hairpin");
        }
        for (const PairStructure& entry : s.selfDimers) {
            considerFlag(worst, entry.figure, std::string(roleKey(entry.first)) + " self-dimer");
        }
        for (const PairStructure& entry : s.crossDimers) {
            considerFlag(worst, entry.figure,
                         std::string(roleKey(entry.first)) + "/" + roleKey(entry.second) +
                             " dimer");
        }
        for (const PairStructure& entry : s.endDimers) {
            // A primer paired with itself is named once, not as "x/x".
            const std::string pair =
                entry.first == entry.second
                    ? std::string(roleKey(entry.first))
                    : std::string(roleKey(entry.first)) + "/" + roleKey(entry.second);
            considerFlag(worst, entry.figure, pair + " 3'-end dimer");
        }
        if (!worst) {
            continue;
        }
        std::string line = "set " + std::to_string(set.rank);
        if (!record.name.empty()) {
            line += " of '" + record.name + "'";
        }
        line += ": " + worst->what + " dG " + roundedDg(worst->dg) + " kcal/mol";
        // The number is the set's total and includes the structure just named.
        if (s.flagCount > 1) {
            line += " (" + std::to_string(s.flagCount) + " flags)";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace zelnor::formats
