// libFuzzer target for the whole design: any source text and any fifteen box texts must
// end in one defined outcome, a well-formed report (possibly empty) or one of the five
// warning texts. The input layout and the checks are in pipeline_check.h.

#include "fuzz/pipeline_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string problem = zelnor::fuzzcheck::checkInput(input);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_pipeline: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
