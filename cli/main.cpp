// zelnor-cli: the design pipeline behind a command line, for one sequence or a batch.
//
// Plain text is read byte for byte from FILE (or standard input) exactly as if it were
// pasted into the window's sequence box; a FASTA file (first non-blank character '>',
// plain or gzip-compressed) gives one design per record. Each parameter option takes
// its box text verbatim. Data goes to standard output or -o FILE, diagnostics to
// standard error.

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "cli/pictures.h"
#include "cli/progress.h"
#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/core/records.h"
#include "design/input/parameter_checks.h"
#include "design/explain/explanation.h"
#include "design/pipeline/pipeline.h"
#include "design/report/refusal_text.h"
#include "formats/batch_runner.h"
#include "formats/byte_source.h"
#include "formats/design_writers.h"
#include "formats/input_error.h"
#include "formats/output_sink.h"
#include "formats/record_reader.h"
#include "formats/vcf_reader.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <htslib/hts_log.h>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <unistd.h>
#include <vector>

namespace {

using namespace zelnor::cli;
namespace formats = zelnor::formats;

const char* const exitStatusHelp = R"(Input:
  Plain text (the default when the input does not start with '>'): one sequence, read
  exactly as the window reads its box. FASTA or multi-FASTA (first non-blank character
  '>'), plain or gzip-compressed: one design per record, named by the header's first
  word; the SNP as one IUPAC code or in brackets, [A/G].
  VCF + reference (--vcf CALLS --reference REF): one design per biallelic SNV, the
  flanks read from REF (maxfragsize bases a side, fewer at a contig end or an N),
  positions in contig coordinates; every other record is written with status
  "skipped" and its reason (indel, multi-allelic, symbolic or missing ALT, REF
  differs from the reference, contig not in the reference, position beyond the
  contig end). Skipped records leave the exit status as the others make it.

Exit status:
  0   every record was designed (the report or the data is on standard output);
      skipped VCF records do not count
  1   some record had no primer set (plain text: "Not found! Please change the input
      ranges." on stdout)
  2   some record was refused (plain text: the warning and what exactly was refused are
      the two lines on standard error, standard output is empty)
  64  the command line is not valid (a --region that cannot be read too)
  65  the input is malformed (corrupt or truncated gzip data; a malformed VCF record,
      with its line number; a VCF out of order; a reference that cannot be indexed)
  66  the input cannot be read (missing, a directory, not readable, a read error,
      standard input closed; a missing index that cannot be built, with the command
      that makes it); the cause is on standard error
  70  the run could not be completed (for example, memory exhausted while reading or
      designing); one line on standard error
  74  the output could not be written (full, closed, or a pipe whose reader has gone:
      SIGPIPE is ignored); one line on standard error
  130 interrupted (Ctrl-C); an -o file is not written

Pictures (drawn offscreen, no display needed; the format follows the extension):
  --gel FILE and --map FILE draw set N (--set, default 1) of a one-record input; a
  missing set N is status 1, a picture that cannot be written status 74. --pictures DIR
  draws DIR/<name>.gel.<format> and DIR/<name>.map.<format> for every designed record
  (<name>: the record's name made safe for file names, "-2", "-3", ... on a clash; a
  plain-text input is named by its file, or "SNP" on standard input).

Each parameter option takes the text of its box in the window, verbatim; an option
that is not given takes the window's default text. --name= with nothing after the
'=' is the empty text, as --name "" is.)";

// The temporary file of -o, removed by the interrupt handler. A fixed buffer: the
// handler may only call async-signal-safe functions.
char interruptedOutput[4096] = {};

extern "C" void onInterrupt(int) {
    if (interruptedOutput[0] != '\0') {
        ::unlink(interruptedOutput);
    }
    static const char line[] = "zelnor-cli: interrupted\n";
    static_cast<void>(::write(STDERR_FILENO, line, sizeof line - 1));
    ::_exit(130);
}

void removeOnInterrupt(const std::string& path) {
    if (path.size() < sizeof interruptedOutput) {
        std::memcpy(interruptedOutput, path.c_str(), path.size() + 1);
    }
}

// Writes what CLI11 prints for --help or --version with the checked writer (CLI11's
// own printing goes to std::cout unchecked).
int printForCli(const CLI::App& app, const CLI::Error& request, std::string_view what) {
    std::ostringstream text;
    const int status = app.exit(request, text);
    return writeStandardOutput(text.str(), what) ? status : exitOutputError;
}

int worstStatus(const formats::BatchCounts& counts) {
    if (counts.refused > 0) {
        return exitWarning;
    }
    return counts.notFound > 0 ? exitNotFound : exitReport;
}

struct Options {
    std::optional<std::string> path;
    std::string output;
    formats::OutputFormat format = formats::OutputFormat::Report;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = false;
    bool explain = false;
    zelnor::ParameterTexts texts;
    PictureRequest pictures;

    // VCF + reference input.
    std::string vcf;
    std::string reference;
    std::vector<std::string> regions;
    bool avoidVariants = false;

    // Assay checks, conditions and ranking (see applyAssayOptions).
    zelnor::DesignOptions design;
    bool checkStructure = false;   // --check-structure given
    bool noCheckStructure = false; // --no-check-structure given
    std::string distinct;          // --distinct [N]: the text of N, empty for the default
    bool distinctGiven = false;
    bool structureWarnings = false; // report format: one line per flagged set on stderr
};

// ---- assay checks, conditions and ranking --------------------------------------------

// The structure check is on for the data formats (every set carries it) unless
// --no-check-structure; for the report only with --check-structure, and then its flags
// are warning lines on standard error. Returns a usage message, or empty.
std::string applyAssayOptions(Options& options) {
    const bool data = options.format != formats::OutputFormat::Report;
    options.design.checkStructure =
        !options.noCheckStructure && (data || options.checkStructure);
    options.structureWarnings = !data && options.checkStructure;
    // CLI11's ranges let NaN through (every comparison with it is false).
    const zelnor::DesignOptions& d = options.design;
    const std::pair<const char*, double> numbers[] = {
        {"--mg", d.divalentMilliMolar},
        {"--dntp", d.dntpMilliMolar},
        {"--dimer-dg", d.structureLimits.dimerDg},
        {"--end-dimer-dg", d.structureLimits.endDimerDg},
        {"--hairpin-dg", d.structureLimits.hairpinDg},
        {"--target-ta", d.targetTa.value_or(0.0)}};
    for (const auto& [name, value] : numbers) {
        if (!std::isfinite(value)) {
            return std::string(name) + ": a finite number, not " + std::to_string(value);
        }
    }
    if (options.distinctGiven) {
        options.design.distinct = true;
        if (!options.distinct.empty()) {
            int bases = -1;
            const char* first = options.distinct.data();
            const char* last = first + options.distinct.size();
            const auto read = std::from_chars(first, last, bases);
            if (read.ec != std::errc() || read.ptr != last || bases < 0 || bases > 1000) {
                return "--distinct: a number of bases from 0 to 1000, not '" + options.distinct +
                       "'";
            }
            options.design.distinctBases = bases;
        }
    }
    return {};
}

// The run's reaction conditions, for the TSV's comment line: the concentrations of the
// boxes when they pass the checks, and Mg2+ and dNTP.
formats::RunConditions runConditions(const Options& options) {
    formats::RunConditions conditions;
    const auto checked = zelnor::ParameterChecks(options.texts);
    if (const auto* parameters = std::get_if<zelnor::DesignParameters>(&checked)) {
        conditions.monovalentMilliMolar = parameters->cmc;
        conditions.innerPrimerNanoMolar = parameters->cip;
        conditions.outerPrimerNanoMolar = parameters->cop;
    }
    conditions.divalentMilliMolar = options.design.divalentMilliMolar;
    conditions.dntpMilliMolar = options.design.dntpMilliMolar;
    return conditions;
}

// Two of -o, --gel and --map naming one file would leave only the last written. Returns
// a usage message, or empty.
std::string sameOutputFiles(const Options& options) {
    std::vector<std::pair<const char*, std::string>> files;
    if (!options.output.empty() && options.output != "-") {
        files.emplace_back("-o", options.output);
    }
    if (!options.pictures.gel.empty()) {
        files.emplace_back("--gel", options.pictures.gel);
    }
    if (!options.pictures.map.empty()) {
        files.emplace_back("--map", options.pictures.map);
    }
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code error;
        const std::filesystem::path x = std::filesystem::absolute(a, error).lexically_normal();
        const std::filesystem::path y = std::filesystem::absolute(b, error).lexically_normal();
        return x == y || std::filesystem::equivalent(a, b, error);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (same(files[i].second, files[j].second)) {
                return std::string(files[i].first) + " and " + files[j].first +
                       " name the same file: " + files[j].second;
            }
        }
    }
    return {};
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
}

// -------------------------------------------------------------------------------------

// Whether a record gets an explanation: with --explain every record the design accepted;
// a not-found record always in the data formats (its JSON explain object, its TSV reason).
bool explains(const Options& options, zelnor::DesignStatus status) {
    if (status == zelnor::DesignStatus::Refused) {
        return false;
    }
    return options.explain ||
           (status == zelnor::DesignStatus::NotFound && options.format != formats::OutputFormat::Report);
}

// The batch's explanation of a record, where it gets one: the design rerun as the batch
// ran it, with the command line's options and the record's own known variants.
decltype(formats::BatchOptions::explain) explainerFor(const Options& options) {
    return [&options](const formats::InputRecord& record, const zelnor::Design& design)
               -> std::optional<zelnor::Explanation> {
        if (!explains(options, design.status)) {
            return std::nullopt;
        }
        zelnor::DesignOptions merged = options.design;
        merged.avoidPositions = record.options.avoidPositions;
        return zelnor::explainDesign(record.sequence, options.texts, merged);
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

int withPictureStatus(int status, const PictureWriter* pictures) {
    if (status == exitReport && pictures != nullptr && pictures->missingSets() > 0) {
        return exitNotFound;
    }
    return status;
}

// One plain-text record: exactly the window's behaviour, with the detail of a refusal
// as a second line after the warning.
int runPlainText(formats::RecordReader& reader, const std::string& displayName,
                 const Options& options, const formats::RecordWriter& writer,
                 formats::OutputSink& sink, PictureWriter* pictures) {
    std::optional<formats::InputRecord> record;
    try {
        record = reader.next();
    } catch (const std::bad_alloc&) {
        sayFailure("out of memory reading " + displayName);
        return exitSoftware;
    }
    formats::DesignedRecord designed;
    designed.kind = formats::InputKind::PlainText;
    try {
        zelnor::DesignWorkspace workspace;
        designed.design =
            zelnor::runDesign(record->sequence, options.texts, options.design, workspace);
        if (explains(options, designed.design.status)) {
            designed.explanation =
                zelnor::explainDesign(record->sequence, options.texts, options.design);
        }
    } catch (const std::exception& failure) {
        // The design has no message for this; say so and end in order.
        sayFailure(std::string("the design run could not be completed (") + failure.what() +
                   ")");
        return exitSoftware;
    }
    const zelnor::Design& design = designed.design;
    if (design.status == zelnor::DesignStatus::Refused) {
        std::string detail = zelnor::refusalDetailText(design.refusal, design.detail);
        const std::string note = formats::plainTextNote(record->sequence, design);
        if (!note.empty()) {
            detail += "; " + note;
        }
        writeStandardError(std::string(zelnor::messages::warningText(design.refusal)) + "\n" +
                           detail + "\n");
    }
    sink.write(writer.header());
    sink.write(writer.record(designed));
    sink.commit();
    sayStructureWarnings(options, designed);
    writeExplanation(options, designed);
    if (pictures != nullptr) {
        if (options.pictures.single()) {
            pictures->drawSingle(design, plainTextName(options), std::string());
        }
        if (!options.pictures.folder.empty()) {
            const std::string name = plainTextName(options);
            const std::string note =
                pictures->writeRecord(pictures->renderRecord(design, name, std::string()), name);
            if (!note.empty()) {
                sayFailure(note);
            }
        }
    }
    switch (design.status) {
    case zelnor::DesignStatus::Designed:
        return withPictureStatus(exitReport, pictures);
    case zelnor::DesignStatus::NotFound:
        return exitNotFound;
    case zelnor::DesignStatus::Refused:
        break;
    }
    return exitWarning;
}

// The pictures of a batch. --pictures: each designed record drawn in memory in the
// parallel stage, its files written in input order, so that the file names are in input
// order too. --gel and --map: the one record kept and drawn once the batch is over. A
// record from a genome is drawn in its contig's coordinates.
class BatchPictures {
public:
    BatchPictures(const Options& options, PictureWriter* writer)
        : writer_(writer), folder_(writer != nullptr && !options.pictures.folder.empty()),
          single_(writer != nullptr && options.pictures.single()) {}

    // Whether the output is held until the batch is over: --gel and --map need a
    // one-record input, which is known only when a second record arrives.
    bool holdsOutput() const { return single_; }

    // The parallel stage: safe on any thread.
    void render(const formats::DesignedRecord& record) {
        if (!folder_ || record.skipped) {
            return;
        }
        // Only a record from a genome needs its positions moved (a copy of its design).
        RenderedPictures drawn =
            record.location
                ? writer_->renderRecord(formats::placedDesign(record), record.name, frameOf(record))
                : writer_->renderRecord(record.design, record.name, std::string());
        const std::lock_guard<std::mutex> hold(lock_);
        rendered_[record.index] = std::move(drawn);
    }

    // The ordered stage, before anything of the record is written: a second record of
    // --gel or --map (a skipped VCF record does not count) ends the run.
    void admit(const formats::DesignedRecord& record) const {
        if (single_ && only_ && !record.skipped) {
            throw PictureError(exitUsage, "--gel and --map draw a one-record input; this one "
                                          "has more records: use --pictures DIR");
        }
    }

    // The ordered stage, after the record's output.
    void write(const formats::DesignedRecord& record) {
        if (record.skipped) {
            return;
        }
        if (single_) {
            only_ = record;
        }
        if (!folder_) {
            return;
        }
        RenderedPictures drawn;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            const auto found = rendered_.find(record.index);
            if (found != rendered_.end()) {
                drawn = std::move(found->second);
                rendered_.erase(found);
            }
        }
        const std::string note = writer_->writeRecord(drawn, record.name);
        if (!note.empty()) {
            sayFailure(note);
        }
    }

    // Once the batch is over.
    void finish() {
        if (only_) {
            writer_->drawSingle(formats::placedDesign(*only_), only_->name, frameOf(*only_));
        }
    }

private:
    static std::string frameOf(const formats::DesignedRecord& record) {
        return record.location ? record.location->chrom : std::string();
    }

    PictureWriter* writer_;
    bool folder_;
    bool single_;
    std::mutex lock_;
    std::map<std::size_t, RenderedPictures> rendered_;
    std::optional<formats::DesignedRecord> only_;
};

// What the messages call standard output.
const char* outputName(const Options& options) {
    return options.format == formats::OutputFormat::Report ? "the report" : "the output";
}

// Where a run's records go: the writer of the chosen format, the sink (standard output or
// the -o file, its temporary file removed on Ctrl-C) and the pictures asked for.
struct RunOutput {
    RunOutput(const Options& options, formats::InputKind kind)
        : writer(formats::makeWriter(options.format, kind, runConditions(options))),
          sink(options.output, outputName(options)) {
        removeOnInterrupt(sink.temporaryPath());
        if (options.pictures.any()) {
            pictures = openPictureWriter(options.pictures);
        }
    }
    std::unique_ptr<formats::RecordWriter> writer;
    formats::OutputSink sink;
    std::unique_ptr<PictureWriter> pictures;
};

// The records of a batch (FASTA or VCF), read in order by `next`, through the ordered
// parallel pipeline into `sink`, with progress on a terminal (of `total()` records when
// it can tell) and the pictures asked for.
template <typename Next, typename Total>
int runRecords(Next next, formats::InputKind kind, Total total, const Options& options,
               const formats::RecordWriter& writer, formats::OutputSink& sink,
               PictureWriter* pictures) {
    // Until the batch is over the output of --gel/--map is held here (one record at
    // most), so that a refused input writes nothing.
    BatchPictures drawings(options, pictures);
    std::string held;
    const auto emit = [&](std::string_view text) {
        if (drawings.holdsOutput()) {
            held += text;
        } else {
            sink.write(text);
        }
    };
    emit(writer.header());
    std::optional<ProgressLine> progress;
    if (!options.quiet && ::isatty(STDERR_FILENO) == 1) {
        progress.emplace(total());
    }
    formats::BatchOptions batch;
    batch.threads = options.threads;
    batch.explain = explainerFor(options);
    batch.format = [&](const formats::DesignedRecord& record) {
        drawings.render(record);
        return writer.record(record);
    };
    batch.write = [&](const formats::DesignedRecord& record, const std::string& text) {
        drawings.admit(record);
        emit(text);
        sayStructureWarnings(options, record);
        writeExplanation(options, record);
        drawings.write(record);
    };
    if (progress) {
        batch.progress = [&](const formats::BatchCounts& counts) { progress->update(counts.records); };
    }
    const formats::BatchCounts counts = formats::runBatch(
        next, formats::pipelineDesigner(options.texts, options.design), kind, batch);
    if (progress) {
        progress->finish(counts.records);
    }
    sink.write(held);
    sink.commit();
    drawings.finish();
    return withPictureStatus(worstStatus(counts), pictures);
}

int runFasta(formats::RecordReader& reader, const Options& options,
             const formats::RecordWriter& writer, formats::OutputSink& sink,
             PictureWriter* pictures) {
    return runRecords(
        [&] { return reader.next(); }, formats::InputKind::Fasta,
        [&] {
            return options.path && *options.path != "-" ? formats::countFastaRecords(*options.path)
                                                        : std::nullopt;
        },
        options, writer, sink, pictures);
}

// ---- VCF + reference input ---------------------------------------------------------

// Every biallelic SNV of the VCF through the batch; the other records are written as
// skipped and leave the exit status alone.
int runVcf(const Options& options) {
    formats::VcfInput input;
    input.vcfPath = options.vcf;
    input.referencePath = options.reference;
    input.regions = options.regions;
    input.avoidVariants = options.avoidVariants;
    // The reference is read as far as the design reads it. Parameters the design refuses
    // refuse every record; no flank is needed for that.
    const auto checked = zelnor::ParameterChecks(options.texts);
    if (const auto* parameters = std::get_if<zelnor::DesignParameters>(&checked)) {
        input.flankBases = parameters->maxfragsize;
    }
    formats::VcfReader reader(input);
    RunOutput output(options, formats::InputKind::Vcf);
    return runRecords([&] { return reader.next(); }, formats::InputKind::Vcf,
                      [&] { return reader.recordCount(); }, options, *output.writer, output.sink,
                      output.pictures.get());
}

// -------------------------------------------------------------------------------------

int run(int argc, char** argv) {
    CLI::App app{"Designs tetra-primer ARMS-PCR primer sets for SNPs: the one SNP of a DNA\n"
                 "sequence (plain text), every record of a FASTA file, or every SNV of a VCF on\n"
                 "its reference genome. The SNP of a sequence is an IUPAC two-base code (M, R,\n"
                 "W, S, Y, K) or, in FASTA records, [A/G]; digits, spaces,\n"
                 "tabs and line breaks in a sequence are ignored.",
                 "zelnor-cli"};
    app.footer(exitStatusHelp);
    app.set_version_flag("--version", std::string("zelnor-cli ") + ZELNOR_VERSION);

    Options options;
    std::string path;
    CLI::Option* fileOption = app.add_option(
        "FILE", path, "sequence file (plain text or FASTA, .gz too); standard input when absent or -");
    const std::map<std::string, formats::OutputFormat> formatNames{
        {"report", formats::OutputFormat::Report},
        {"tsv", formats::OutputFormat::Tsv},
        {"json", formats::OutputFormat::Json}};
    app.add_option("--format", options.format,
                   "report (the window's text, default), tsv (one row per primer set) or json "
                   "(JSON Lines, one object per record)")
        ->transform(CLI::CheckedTransformer(formatNames, CLI::ignore_case))
        ->type_name("FORMAT");
    app.add_option("-o,--output", options.output,
                   "write the output to FILE (written whole or not at all) instead of standard "
                   "output")
        ->type_name("FILE");
    app.add_option("--threads", options.threads, "designs in parallel (default: all cores)")
        ->check(CLI::Range(1u, 1024u))
        ->capture_default_str();
    app.add_flag("-q,--quiet", options.quiet, "no progress line on standard error");
    app.add_flag("--explain", options.explain,
                 "after each record, the count that survives each filter and, when no set was "
                 "found, the smallest change of one window box that gives one, on standard "
                 "error");

    // VCF + reference input.
    CLI::Option* vcfOption =
        app.add_option("--vcf", options.vcf,
                       "design every biallelic SNV of this VCF (plain, bgzipped or BCF) on the "
                       "reference of --reference")
            ->type_name("CALLS");
    CLI::Option* referenceOption =
        app.add_option("--reference", options.reference,
                       "the reference genome of --vcf: FASTA, plain or bgzipped, with its .fai "
                       "(built when missing and the folder is writable)")
            ->type_name("REF");
    CLI::Option* regionOption =
        app.add_option("--region", options.regions,
                       "only the VCF records whose position lies in CHROM:START-END (1-based, "
                       "inclusive; CHROM alone for a whole contig); repeatable; needs a .tbi or "
                       ".csi index")
            ->type_name("REGION")
            ->allow_extra_args(false);
    CLI::Option* avoidOption = app.add_flag(
        "--avoid-variants", options.avoidVariants,
        "leave out every candidate primer that covers another VCF record, so the sets found are "
        "the best ones clear of known variants");
    vcfOption->needs(referenceOption)->excludes(fileOption);
    referenceOption->needs(vcfOption);
    regionOption->needs(vcfOption);
    avoidOption->needs(vcfOption);

    const CLI::Validator pictureFile(
        [](std::string& name) -> std::string {
            const std::string extension = std::filesystem::path(name).extension().string();
            std::string lower;
            for (const char c : extension) {
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            return lower == ".svg" || lower == ".png" || lower == ".pdf"
                       ? std::string()
                       : "the picture file name must end in .svg, .png or .pdf: " + name;
        },
        "");
    CLI::Option* gelOption =
        app.add_option("--gel", options.pictures.gel,
                       "draw the virtual gel of set N of a one-record design to FILE (SVG, PNG "
                       "or PDF by its extension)")
            ->type_name("FILE")
            ->check(pictureFile);
    CLI::Option* mapOption =
        app.add_option("--map", options.pictures.map,
                       "draw the primer map of set N of a one-record design to FILE")
            ->type_name("FILE")
            ->check(pictureFile);
    CLI::Option* setOption = app.add_option("--set", options.pictures.set,
                   "the primer set --gel, --map and --pictures draw (1 = best)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{99}))
        ->capture_default_str();
    CLI::Option* picturesOption =
        app.add_option("--pictures", options.pictures.folder,
                       "draw the gel and the map of every designed record into DIR")
            ->type_name("DIR");
    app.add_option("--picture-format", options.pictures.format,
                   "the format of --pictures: svg (default), png or pdf")
        ->transform(CLI::IsMember({"svg", "png", "pdf"}, CLI::ignore_case))
        ->type_name("FORMAT")
        ->needs(picturesOption);
    picturesOption->excludes(gelOption)->excludes(mapOption);

    // Assay checks, conditions and ranking.
    CLI::Option* checkOption = app.add_flag(
        "--check-structure", options.checkStructure,
        "check hairpins, self-, cross- and 3'-end dimers of every reported set and each primer's "
        "Tm on its template site (on by default for tsv and json; for the report, one warning "
        "line per flagged set on standard error)");
    app.add_flag("--no-check-structure", options.noCheckStructure,
                 "tsv and json without the structure check and the template Tms")
        ->excludes(checkOption);
    app.add_option("--dimer-dg", options.design.structureLimits.dimerDg,
                   "flag a self- or cross-dimer below this dG, kcal/mol at 37 C")
        ->capture_default_str()
        ->type_name("KCAL");
    app.add_option("--end-dimer-dg", options.design.structureLimits.endDimerDg,
                   "flag a 3'-end dimer below this dG, kcal/mol at 37 C")
        ->capture_default_str()
        ->type_name("KCAL");
    app.add_option("--hairpin-dg", options.design.structureLimits.hairpinDg,
                   "flag a hairpin below this dG, kcal/mol at 37 C")
        ->capture_default_str()
        ->type_name("KCAL");
    app.add_option("--mg", options.design.divalentMilliMolar,
                   "Mg2+ in the reaction, mM: enters the primer Tm, the template Tm and the "
                   "structures (default 0, the window's model)")
        ->check(CLI::Range(0.0, 1000.0))
        ->type_name("MM");
    app.add_option("--dntp", options.design.dntpMilliMolar,
                   "total dNTP in the reaction, mM (binds Mg2+; default 0)")
        ->check(CLI::Range(0.0, 1000.0))
        ->type_name("MM");
    const std::map<std::string, zelnor::OuterPrimerDesign> outerNames{
        {"mismatched", zelnor::OuterPrimerDesign::Mismatched},
        {"matched", zelnor::OuterPrimerDesign::Matched}};
    app.add_option("--outer-primers", options.design.outerPrimers,
                   "mismatched (default: the inner primers' deliberate mismatch at the third "
                   "base from the 3' end) or matched (outer primers match the template)")
        ->transform(CLI::CheckedTransformer(outerNames, CLI::ignore_case))
        ->type_name("KIND");
    const std::map<std::string, zelnor::SetRanking> rankNames{
        {"ta", zelnor::SetRanking::Ta}, {"structure", zelnor::SetRanking::Structure}};
    app.add_option("--rank", options.design.ranking,
                   "ta (default: by the difference of the two annealing temperatures) or "
                   "structure (the sets without a structure flag first, otherwise in that order)")
        ->transform(CLI::CheckedTransformer(rankNames, CLI::ignore_case))
        ->type_name("ORDER");
    CLI::Option* distinctOption =
        app.add_option("--distinct", options.distinct,
                       "leave out a set whose inner primers are those of a better set and whose "
                       "outer primers each differ from that set's by at most N bases of start "
                       "and end together (default N: 5)")
            ->expected(0, 1)
            ->type_name("[N]");
    app.add_option("--target-ta", options.design.targetTa,
                   "rank the sets by the larger distance of their two annealing temperatures "
                   "from T, degrees C")
        ->check(CLI::Range(-1000.0, 1000.0))
        ->type_name("T");

    std::vector<std::string_view> optionNames;
    std::vector<std::string> spelled;
    for (const zelnor::ParameterInfo& info : zelnor::parameterTable) {
        std::string& text = options.texts.*info.text;
        std::string names = "--" + std::string(info.name);
        // Users type the word right: --maxantemp is another name of --maxantmep.
        if (info.name == "maxantmep") {
            names += ",--maxantemp";
        }
        app.add_option(names, text, std::string(info.help))
            ->capture_default_str()
            ->type_name("TEXT");
        spelled.push_back("--" + std::string(info.name));
    }
    spelled.emplace_back("--maxantemp");
    optionNames.assign(spelled.begin(), spelled.end());

    const std::vector<std::string> arguments = splitEmptyValues(argc, argv, optionNames);
    std::vector<const char*> parsedArgv{argv[0]};
    for (const std::string& argument : arguments) {
        parsedArgv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(parsedArgv.size()), parsedArgv.data());
    } catch (const CLI::CallForHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForAllHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForVersion& e) {
        return printForCli(app, e, "the version");
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return exitUsage;
    }
    options.distinctGiven = distinctOption->count() > 0;
    if (const std::string problem = applyAssayOptions(options); !problem.empty()) {
        sayFailure(problem);
        return exitUsage;
    }
    if (setOption->count() > 0 && !options.pictures.any()) {
        sayFailure("--set chooses the set of --gel, --map or --pictures; none of them is given");
        return exitUsage;
    }
    if (const std::string clash = sameOutputFiles(options); !clash.empty()) {
        sayFailure(clash);
        return exitUsage;
    }
    // An empty FILE argument is a name that cannot be opened, not standard input.
    if (fileOption->count() > 0) {
        options.path = path;
    }

    try {
        if (!options.vcf.empty() || vcfOption->count() > 0) {
            return runVcf(options);
        }
        formats::ByteSource input(options.path.value_or("-"));
        formats::RecordReader reader(input);
        RunOutput output(options, formats::InputKind::Fasta);
        return reader.kind() == formats::InputKind::PlainText
                   ? runPlainText(reader, input.displayName(), options, *output.writer,
                                  output.sink, output.pictures.get())
                   : runFasta(reader, options, *output.writer, output.sink, output.pictures.get());
    } catch (const PictureError& failure) {
        sayFailure(failure.what());
        return failure.status();
    } catch (const formats::InputError& failure) {
        sayFailure(failure.what());
        return failure.status();
    } catch (const formats::OutputError& failure) {
        sayFailure(failure.what());
        return exitOutputError;
    }
}

} // namespace

int main(int argc, char** argv) {
    prepareStandardStreams();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    // htslib's own messages would make a second line; its failures reach us as errors.
    hts_set_log_level(HTS_LOG_OFF);
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        sayFailure("out of memory");
    } catch (const std::exception& failure) {
        sayFailure(std::string("the run could not be completed (") + failure.what() + ")");
    }
    return exitSoftware;
}
