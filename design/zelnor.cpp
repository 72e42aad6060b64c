/*
 * Forwards each design to the longer runDesign overload, passing PrimerSetSearch and the workspace
 * and template models held by the caller's scratch.
 */
#include "design/zelnor.h"

#include "design/pipeline/pipeline.h"

namespace zelnor {

Design runDesign(std::string_view source, const DesignRequest& request, DesignScratch& scratch) {
    return runDesign(source, request, scratch.workspace(), &PrimerSetSearch,
                     scratch.templateModels());
}

} // namespace zelnor
