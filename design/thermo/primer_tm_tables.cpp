#include "design/thermo/primer_tm_tables.h"

#include "design/thermo/primer_tm.h"

namespace zelnor {

void PrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters) {
    const int cip = parameters.cip; // nM
    const int cop = parameters.cop; // nM
    const int cmc = parameters.cmc; // mM

    // Each list on its own calculator, so that neighbours within a list share their sums.
    workspace.innerForwardTm.clear();
    PrimerTmCalculator innerForward(cip, cmc);
    for (const std::string& primer : workspace.innerForwardPrimers) {
        workspace.innerForwardTm.push_back(innerForward(primer));
    }
    workspace.innerReverseTm.clear();
    PrimerTmCalculator innerReverse(cip, cmc);
    for (const std::string& primer : workspace.innerReversePrimers) {
        workspace.innerReverseTm.push_back(innerReverse(primer));
    }
    PrimerTmCalculator outerForward(cop, cmc);
    for (OuterForwardPrimer& entry : workspace.outerForwardPrimers) {
        entry.tm = outerForward(entry.sequence);
    }
    PrimerTmCalculator outerReverse(cop, cmc);
    for (OuterReversePrimer& entry : workspace.outerReversePrimers) {
        entry.tm = outerReverse(entry.sequence);
    }
}

} // namespace zelnor
