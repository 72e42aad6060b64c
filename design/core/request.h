// What one design run is asked: the parameter texts as typed, what the parameter checks
// made of them (checked once, when the request is made), and the options beyond the
// boxes. Every record of a run is designed from the same request.
#pragma once

#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/stage_result.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zelnor {

// The reaction conditions a run's data outputs print beside its sets (the TSV's comment
// line): the concentrations of the boxes when they pass the checks, and Mg2+ and dNTP.
struct RunConditions {
    std::optional<double> monovalentMilliMolar; // cmc; none when the boxes are refused
    std::optional<double> innerPrimerNanoMolar; // cip
    std::optional<double> outerPrimerNanoMolar; // cop
    double divalentMilliMolar = 0.0;            // Mg2+, mM
    double dntpMilliMolar = 0.0;                // total dNTP, mM
    // The sets are checked against a genome: tsv adds the specificity columns before
    // reason (formats/writers/genome_check_output.h). The front end that holds the genome
    // sets it.
    bool genomeChecked = false;
    // The sets carry bench flags and the TSV shows them: the columns bench_flag_count and
    // bench_flags before reason. The front end that asks for them sets it.
    bool benchFlags = false;
    // Both orientations are designed: the TSV's column orientation before reason.
    bool bothOrientations = false;
    // The records' known population variants are masked (a front end's population VCF):
    // the TSV's column masked_variants before reason and the JSON key masked_variants.
    bool populationMask = false;
    bool operator==(const RunConditions&) const = default;
};

class DesignRequest {
public:
    // The texts with the parameter checks' result for them (checkRequest makes it so).
    DesignRequest(ParameterTexts texts, StageResult<DesignParameters> checked,
                  DesignOptions options)
        : texts_(std::move(texts)), checked_(std::move(checked)), options_(std::move(options)) {}

    const ParameterTexts& texts() const { return texts_; }
    // The accepted parameters, or null when the checks refused the texts.
    const DesignParameters* parameters() const { return std::get_if<DesignParameters>(&checked_); }
    // The checks' one warning, or null when they accepted the texts. A run shows it only
    // after the sequence has passed its own check, as the window does.
    const Warning* refusal() const { return std::get_if<Warning>(&checked_); }
    const DesignOptions& options() const { return options_; }

    // The bases a reader needs on each side of a SNP (maxfragsize); 0 when the texts are
    // refused, where every record is refused without its flanks.
    int flankBases() const { return parameters() != nullptr ? parameters()->maxfragsize : 0; }

    RunConditions conditions() const {
        RunConditions conditions;
        if (const DesignParameters* accepted = parameters()) {
            conditions.monovalentMilliMolar = accepted->cmc;
            conditions.innerPrimerNanoMolar = accepted->cip;
            conditions.outerPrimerNanoMolar = accepted->cop;
        }
        conditions.divalentMilliMolar = options_.divalentMilliMolar;
        conditions.dntpMilliMolar = options_.dntpMilliMolar;
        conditions.bothOrientations = options_.bothOrientations;
        return conditions;
    }

    // The same checked texts with other options.
    DesignRequest withOptions(DesignOptions options) const {
        return DesignRequest(texts_, checked_, std::move(options));
    }
    // The same with a record's own known variants in place of those of the options.
    DesignRequest withAvoidPositions(std::vector<std::size_t> positions) const {
        DesignOptions options = options_;
        options.avoidPositions = std::move(positions);
        return withOptions(std::move(options));
    }
    // The same with a record's own positions (its known variants and masked letters, and
    // its soft-masked bases) in place of those of the options.
    DesignRequest withRecordPositions(const DesignOptions& record) const {
        DesignOptions options = options_;
        options.avoidPositions = record.avoidPositions;
        options.endMaskPositions = record.endMaskPositions;
        return withOptions(std::move(options));
    }
    // Whether a record's own positions change nothing of the request.
    bool samePositions(const DesignOptions& record) const {
        return record.avoidPositions == options_.avoidPositions &&
               record.endMaskPositions == options_.endMaskPositions;
    }

private:
    ParameterTexts texts_;
    StageResult<DesignParameters> checked_;
    DesignOptions options_;
};

} // namespace zelnor
