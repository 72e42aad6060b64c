/*
 * Computes the melting temperature of the candidate primers in the workspace, with Mg2+ and dNTPs
 * counted as extra monovalent salt. Inner primers are whole strings whose values go into lists
 * parallel to them, while outer primers are places in a flank and carry the value in their own
 * entry. The candidates must be listed before the call, because values are computed just for the
 * entries present.
 */
#include "design/thermo/primer_tm_tables.h"

#include "design/thermo/primer_tm.h"

namespace zelnor {

void PrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters,
                    double divalentMilliMolar, double dntpMilliMolar) {
    InnerPrimerTmTables(workspace, parameters, divalentMilliMolar, dntpMilliMolar);
    OuterPrimerTmTables(workspace, parameters, divalentMilliMolar, dntpMilliMolar);
}

void InnerPrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters,
                         double divalentMilliMolar, double dntpMilliMolar) {
    // Formed before either list is cleared, so a negative concentration throws with the old values
    // still in place. With cmc 50, 1.25 mM Mg2+ and 1 mM dNTP the salt counts as 50 + 120 *
    // sqrt(0.25) = 110 mM.
    const TmConditions conditions =
        tmConditions(parameters.cip, parameters.cmc, divalentMilliMolar, dntpMilliMolar);

    // Each list on its own calculator, so that neighbours within a list share their sums.
    workspace.innerForwardTm.clear();
    PrimerTmCalculator innerForward(conditions);
    for (const std::string& primer : workspace.innerForwardPrimers) {
        // Appending in list order keeps innerForwardTm[i] the Tm of innerForwardPrimers[i].
        workspace.innerForwardTm.push_back(innerForward(primer));
    }
    workspace.innerReverseTm.clear();
    PrimerTmCalculator innerReverse(conditions);
    for (const std::string& primer : workspace.innerReversePrimers) {
        workspace.innerReverseTm.push_back(innerReverse(primer));
    }
}

void OuterPrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters,
                         double divalentMilliMolar, double dntpMilliMolar) {
    // Cleared before anything can throw or any tm changes.
    workspace.outerInputsKnown = false;
    const int cop = parameters.cop; // nM
    const int cmc = parameters.cmc; // mM
    const TmConditions conditions = tmConditions(cop, cmc, divalentMilliMolar, dntpMilliMolar);
    // The outer candidates from their places in the flanks; a candidate whose stretch does
    // not lie within its bases (only hand-made tables have one) from its clipped text.
    const auto within = [](long long start, int length, const std::string& bases,
                           const std::string& mismatch) {
        // The sizes must match because the calculator reads both strings at the same indices.
        return start >= 0 && length >= 0 && mismatch.size() == bases.size() &&
               start + length <= static_cast<long long>(bases.size());
    };
    // The calculator keeps views of the two strings, so the loop may write tm but must leave the
    // strings alone.
    StretchTmCalculator outerForward(conditions, workspace.outerForwardBases,
                                     workspace.outerForwardMismatch);
    for (OuterForwardPrimer& entry : workspace.outerForwardPrimers) {
        // Signed arithmetic lets a clipped candidate show as a negative start: endPosition 25 with
        // length 20 gives 4, endPosition 10 with length 12 gives -3 and takes the text path.
        const long long start = static_cast<long long>(entry.endPosition) - entry.length - 1;
        entry.tm =
            within(start, entry.length, workspace.outerForwardBases, workspace.outerForwardMismatch)
                ? outerForward(static_cast<std::size_t>(start),
                               static_cast<std::size_t>(entry.length))
                : PrimerTmWithDivalent(workspace.outerForwardSequence(entry), cop, cmc,
                                       divalentMilliMolar, dntpMilliMolar);
    }
    StretchTmCalculator outerReverse(conditions, workspace.outerReverseBases,
                                     workspace.outerReverseMismatch);
    for (OuterReversePrimer& entry : workspace.outerReversePrimers) {
        // Counted back from the end of the bases: 100 bases, snpGap 30 and length 20 give start
        // 50, leaving 30 bases after the stretch. The cast keeps the subtraction signed.
        const long long start = static_cast<long long>(workspace.outerReverseBases.size()) -
                                entry.snpGap - entry.length;
        entry.tm =
            within(start, entry.length, workspace.outerReverseBases, workspace.outerReverseMismatch)
                ? outerReverse(static_cast<std::size_t>(start),
                               static_cast<std::size_t>(entry.length))
                : PrimerTmWithDivalent(workspace.outerReverseSequence(entry), cop, cmc,
                                       divalentMilliMolar, dntpMilliMolar);
    }
}

} // namespace zelnor
