// libFuzzer target for the whole design: any source text and any fifteen box texts must
// end in one defined outcome, a well-formed report (possibly empty) or one of the five
// warning texts.
//
// Input layout: the bytes up to the first '|' are the source text; the pieces after it,
// separated by '|', are the parameter texts in the order minfragsize, maxfragsize,
// minfracratio, maxfracratio, minantemp, maxantmep, mintm, maxtm, minpl, maxpl, cip, cop,
// cmc, dtm, nop. A box without a piece keeps its default text, so a seed that is only a
// sequence runs with the window's defaults; the fifteenth piece takes the rest of the input.
// '|' is not a sequence character, so no useful source text is lost by the split.
//
// The set search is also checked against the exhaustive reference search whenever the
// two product tables are small enough for it to be quick.

#include "design/core/messages.h"
#include "design/core/pipeline.h"
#include "design/core/records.h"
#include "design/core/workspace.h"
#include "design/input/parameter_checks.h"
#include "design/select/primer_set_search.h"
#include "reference/exhaustive_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char separator = '|';
constexpr std::size_t blockLines = 16;
constexpr std::size_t maxBlocks = 99; // nop above 99 is refused
// Largest product of the two product table sizes the exhaustive search is run on.
constexpr std::size_t referencePairLimit = 200'000;

[[noreturn]] void fail(const char* what, const zelnor::DesignOutcome& outcome) {
    std::fprintf(stderr, "fuzz_pipeline: %s\n--- outcome text (%zu bytes) ---\n%.*s\n---\n", what,
                 outcome.text.size(), static_cast<int>(outcome.text.size()), outcome.text.data());
    std::abort();
}

// The production search, then the exhaustive one on a copy of the same tables.
void checkedSearch(zelnor::DesignWorkspace& workspace, const zelnor::DesignParameters& parameters) {
    const bool small =
        workspace.innerReverseProducts.size() * workspace.innerForwardProducts.size() <=
        referencePairLimit;
    zelnor::DesignWorkspace reference;
    if (small) {
        reference = workspace;
    }
    zelnor::PrimerSetSearch(workspace, parameters);
    if (!small) {
        return;
    }
    zelnor::exhaustivePrimerSetSearch(reference, parameters);
    const auto& got = workspace.resultList;
    const auto& want = reference.resultList;
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].reverseProduct == want[i].reverseProduct &&
               got[i].forwardProduct == want[i].forwardProduct &&
               got[i].taDifference == want[i].taDifference;
    }
    if (!same) {
        std::fprintf(stderr, "fuzz_pipeline: set search gives %zu sets, the exhaustive one %zu\n",
                     got.size(), want.size());
        for (std::size_t i = 0; i < got.size() || i < want.size(); ++i) {
            std::fprintf(stderr, "  %3zu: ", i);
            if (i < got.size()) {
                std::fprintf(stderr, "(%d, %d, %.17g)", got[i].reverseProduct,
                             got[i].forwardProduct, got[i].taDifference);
            }
            std::fprintf(stderr, "   ");
            if (i < want.size()) {
                std::fprintf(stderr, "(%d, %d, %.17g)", want[i].reverseProduct,
                             want[i].forwardProduct, want[i].taDifference);
            }
            std::fprintf(stderr, "\n");
        }
        std::abort();
    }
}

zelnor::ParameterTexts splitInput(std::string_view input, std::string_view& source) {
    zelnor::ParameterTexts texts;
    std::array<std::string*, 15> boxes = {
        &texts.minfragsize, &texts.maxfragsize, &texts.minfracratio, &texts.maxfracratio,
        &texts.minantemp,   &texts.maxantmep,   &texts.mintm,        &texts.maxtm,
        &texts.minpl,       &texts.maxpl,       &texts.cip,          &texts.cop,
        &texts.cmc,         &texts.dtm,         &texts.nop};
    std::size_t cut = input.find(separator);
    source = input.substr(0, cut);
    for (std::size_t box = 0; box < boxes.size() && cut != std::string_view::npos; ++box) {
        input.remove_prefix(cut + 1);
        cut = box + 1 < boxes.size() ? input.find(separator) : std::string_view::npos;
        *boxes[box] = std::string(input.substr(0, cut));
    }
    return texts;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A primer line: "5'-3': " + lower-case bases + two tabs + "Tm=" + a number.
bool isPrimerLine(std::string_view line) {
    if (!startsWith(line, "5'-3': ")) {
        return false;
    }
    line.remove_prefix(7);
    std::size_t bases = 0;
    while (bases < line.size() && std::string_view("acgt").find(line[bases]) != line.npos) {
        ++bases;
    }
    return bases >= 3 && startsWith(line.substr(bases), "\t\tTm=") && line.size() > bases + 5;
}

bool isAlleleLine(std::string_view line, std::string_view head) {
    // head + one base + "'):"
    return line.size() == head.size() + 4 && startsWith(line, head) &&
           std::string_view("acgt").find(line[head.size()]) != line.npos &&
           line.substr(head.size() + 1) == "'):";
}

void checkReport(const zelnor::DesignOutcome& outcome, std::size_t nop) {
    const std::string& text = outcome.text;
    if (text.empty()) {
        return;
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            fail("report does not end with CR LF", outcome);
        }
        std::string_view line(text.data() + start, end - start);
        if (line.find_first_of("\r\n") != line.npos) {
            fail("lone CR or LF inside a report line", outcome);
        }
        lines.push_back(line);
        start = end + 2;
    }
    if (lines.size() % blockLines != 0) {
        fail("report line count is not a multiple of sixteen", outcome);
    }
    if (lines.size() / blockLines > std::min(nop, maxBlocks)) {
        fail("report holds more sets than nop asks for", outcome);
    }
    const std::string asterisks(129, '*');
    for (std::size_t b = 0; b < lines.size(); b += blockLines) {
        const auto* l = &lines[b];
        const bool wellFormed =
            isAlleleLine(l[0], "Forward Inner Primer (Allele '") && isPrimerLine(l[1]) &&
            l[2].empty() && isAlleleLine(l[3], "Reverse Inner Primer (Allele '") &&
            isPrimerLine(l[4]) && l[5].empty() && l[6] == "Forward Outer Primer:" &&
            isPrimerLine(l[7]) && l[8].empty() && l[9] == "Reverse Outer Primer:" &&
            isPrimerLine(l[10]) && l[11].empty() && startsWith(l[12], "Product for allele '") &&
            startsWith(l[13], "Product for allele '") &&
            startsWith(l[14], "Product size of two outer primers: ") && l[15] == asterisks;
        if (!wellFormed) {
            fail("malformed report block", outcome);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view source;
    const zelnor::ParameterTexts texts = splitInput(input, source);

    const zelnor::DesignOutcome outcome = zelnor::designPrimers(source, texts, &checkedSearch);
    switch (outcome.kind) {
    case zelnor::DesignOutcome::Kind::Report: {
        // The checks passed, so nop reads as a 16-bit number.
        const auto nop = zelnor::toInt16(zelnor::readNumber(texts.nop).value_or(0.0));
        checkReport(outcome, nop && *nop > 0 ? static_cast<std::size_t>(*nop) : 0);
    } break;
    case zelnor::DesignOutcome::Kind::Warning: {
        namespace m = zelnor::messages;
        const std::string_view t = outcome.text;
        if (t != m::invalidInputSequence && t != m::moreThanOneSnp && t != m::addOneSnp &&
            t != m::invalidRange && t != m::addMoreNucleotides) {
            fail("warning text is not one of the five warnings", outcome);
        }
        break;
    }
    default:
        fail("outcome kind is neither a report nor a warning", outcome);
    }
    return 0;
}
