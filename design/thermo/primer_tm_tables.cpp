#include "design/thermo/primer_tm_tables.h"

#include "design/thermo/primer_tm.h"

namespace zelnor {

void PrimerTmTables(DesignWorkspace& workspace, const DesignParameters& parameters) {
    const int cip = parameters.cip; // nM
    const int cop = parameters.cop; // nM
    const int cmc = parameters.cmc; // mM

    workspace.innerForwardTm.clear();
    for (const std::string& primer : workspace.innerForwardPrimers) {
        workspace.innerForwardTm.push_back(PrimerTm(primer, cip, cmc));
    }
    workspace.innerReverseTm.clear();
    for (const std::string& primer : workspace.innerReversePrimers) {
        workspace.innerReverseTm.push_back(PrimerTm(primer, cip, cmc));
    }
    for (OuterForwardPrimer& entry : workspace.outerForwardPrimers) {
        entry.tm = PrimerTm(entry.sequence, cop, cmc);
    }
    for (OuterReversePrimer& entry : workspace.outerReversePrimers) {
        entry.tm = PrimerTm(entry.sequence, cop, cmc);
    }
}

} // namespace zelnor
