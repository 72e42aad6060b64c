#include "cli/runs.h"

#include "cli/batch_pictures.h"
#include "cli/bench_outputs.h"
#include "cli/exit_status.h"
#include "cli/genome_options.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/provenance.h"
#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/masks/masked_letters.h"
#include "design/report/refusal_text.h"
#include "design/zelnor.h"
#include "formats/byte_source.h"
#include "formats/record_reader.h"
#include "formats/vcf/population_variants.h"
#include "formats/vcf_reader.h"
#include "formats/writers/genome_check_output.h"
#include "run/batch_runner.h"
#include "run/checked_designer.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <variant>

namespace zelnor::cli {

namespace {

namespace formats = zelnor::formats;

// The design of a plain text could not be completed: its own line, as the window's run
// would end (a batch's failure ends in the program's general line instead).
struct PlainTextDesignFailure {
    std::string reason;
};
int worstStatus(const formats::BatchCounts& counts) {
    if (counts.refused > 0) {
        return exitWarning;
    }
    return counts.notFound > 0 ? exitNotFound : exitReport;
}

// The run's reaction conditions, for the TSV's comment line: the request's, and whether
// a genome checks the sets.
formats::RunConditions runConditions(const Options& options, const DesignRequest& request) {
    formats::RunConditions conditions = request.conditions();
    conditions.genomeChecked = options.genomeIndex != nullptr;
    conditions.benchFlags = options.benchFlags && options.design.checkStructure;
    conditions.populationMask = options.maskVcf.has_value();
    return conditions;
}

// The warning lines of the report format's --check-structure, and the count of flagged
// sets of --rank structure.
void sayStructureWarnings(const Options& options, const formats::DesignedRecord& record) {
    if (options.structureWarnings) {
        for (const std::string& line : formats::structureWarnings(record)) {
            sayFailure(line);
        }
    }
    if (options.format == formats::OutputFormat::Report &&
        options.design.ranking == zelnor::SetRanking::Structure && record.design.flaggedSets) {
        std::string line = std::to_string(*record.design.flaggedSets) + " of the sets";
        if (!record.name.empty()) {
            line += " of '" + record.name + "'";
        }
        line += " carry a structure flag and are ranked after the others";
        sayFailure(line);
    }
    // With a genome: one line per set that is not specific (the report itself is unchanged).
    if (options.format == formats::OutputFormat::Report) {
        for (const std::string& line : formats::specificityWarnings(record)) {
            sayFailure(line);
        }
    }
}

// Whether a record gets an explanation: with --explain every record the design accepted;
// a not-found record always in the data formats (its JSON explain object, its TSV reason).
bool explains(const Options& options, zelnor::DesignStatus status) {
    if (status == zelnor::DesignStatus::Refused) {
        return false;
    }
    return options.explain || (status == zelnor::DesignStatus::NotFound &&
                               options.format != formats::OutputFormat::Report);
}

// The batch's explanation of a record, where it gets one: the design rerun as the batch
// ran it, with the run's request and the record's own known variants.
decltype(formats::BatchOptions::explain) explainerFor(const Options& options,
                                                      const DesignRequest& request) {
    return [&options,
            &request](const formats::InputRecord& record,
                      const zelnor::Design& design) -> std::optional<zelnor::Explanation> {
        if (!explains(options, design.status)) {
            return std::nullopt;
        }
        return zelnor::explainDesign(record.sequence, request.withRecordPositions(record.options));
    };
}

// --explain: the funnel and the suggestions on standard error, after the record's output.
void writeExplanation(const Options& options, const formats::DesignedRecord& record) {
    if (!options.explain || !record.explanation) {
        return;
    }
    std::string text;
    if (record.kind != formats::InputKind::PlainText) {
        text = ">" + record.name + "\n";
    }
    writeStandardError(text + zelnor::explainText(*record.explanation));
}

// The name of a plain-text record in its pictures: the file's name without extension.
std::string plainTextName(const Options& options) {
    if (!options.path || *options.path == "-" || options.path->empty()) {
        return "SNP";
    }
    const std::string stem = std::filesystem::path(*options.path).stem().string();
    return stem.empty() ? "SNP" : stem;
}

int withPictureStatus(int status, const PictureWriter* pictures, const BenchOutputs& bench) {
    if (status == exitReport &&
        ((pictures != nullptr && pictures->missingSets() > 0) || bench.missingSets() > 0)) {
        return exitNotFound;
    }
    return status;
}

// What the messages call standard output.
const char* outputName(const Options& options) {
    return options.format == formats::OutputFormat::Report ? "the report" : "the output";
}

// Where a run's records go: the writer of the chosen format, the sink (standard output or
// the -o file, its temporary file removed on a signal) and the pictures asked for.
struct RunOutput {
    RunOutput(const Options& options, const DesignRequest& request, formats::InputKind kind)
        : writer(formats::makeWriter(options.format, kind, runConditions(options, request),
                                     runProvenance(options))),
          sink(options.output, outputName(options)) {
        if (options.pictures.any()) {
            pictures = openPictureWriter(options.pictures);
        }
    }
    std::unique_ptr<formats::RecordWriter> writer;
    InterruptSafeOutput sink;
    std::unique_ptr<PictureWriter> pictures;
};

// A refused plain text: the warning and what exactly was refused, the two lines on
// standard error.
void sayPlainTextRefusal(const Design& design) {
    std::string detail = refusalDetailText(design.refusal, design.detail);
    const std::string note = formats::plainTextNote(design);
    if (!note.empty()) {
        detail += "; " + note;
    }
    writeStandardError(std::string(messages::warningText(design.refusal)) + "\n" + detail + "\n");
}

// --relax: a record the design finds no set for is designed again with the smallest single
// change of a window box that the explanation finds (smallest by the change over the width
// of the box's window, see ParameterChange); the design then says so (Design::relaxed).
template <class Make>
formats::RecordDesigner relaxing(formats::RecordDesigner designer, const DesignRequest& request,
                                 Make make) {
    return [designer = std::move(designer), request, make](const formats::InputRecord& record,
                                                           DesignScratch& scratch) {
        Design design = designer(record, scratch);
        if (design.status != DesignStatus::NotFound) {
            return design;
        }
        // Whether a change gives a set does not depend on the order of the sets or on
        // near-duplicates left out (the best set always stays): the trials count without
        // them, and so without a structure check per trial. Only a single change is
        // applied: no pair is searched for.
        const DesignRequest asked = request.withRecordPositions(record.options);
        DesignOptions counting = asked.options();
        counting.ranking = SetRanking::Ta;
        counting.distinct = false;
        ExplainOptions singleChanges;
        singleChanges.pairRunBudget = 0;
        singleChanges.smallestOnly = true;
        const Explanation explanation =
            explainDesign(record.sequence, asked.withOptions(std::move(counting)), singleChanges);
        if (explanation.suggestions.empty()) {
            return design;
        }
        const ParameterChange& change = explanation.suggestions.front().changes.front();
        const ParameterInfo* info = findParameter(change.parameter);
        if (info == nullptr) {
            return design;
        }
        ParameterTexts texts = request.texts();
        texts.*info->text = change.to;
        const DesignRequest relaxedRequest = checkRequest(texts, request.options());
        Design relaxed = make(relaxedRequest)(record, scratch);
        if (relaxed.status != DesignStatus::Designed) {
            return design;
        }
        relaxed.relaxed = Relaxation{change.parameter, change.from, change.to};
        return relaxed;
    };
}

// The designer and the explainer of a run. A plain text's failure to design is told
// apart from the batch's (see PlainTextDesignFailure).
formats::RecordDesigner designerFor(const Options& options, const DesignRequest& request,
                                    formats::InputKind kind) {
    const auto make = [&options](const DesignRequest& asked) {
        return options.genomeIndex
                   ? formats::specificDesigner(asked, {options.genomeIndex, options.genome,
                                                       options.siteRules, options.specificOnly})
                   : formats::pipelineDesigner(asked);
    };
    formats::RecordDesigner designer = make(request);
    if (options.relax) {
        designer = relaxing(std::move(designer), request, make);
    }
    if (kind != formats::InputKind::PlainText) {
        return designer;
    }
    return [designer](const formats::InputRecord& record, DesignScratch& scratch) {
        try {
            return designer(record, scratch);
        } catch (const std::exception& failure) {
            throw PlainTextDesignFailure{failure.what()};
        }
    };
}

decltype(formats::BatchOptions::explain) plainTextExplainer(const Options& options,
                                                            const DesignRequest& request) {
    return [explain = explainerFor(options, request)](const formats::InputRecord& record,
                                                      const Design& design) {
        try {
            return explain(record, design);
        } catch (const std::exception& failure) {
            throw PlainTextDesignFailure{failure.what()};
        }
    };
}

using NextRecord = std::function<std::optional<formats::InputRecord>()>;
using RecordTotal = std::function<std::optional<std::size_t>()>;

// --mask-lowercase: the records of `next` with their lower-case bases as positions no
// primer's 3' end may cover.
NextRecord withSoftMasks(const Options& options, NextRecord next) {
    if (!options.maskLowercase) {
        return next;
    }
    return [next = std::move(next)]() {
        std::optional<formats::InputRecord> record = next();
        if (record && !record->refused && !record->skipped) {
            record->options.endMaskPositions = zelnor::lowerCasePositions(record->sequence, 0);
        }
        return record;
    };
}

// The records of a run (a plain text's one record, FASTA or VCF), read in order by
// `next`, through the ordered parallel pipeline into the output, with progress on a
// terminal for a batch (of `total()` records when it can tell) and the pictures asked for.
int runRecords(const NextRecord& next, formats::InputKind kind, const RecordTotal& total,
               const Options& options, const DesignRequest& request, RunOutput& output) {
    const bool plainText = kind == formats::InputKind::PlainText;
    // Until the run is over the output of --gel/--map is held here (one record at
    // most), so that a refused input writes nothing.
    BatchPictures drawings(options.pictures, output.pictures.get(), plainTextName(options));
    BenchOutputs bench(options.bench, output.pictures.get(), plainTextName(options));
    std::string held;
    const auto emit = [&](std::string_view text) {
        if (drawings.holdsOutput()) {
            held += text;
        } else {
            output.sink.write(text);
        }
    };
    emit(output.writer->header());
    std::optional<ProgressLine> progress;
    if (!plainText && !options.quiet && ::isatty(STDERR_FILENO) == 1) {
        progress.emplace(total());
    }
    formats::BatchOptions batch;
    // One record: no thread pool (and none of its memory) for a plain text.
    batch.threads = plainText ? 1u : options.threads;
    batch.explain =
        plainText ? plainTextExplainer(options, request) : explainerFor(options, request);
    batch.format = [&](const formats::DesignedRecord& record) {
        drawings.render(record);
        return output.writer->record(record);
    };
    batch.write = [&](const formats::DesignedRecord& record, const std::string& text) {
        drawings.admit(record);
        if (plainText && record.design.status == DesignStatus::Refused) {
            sayPlainTextRefusal(record.design);
        }
        emit(text);
        if (record.design.relaxed) {
            const Relaxation& r = *record.design.relaxed;
            sayFailure("relaxed" +
                       (record.name.empty() ? std::string() : " '" + record.name + "'") + ": " +
                       r.parameter + " " + r.from + " -> " + r.to);
        }
        sayStructureWarnings(options, record);
        writeExplanation(options, record);
        drawings.write(record);
        bench.write(record);
    };
    if (progress) {
        batch.progress = [&](const formats::BatchCounts& counts) {
            progress->update(counts.records);
        };
    }
    const formats::BatchCounts counts =
        formats::runBatch(next, designerFor(options, request, kind), kind, batch);
    if (progress) {
        progress->finish(counts.records);
    }
    output.sink.write(held);
    output.sink.commit();
    drawings.finish();
    bench.finish();
    return withPictureStatus(worstStatus(counts), output.pictures.get(), bench);
}

// One plain-text record: exactly the window's behaviour, with the detail of a refusal
// as a second line after the warning.
int runPlainText(formats::RecordReader& reader, const std::string& displayName,
                 const Options& options, const DesignRequest& request, RunOutput& output) {
    std::optional<formats::InputRecord> record;
    try {
        record = reader.next();
    } catch (const std::bad_alloc&) {
        sayFailure("out of memory reading " + displayName);
        return exitSoftware;
    }
    try {
        return runRecords([&] { return std::exchange(record, std::nullopt); },
                          formats::InputKind::PlainText, [] { return std::size_t{1}; }, options,
                          request, output);
    } catch (const PlainTextDesignFailure& failure) {
        // The design has no message for this; say so and end in order.
        sayFailure("the design run could not be completed (" + failure.reason + ")");
        return exitSoftware;
    }
}

// Every biallelic SNV of the VCF through the batch; the other records are written as
// skipped and leave the exit status alone.
int runVcf(const Options& options, const DesignRequest& request) {
    formats::VcfInput input;
    input.vcfPath = options.vcf;
    input.referencePath = options.reference;
    input.regions = options.regions;
    input.avoidVariants = options.avoidVariants;
    // The reference is read as far as the design reads it. Parameters the design refuses
    // refuse every record; no flank is needed for that.
    input.flankBases = request.flankBases();
    formats::VcfReader reader(input);
    // The population's variants, opened before any output is made: a file that cannot
    // serve (no index, another contig naming) writes nothing.
    std::unique_ptr<formats::PopulationVariants> population;
    if (options.maskVcf) {
        population = std::make_unique<formats::PopulationVariants>(
            *options.maskVcf, formats::PopulationMaskRules{options.maskMinAf},
            [&reader](const std::string& chrom) { return reader.hasContig(chrom); });
    }
    NextRecord next = [&] {
        std::optional<formats::InputRecord> record = reader.next();
        if (record && population) {
            formats::maskPopulationVariants(*record, *population);
        }
        return record;
    };
    RunOutput output(options, request, formats::InputKind::Vcf);
    return runRecords(
        withSoftMasks(options, std::move(next)), formats::InputKind::Vcf,
        [&] { return reader.recordCount(); }, options, request, output);
}

} // namespace

int runDesigns(const Options& given) {
    // The genome's index is read (or built) before any input: a bad index writes nothing.
    Options options = given;
    options.genomeIndex = openGenome(options.genome, options.quiet);
    // The parameter texts are checked here, once for the whole run.
    const DesignRequest request = checkRequest(options.texts, options.design);
    if (options.vcfGiven) {
        return runVcf(options, request);
    }
    formats::ByteSource input(options.path.value_or("-"));
    formats::RecordReader reader(input);
    RunOutput output(options, request, formats::InputKind::Fasta);
    if (reader.kind() == formats::InputKind::PlainText) {
        if (options.maskLowercase) {
            // The window reads case freely: a plain text has no soft-masked bases.
            sayFailure("--mask-lowercase reads FASTA records and the reference of --vcf; a "
                       "plain-text sequence is read as the window reads it, case ignored");
            return exitUsage;
        }
        return runPlainText(reader, input.displayName(), options, request, output);
    }
    return runRecords(
        withSoftMasks(options, [&] { return reader.next(); }), formats::InputKind::Fasta,
        [&] {
            return options.path && *options.path != "-" ? formats::countFastaRecords(*options.path)
                                                        : std::nullopt;
        },
        options, request, output);
}

} // namespace zelnor::cli
