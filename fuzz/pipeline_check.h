// What every design run must give, as a check over one fuzz input. Shared by the libFuzzer
// target fuzz_pipeline and by the test that replays the committed corpus.
//
// Input layout: the bytes up to the first '|' are the source text; the pieces after it,
// separated by '|', are the parameter texts in the order minfragsize, maxfragsize,
// minfracratio, maxfracratio, minantemp, maxantmep, mintm, maxtm, minpl, maxpl, cip, cop,
// cmc, dtm, nop. A box without a piece keeps its default text, so an input that is only a
// sequence runs with the window's defaults; the fifteenth piece takes the rest of the input.
// '|' is not a sequence character, so no useful source text is lost by the split.
//
// The outcome must be one of the five warning texts, or a report that is empty or made of
// well-formed sixteen-line blocks, no more than nop of them. The set search is also
// compared with the exhaustive reference search whenever the two product tables are small
// enough for that to be quick, and the report with the one the exhaustive search gives on
// the full tables (every pair of compatible Tm, where the pipeline keeps only the products
// that can still be part of a set, and stops early when no set can exist).
#pragma once

#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/core/records.h"
#include "design/core/workspace.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/primers/outer_primers.h"
#include "design/report/results_report.h"
#include "design/select/primer_set_search.h"
#include "design/select/product_pairs.h"
#include "design/select/tm_matching.h"
#include "design/thermo/primer_tm_tables.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelnor::fuzzcheck {

inline constexpr char separator = '|';
inline constexpr std::size_t blockLines = 16;
inline constexpr std::size_t maxBlocks = 99; // nop above 99 is refused
// Largest product of the two product table sizes the exhaustive search is run on.
inline constexpr std::size_t referencePairLimit = 200'000;

inline ParameterTexts splitInput(std::string_view input, std::string_view& source) {
    ParameterTexts texts;
    // The boxes in the parameter table's order.
    std::array<std::string*, parameterTable.size()> boxes{};
    for (std::size_t i = 0; i < parameterTable.size(); ++i) {
        boxes[i] = &(texts.*parameterTable[i].text);
    }
    std::size_t cut = input.find(separator);
    source = input.substr(0, cut);
    for (std::size_t box = 0; box < boxes.size() && cut != std::string_view::npos; ++box) {
        input.remove_prefix(cut + 1);
        cut = box + 1 < boxes.size() ? input.find(separator) : std::string_view::npos;
        *boxes[box] = std::string(input.substr(0, cut));
    }
    return texts;
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

inline bool isBase(char c) {
    return c == 'a' || c == 'c' || c == 'g' || c == 't';
}

// "5'-3': " + at least three lower-case bases + two tabs + "Tm=" + a number.
inline bool isPrimerLine(std::string_view line) {
    if (!startsWith(line, "5'-3': ")) {
        return false;
    }
    line.remove_prefix(7);
    std::size_t bases = 0;
    while (bases < line.size() && isBase(line[bases])) {
        ++bases;
    }
    return bases >= 3 && startsWith(line.substr(bases), "\t\tTm=") && line.size() > bases + 5;
}

// head + one base + "'):"
inline bool isAlleleLine(std::string_view line, std::string_view head) {
    return line.size() == head.size() + 4 && startsWith(line, head) && isBase(line[head.size()]) &&
           line.substr(head.size() + 1) == "'):";
}

// Empty when the report is well formed, else what is wrong with it.
inline std::string reportProblem(const std::string& text, std::size_t nop) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            return "report does not end with CR LF";
        }
        const std::string_view line(text.data() + start, end - start);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return "lone CR or LF inside a report line";
        }
        lines.push_back(line);
        start = end + 2;
    }
    if (lines.size() % blockLines != 0) {
        return "report line count is not a multiple of sixteen";
    }
    if (lines.size() / blockLines > std::min(nop, maxBlocks)) {
        return "report holds more sets than nop asks for";
    }
    const std::string asterisks(129, '*');
    for (std::size_t b = 0; b < lines.size(); b += blockLines) {
        const std::string_view* l = &lines[b];
        const bool wellFormed =
            isAlleleLine(l[0], "Forward Inner Primer (Allele '") && isPrimerLine(l[1]) &&
            l[2].empty() && isAlleleLine(l[3], "Reverse Inner Primer (Allele '") &&
            isPrimerLine(l[4]) && l[5].empty() && l[6] == "Forward Outer Primer:" &&
            isPrimerLine(l[7]) && l[8].empty() && l[9] == "Reverse Outer Primer:" &&
            isPrimerLine(l[10]) && l[11].empty() && startsWith(l[12], "Product for allele '") &&
            startsWith(l[13], "Product for allele '") &&
            startsWith(l[14], "Product size of two outer primers: ") && l[15] == asterisks;
        if (!wellFormed) {
            return "malformed report block " + std::to_string(b / blockLines + 1);
        }
    }
    return {};
}

// Set by checkedSearch: empty while the production and the exhaustive search agree.
inline std::string searchProblem;

// The production search, then the exhaustive one on a copy of the same tables.
inline void checkedSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    // The exhaustive search reads entries only; tables held as pairs are far beyond its limit.
    const bool small =
        !workspace.innerReversePairs.held && !workspace.innerForwardPairs.held &&
        workspace.innerReverseProducts.size() * workspace.innerForwardProducts.size() <=
            referencePairLimit;
    DesignWorkspace reference;
    if (small) {
        reference = workspace;
    }
    PrimerSetSearch(workspace, parameters);
    if (!small) {
        return;
    }
    exhaustivePrimerSetSearch(reference, parameters);
    const std::vector<PrimerSet>& got = workspace.resultList;
    const std::vector<PrimerSet>& want = reference.resultList;
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
        same = got[i].reverseProduct == want[i].reverseProduct &&
               got[i].forwardProduct == want[i].forwardProduct &&
               got[i].taDifference == want[i].taDifference;
    }
    if (same) {
        return;
    }
    searchProblem = "set search gives " + std::to_string(got.size()) +
                    " sets, the exhaustive one " + std::to_string(want.size()) + ":\n";
    char row[160];
    for (std::size_t i = 0; i < got.size() || i < want.size(); ++i) {
        const PrimerSet none{};
        const PrimerSet& g = i < got.size() ? got[i] : none;
        const PrimerSet& w = i < want.size() ? want[i] : none;
        std::snprintf(row, sizeof row, "  %3zu: (%d, %d, %.17g)   (%d, %d, %.17g)\n", i,
                      g.reverseProduct, g.forwardProduct, g.taDifference, w.reverseProduct,
                      w.forwardProduct, w.taDifference);
        searchProblem += row;
    }
}

// The report of the exhaustive search over the full product tables, built here stage by
// stage, or nothing when the input is refused or those tables are too large for it.
inline std::optional<std::string> fullTablesReport(std::string_view source,
                                                   const ParameterTexts& texts) {
    auto prepared = prepareDesign(source, texts);
    auto* design = std::get_if<PreparedDesign>(&prepared);
    if (design == nullptr) {
        return std::nullopt;
    }
    DesignWorkspace& workspace = design->workspace;
    buildOuterPrimers(design->flanks, design->scan.snpSite.code, design->parameters, workspace);
    OuterPrimerTmTables(workspace, design->parameters);
    TmMatching(workspace, design->parameters, design->flanks, ProductTables::AllPairs);
    if (workspace.innerReverseProducts.size() * workspace.innerForwardProducts.size() >
        referencePairLimit) {
        return std::nullopt;
    }
    exhaustivePrimerSetSearch(workspace, design->parameters);
    return ResultsReport(workspace, design->parameters);
}

// The report of the production search over the same tables held as pairs, the form a run
// gives tables of millions of products, or nothing when the input is refused.
inline std::optional<std::string> pairTablesReport(std::string_view source,
                                                   const ParameterTexts& texts) {
    auto prepared = prepareDesign(source, texts);
    auto* design = std::get_if<PreparedDesign>(&prepared);
    if (design == nullptr) {
        return std::nullopt;
    }
    TmMatching(design->workspace, design->parameters, design->flanks, ProductTables::SetCandidates,
               design->productMonovalentMilliMolar, ProductStorage::Pairs);
    PrimerSetSearch(design->workspace, design->parameters);
    return ResultsReport(design->workspace, design->parameters);
}

// Runs the design on one input; empty when everything holds, else what went wrong.
inline std::string checkInput(std::string_view input) {
    std::string_view source;
    const ParameterTexts texts = splitInput(input, source);
    searchProblem.clear();
    const ReportOrWarning outcome = designPrimers(source, texts, &checkedSearch);
    if (!searchProblem.empty()) {
        return searchProblem;
    }
    switch (outcome.kind) {
    case ReportOrWarning::Kind::Report: {
        // The checks passed, so nop reads as a 16-bit number.
        const auto nop = toInt16(readNumber(texts.nop).value_or(0.0));
        std::string problem =
            reportProblem(outcome.text, nop && *nop > 0 ? static_cast<std::size_t>(*nop) : 0);
        if (problem.empty()) {
            const auto full = fullTablesReport(source, texts);
            if (full && *full != outcome.text) {
                problem = "the report differs from the exhaustive search over the full tables";
            }
            const auto pairs = pairTablesReport(source, texts);
            if (problem.empty() && pairs && *pairs != outcome.text) {
                problem = "the report differs from the search over the tables held as pairs";
            }
        }
        return problem;
    }
    case ReportOrWarning::Kind::Warning: {
        const std::string_view t = outcome.text;
        if (t == messages::invalidInputSequence || t == messages::moreThanOneSnp ||
            t == messages::addOneSnp || t == messages::invalidRange ||
            t == messages::addMoreNucleotides) {
            return {};
        }
        return "warning text is not one of the five warnings: " + outcome.text;
    }
    }
    return "outcome kind is neither a report nor a warning";
}

} // namespace zelnor::fuzzcheck
