// The tables one design run works in, kept from record to record so that their capacity
// is reused. Opaque to the front ends: they only make one per thread and hand it to
// runDesign (design/zelnor.h).
#pragma once

#include <memory>

namespace zelnor {

struct DesignWorkspace;
class TemplateModels;

// One per thread: a scratch is never shared by two runs at once. Its content between
// runs means nothing.
class DesignScratch {
public:
    DesignScratch();
    ~DesignScratch();
    DesignScratch(DesignScratch&&) noexcept;
    DesignScratch& operator=(DesignScratch&&) noexcept;

    // The engine's tables (design/core/workspace.h), for the engine's own runs; a
    // moved-from scratch gets new ones.
    DesignWorkspace& workspace();
    // The structure check's template duplex models (design/assay/assay_checks.h), made
    // once for the conditions of the records this thread runs.
    TemplateModels& templateModels();

private:
    std::unique_ptr<DesignWorkspace> workspace_;
    std::unique_ptr<TemplateModels> templateModels_;
};

} // namespace zelnor
