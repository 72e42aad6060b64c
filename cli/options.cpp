// The command line of zelnor-cli: the options, their help and the checks that span
// several of them.

#include "cli/options.h"

#include "cli/arguments.h"
#include "cli/bench_options.h"
#include "cli/exit_status.h"
#include "cli/genome_options.h"
#include "cli/output.h"
#include "design/core/bases.h"
#include "design/core/parameter_table.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor::cli {

namespace {

namespace formats = zelnor::formats;

// An option that takes one of a few names (in any case), each standing for a value; the
// help lists the names in their order. Only the names are accepted: CLI11's
// CheckedTransformer would also take each value's number (--format 2 for json), which no
// user is told of.
template <class Value>
CLI::Validator namedChoice(std::vector<std::pair<std::string, Value>> names) {
    // Joins the names for both the help and the error message: report, tsv and json give
    // "{report,tsv,json}". The separator depends on whether the text is still empty, so the first
    // name gets no comma before it.
    std::string listed;
    for (const auto& named : names) {
        listed += (listed.empty() ? "" : ",") + named.first;
    }
    listed = "{" + listed + "}";
    // Names and their joined list are captured by value, because CLI11 keeps a copy of the
    // validator and calls it during the parse, long after this function's locals are gone.
    return CLI::Validator(
        [names, listed](std::string& text) {
            const std::string typed = lowerCase(text);
            for (const auto& [name, value] : names) {
                if (typed == name) {
                    // A transform may rewrite the argument before CLI11 converts it to the
                    // option's own type, so the name is swapped for its value's number in text:
                    // "both" of --orientations becomes "1", which then reads as true. An empty
                    // return tells CLI11 that the argument is accepted.
                    text = std::to_string(static_cast<int>(value));
                    return std::string();
                }
            }
            // A non-empty return is CLI11's sign of refusal and its error text. The argument is
            // quoted as the user typed it, since the lower-case copy was used for the comparison
            // alone.
            return "'" + text + "' is not one of " + listed;
        },
        listed);
}

// Set as the footer of --help, below the option list CLI11 generates. The raw string ends at the
// first closing parenthesis directly followed by a double quote, so the text must not hold that
// pair. The statuses listed here are a promise to scripts and have to change together with the
// exit constants.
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
      with its line number; a VCF out of order; a reference that cannot be indexed; a
      --genome whose BWA index is truncated or belongs to another FASTA; a --mask-vcf
      file with an AF that is not a frequency or contigs named unlike the reference's)
  66  the input cannot be read (missing, a directory, not readable, a read error,
      standard input closed; a missing index that cannot be built, with the command
      that makes it; a --genome without a whole BWA index that cannot be built there);
      the cause is on standard error
  70  the run could not be completed (for example, memory exhausted while reading or
      designing); one line on standard error
  74  the output could not be written (full, closed, or a pipe whose reader has gone:
      SIGPIPE is ignored); one line on standard error
  130 interrupted (Ctrl-C, SIGTERM, or SIGHUP when the terminal closes); an -o
      file is not written (after SIGQUIT neither, the run ending by the signal)

Pictures (drawn offscreen, no display needed; the format follows the extension):
  --gel FILE and --map FILE draw set N (--set, default 1) of a one-record input; a
  missing set N is status 1, a picture that cannot be written status 74. --pictures DIR
  draws DIR/<name>.gel.<format> and DIR/<name>.map.<format> for every designed record
  (<name>: the record's name made safe for file names, "-2", "-3", ... on a clash; a
  plain-text input is named by its file, or "SNP" on standard input).

Bench (for set N, --set, of every designed record): --order-sheet FILE writes one row per
  primer (name, sequence, length, Tm, scale, purification, plate, well) as .tsv, .csv or
  .xlsx (with a sheet of 96-well plates); --assay-sheet FILE.pdf prints one page per
  record (primers, reaction mix, cycling program, expected bands, gel, map, flags). A
  designed record without set N is named on standard error and makes the status 1.

Each parameter option takes the text of its box in the window, verbatim; an option
that is not given takes the window's default text. --name= with nothing after the
'=' is the empty text, as --name "" is.)";

// Writes what CLI11 prints for --help or --version with the checked writer (CLI11's
// own printing goes to std::cout unchecked).
int printForCli(const CLI::App& app, const CLI::Error& request, std::string_view what) {
    // CLI11 is made to print into a string so that the write itself can be checked. Its status for
    // a help or version request is 0, which is returned if the text went out; a full disk or a
    // closed output turns that into exitOutputError.
    std::ostringstream text;
    const int status = app.exit(request, text);
    return writeStandardOutput(text.str(), what) ? status : exitOutputError;
}

// ---- assay checks, conditions and ranking --------------------------------------------

// --recommended: the bench practice in one switch, each part only where the command line
// does not say otherwise: matched outer primers, both orientations, --rank assay,
// --distinct, --avoid-flags, --relax, the structure check (and its warning lines for the
// report), the bench flag columns, and with --genome --specific-only. Returns a usage message, or
// empty.
std::string applyRecommended(const CLI::App& app, Options& options) {
    if (!options.recommended) {
        return {};
    }
    // CLI11's exclusion between --check-structure and --no-check-structure sees typed options
    // alone. The check that --recommended switches on is set further down in code, so this
    // contradiction has to be caught by hand.
    if (options.noCheckStructure) {
        return "--recommended runs the structure check; --no-check-structure contradicts it";
    }
    // The count, not the value, decides: a value equal to the default looks the same whether it
    // was typed or not. With --recommended --outer-primers mismatched the count is 1 and the
    // mismatched design stays.
    if (app.count("--outer-primers") == 0) {
        options.design.outerPrimers = zelnor::OuterPrimerDesign::Matched;
    }
    if (app.count("--orientations") == 0) {
        options.design.bothOrientations = true;
    }
    if (app.count("--rank") == 0) {
        options.design.ranking = zelnor::SetRanking::Assay;
    }
    // Marks --distinct as given without supplying a value, so applyAssayOptions turns the filter
    // on and leaves distinctBases at its default. A typed --distinct=3 keeps its 3, because
    // options.distinct is not touched here.
    if (!options.distinctGiven) {
        options.distinctGiven = true;
    }
    // These fields are inputs of applyAssayOptions, which derives design.checkStructure and
    // structureWarnings from them; this function must therefore run first. For a report,
    // checkStructure set here is what brings both the check and its warning lines.
    options.checkStructure = true;
    options.benchFlags = true;
    options.relax = true;
    options.design.avoidFlags = true;
    // --specific-only is implied only when a genome was named, and it has to be set before
    // applyGenomeOptions runs.
    if (app.count("--genome") > 0) {
        options.specificOnly = true;
    }
    return {};
}

// The structure check is on for the data formats (every set carries it) unless
// --no-check-structure; for the report only with --check-structure, and then its flags
// are warning lines on standard error. Returns a usage message, or empty.
std::string applyAssayOptions(Options& options) {
    // The three inputs combine like this: tsv with no switch gives the check and no warning lines;
    // tsv with --no-check-structure gives neither; a report with no switch gives neither; a report
    // with --check-structure gives both. As the two switches cannot both be set by this point,
    // structureWarnings implies that the check runs.
    const bool data = options.format != formats::OutputFormat::Report;
    options.design.checkStructure = !options.noCheckStructure && (data || options.checkStructure);
    options.structureWarnings = !data && options.checkStructure;
    // CLI11's ranges let NaN through (every comparison with it is false).
    const zelnor::DesignOptions& d = options.design;
    // Every floating-point option bound to the design options is listed by its spelling, so the
    // message can name the culprit. The dG limits have no range check when registered, so this is
    // also where an infinity given to them is refused. An absent --target-ta stands in as 0.0,
    // which passes. A new floating-point option needs a row here.
    const std::pair<const char*, double> numbers[] = {
        {"--mg", d.divalentMilliMolar},
        {"--dntp", d.dntpMilliMolar},
        {"--dimer-dg", d.structureLimits.dimerDg},
        {"--end-dimer-dg", d.structureLimits.endDimerDg},
        {"--hairpin-dg", d.structureLimits.hairpinDg},
        {"--target-ta", d.targetTa.value_or(0.0)},
        {"--end-hairpin-dg", d.benchLimits.endHairpinDg},
        {"--hairpin-ta-margin", d.benchLimits.hairpinTaMargin},
        {"--band-separation-fraction", d.benchLimits.bandSeparationFraction},
        {"--outer-template-margin", d.benchLimits.outerTemplateTmMargin}};
    for (const auto& [name, value] : numbers) {
        if (!std::isfinite(value)) {
            return std::string(name) + ": a finite number, not " + std::to_string(value);
        }
    }
    // Given and value are separate facts: a bare --distinct turns the filter on and keeps the
    // default number of bases, while --distinct=N also replaces that number.
    if (options.distinctGiven) {
        options.design.distinct = true;
        if (options.distinct) {
            const std::string& text = *options.distinct;
            int bases = -1;
            const char* first = text.data();
            const char* last = first + text.size();
            // from_chars skips no blanks, takes no plus sign and stops at the first character that
            // is not part of the number, so the test on the end pointer is what refuses "5x".
            // Empty text and a number too large for int come back as an error code; "-1" and
            // "1001" are read and then fail the range.
            const auto read = std::from_chars(first, last, bases);
            if (read.ec != std::errc() || read.ptr != last || bases < 0 || bases > 1000) {
                return "--distinct: a number of bases from 0 to 1000, not '" + text + "'";
            }
            options.design.distinctBases = bases;
        }
    }
    return {};
}

// Two of -o, --gel and --map naming one file would leave only the last written. Returns
// a usage message, or empty.
std::string sameOutputFiles(const Options& options) {
    // Collects the outputs that name a single file, each with the option to quote in the message.
    // An -o of "-" means standard output and cannot clash with a file. The folder of --pictures is
    // not compared.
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
    if (!options.pictures.assaySheet.empty()) {
        files.emplace_back("--assay-sheet", options.pictures.assaySheet);
    }
    if (!options.bench.orderSheet.empty()) {
        files.emplace_back("--order-sheet", options.bench.orderSheet);
    }
    // Two tests are needed. The normalized absolute paths catch "gel.svg" against "./gel.svg" even
    // when neither exists yet; equivalent() catches two names of one existing file, such as a
    // symbolic link and its target. The overloads with an error code are used so that a missing
    // file gives false instead of an exception.
    const auto same = [](const std::string& a, const std::string& b) {
        std::error_code error;
        const std::filesystem::path x = std::filesystem::absolute(a, error).lexically_normal();
        const std::filesystem::path y = std::filesystem::absolute(b, error).lexically_normal();
        return x == y || std::filesystem::equivalent(a, b, error);
    };
    // Starting j after i compares each pair once and no file with itself. The first clash found
    // ends the search, so one message is given even if three options share a name.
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

// The input, the output and the VCF + reference options. Returns the FILE and --vcf
// options, whose counts the run needs.
std::pair<CLI::Option*, CLI::Option*> addInputOptions(CLI::App& app, Options& options,
                                                      std::string& path, std::string& maskVcf,
                                                      double& maskMinAf) {
    // FILE is bound to a local of parseCommandLine, not to options.path, so that the caller can
    // copy it over only when the argument was really present.
    CLI::Option* fileOption = app.add_option(
        "FILE", path,
        "sequence file (plain text or FASTA, .gz too); standard input when absent or -");
    app.add_option("--format", options.format,
                   "report (the window's text, default), tsv (one row per primer set) or json "
                   "(JSON Lines, one object per record)")
        ->transform(namedChoice<formats::OutputFormat>({{"report", formats::OutputFormat::Report},
                                                        {"tsv", formats::OutputFormat::Tsv},
                                                        {"json", formats::OutputFormat::Json}}))
        ->type_name("FORMAT");
    app.add_option("-o,--output", options.output,
                   "write the output to FILE (written whole or not at all) instead of standard "
                   "output")
        ->type_name("FILE");
    // capture_default_str takes the field's value at this moment for the help, so a default has to
    // be in Options before the options are registered. The range is inclusive and refuses 0.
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
    // An option bound to a list would by default also swallow the plain words after its value.
    // With extra arguments off, each --region takes one value and more regions mean repeating the
    // option.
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
    // Unlike its neighbours this flag is not tied to --vcf below, since it applies to FASTA
    // records as well.
    app.add_flag("--mask-lowercase", options.maskLowercase,
                 "FASTA records and the reference of --vcf: lower-case (soft-masked) bases are "
                 "repeats no primer's 3'-terminal five bases may cover (off by default)");
    CLI::Option* maskVcfOption =
        app.add_option("--mask-vcf", maskVcf,
                       "mask the known variants of this population VCF (bgzipped with a .tbi or "
                       ".csi, or an indexed BCF) in every --vcf record: no primer covers one")
            ->type_name("POP");
    CLI::Option* maskMinAfOption =
        app.add_option("--mask-min-af", maskMinAf,
                       "mask only the population variants whose INFO/AF (the largest ALT's) is "
                       "at least F; one without an AF stays masked (default: every variant)")
            ->check(CLI::Range(0.0, 1.0))
            ->type_name("F");
    // CLI11 enforces these links during the parse and reports a breach as a usage error. --vcf and
    // --reference require each other, and --vcf cannot go with FILE. The rest form a chain:
    // --mask-min-af needs --mask-vcf, which needs --vcf and through it --reference.
    vcfOption->needs(referenceOption)->excludes(fileOption);
    referenceOption->needs(vcfOption);
    regionOption->needs(vcfOption);
    avoidOption->needs(vcfOption);
    maskVcfOption->needs(vcfOption);
    maskMinAfOption->needs(maskVcfOption);
    // Both pointers refer to options owned by app and are valid for as long as it lives. Their
    // counts mean something only after the parse.
    return {fileOption, vcfOption};
}

// --gel, --map, --set, --pictures and --picture-format. Returns --set.
CLI::Option* addPictureOptions(CLI::App& app, Options& options) {
    // Shared by --gel and --map, so a name with an unusable extension is refused during the parse,
    // before any design work. The empty description keeps the validator from adding text of its
    // own to the help.
    const CLI::Validator pictureFile(
        [](std::string& name) -> std::string {
            // Just the last extension counts, dot included: "run.1.png" gives ".png". A file named
            // simply ".svg" has no extension by the rules of std::filesystem and is refused.
            const std::string extension = std::filesystem::path(name).extension().string();
            std::string lower;
            for (const char c : extension) {
                lower += zelnor::lowerBase(c);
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
    // Set numbers start at 1, so 0 is refused here and code that indexes sets has to subtract one.
    // The option is returned because its count tells a typed --set 1 from the default 1.
    CLI::Option* setOption = app.add_option("--set", options.pictures.set,
                                            "the primer set --gel, --map and --pictures draw and "
                                            "--order-sheet and --assay-sheet take (1 = best)")
                                 ->check(CLI::Range(std::size_t{1}, std::size_t{99}))
                                 ->capture_default_str();
    CLI::Option* picturesOption =
        app.add_option("--pictures", options.pictures.folder,
                       "draw the gel and the map of every designed record into DIR")
            ->type_name("DIR");
    // Used as a transform with ignore_case, IsMember also replaces the argument by the listed
    // spelling: "PNG" is stored as "png", so later code can compare or append it without folding
    // case again.
    app.add_option("--picture-format", options.pictures.format,
                   "the format of --pictures: svg (default), png or pdf")
        ->transform(CLI::IsMember({"svg", "png", "pdf"}, CLI::ignore_case))
        ->type_name("FORMAT")
        ->needs(picturesOption);
    // --pictures covers every designed record while --gel and --map expect a one-record input, so
    // CLI11 refuses them together.
    picturesOption->excludes(gelOption)->excludes(mapOption);
    return setOption;
}

// Assay checks, conditions and ranking.
void addAssayOptions(CLI::App& app, Options& options) {
    // Kept in a variable so that --no-check-structure can exclude it; typing both is a usage error
    // before applyAssayOptions combines their values.
    CLI::Option* checkOption = app.add_flag(
        "--check-structure", options.checkStructure,
        "check hairpins, self-, cross- and 3'-end dimers of every reported set and each primer's "
        "Tm on its template site (on by default for tsv and json; for the report, one warning "
        "line per flagged set on standard error)");
    app.add_flag("--no-check-structure", options.noCheckStructure,
                 "tsv and json without the structure check and the template Tms")
        ->excludes(checkOption);
    // This and the next two limits are negative energies where lower means more stable, so "below"
    // flags the stronger structure. They carry no range; applyAssayOptions refuses values that are
    // not finite.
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
                   "Mg2+ in the reaction, mM: enters the primer Tm, the product Tm and so the "
                   "annealing temperature, the template Tm and the structures (default 0, the "
                   "window's model)")
        ->check(CLI::Range(0.0, 1000.0))
        ->type_name("MM");
    app.add_option("--dntp", options.design.dntpMilliMolar,
                   "total dNTP in the reaction, mM (binds Mg2+; default 0)")
        ->check(CLI::Range(0.0, 1000.0))
        ->type_name("MM");
    app.add_option("--outer-primers", options.design.outerPrimers,
                   "mismatched (default: the inner primers' deliberate mismatch at the third "
                   "base from the 3' end) or matched (outer primers match the template)")
        ->transform(namedChoice<zelnor::OuterPrimerDesign>(
            {{"mismatched", zelnor::OuterPrimerDesign::Mismatched},
             {"matched", zelnor::OuterPrimerDesign::Matched}}))
        ->type_name("KIND");
    // The target is a bool, yet the option takes a word: namedChoice turns "standard" into "0" and
    // "both" into "1" before CLI11 converts the text.
    app.add_option("--orientations", options.design.bothOrientations,
                   "standard (default: the window's allele on the forward inner primer) or both "
                   "(each SNP also with the other allele there, all sets ranked together)")
        ->transform(namedChoice<bool>({{"standard", false}, {"both", true}}))
        ->type_name("WHICH");
    app.add_option(
           "--rank", options.design.ranking,
           "ta (default: by the difference of the two annealing temperatures) or "
           "structure (the sets without a structure flag first, with --genome those that are also "
           "specific; otherwise in that order) or assay (by the assay score of flags, dimer dG, "
           "outer template Tm margin and specificity; JSON score and score_parts)")
        ->transform(namedChoice<zelnor::SetRanking>({{"ta", zelnor::SetRanking::Ta},
                                                     {"structure", zelnor::SetRanking::Structure},
                                                     {"assay", zelnor::SetRanking::Assay}}))
        ->type_name("ORDER");
    // For the help only: --distinct is read before CLI11 sees the arguments, as CLI11 would
    // take the word after a bare --distinct (a file name, say) as its value.
    app.add_option("--distinct")
        ->description("leave out a set whose inner primers are those of a better set and whose "
                      "outer primers each differ from that set's by at most N bases of start "
                      "and end together (default N: 5; a value only as --distinct=N)")
        ->expected(0, 1)
        ->type_name("[N]");
    // Bench flags (design/flags/bench_flags.h): their limits, defaults and sources in the
    // README.
    zelnor::BenchLimits& bench = options.design.benchLimits;
    // The flag merely records the wish. What it stands for is worked out by applyRecommended after
    // the whole line is parsed, so its place among the other options makes no difference.
    app.add_flag("--recommended", options.recommended,
                 "the bench practice in one switch: --outer-primers matched, --orientations "
                 "both, --rank assay, --distinct, --avoid-flags, --relax, the structure check, "
                 "--bench-flags "
                 "and with --genome --specific-only (options given explicitly win)");
    app.add_flag("--avoid-flags", options.design.avoidFlags,
                 "report only sets without a structure or bench flag, the search looking past "
                 "every flagged set; a record with none reports its flagged sets as without "
                 "the option");
    app.add_flag("--relax", options.relax,
                 "a record with no set is designed again with the one box changed that the "
                 "explanation finds smallest (JSON relaxed; one line per record on standard "
                 "error)");
    app.add_flag("--bench-flags", options.benchFlags,
                 "tsv: the columns bench_flag_count and bench_flags (the json sets carry flags "
                 "whenever the structure check runs)");
    app.add_option("--end-hairpin-dg", bench.endHairpinDg,
                   "flag a hairpin that holds the primer's 3'-terminal base below this dG, "
                   "kcal/mol at 37 C")
        ->capture_default_str()
        ->type_name("KCAL");
    app.add_option("--hairpin-ta-margin", bench.hairpinTaMargin,
                   "flag a hairpin whose Tm lies within this many degrees C below the annealing "
                   "temperature, or above it")
        ->check(CLI::Range(-100.0, 100.0))
        ->capture_default_str()
        ->type_name("C");
    app.add_option("--homopolymer-run", bench.homopolymerRun,
                   "flag a run of this many or more of one base in a primer")
        ->check(CLI::Range(2, 100))
        ->capture_default_str()
        ->type_name("N");
    // The limit is a count among five bases and the flag is for more than that count, so 0 flags a
    // single G or C there and 5 can flag nothing.
    app.add_option("--end-gc", bench.endGc,
                   "flag more than this many G/C among a primer's 3'-terminal five bases")
        ->check(CLI::Range(0, 5))
        ->capture_default_str()
        ->type_name("N");
    app.add_option("--band-separation-bases", bench.bandSeparationBases,
                   "flag allele bands closer than this many bases")
        ->check(CLI::Range(0, 10000))
        ->capture_default_str()
        ->type_name("N");
    app.add_option("--band-separation-fraction", bench.bandSeparationFraction,
                   "flag allele bands closer than this fraction of the larger one")
        ->check(CLI::Range(0.0, 1.0))
        ->capture_default_str()
        ->type_name("F");
    app.add_option("--outer-template-margin", bench.outerTemplateTmMargin,
                   "flag an outer primer whose template Tm lies more than this many degrees C "
                   "below the annealing temperature")
        ->check(CLI::Range(-100.0, 100.0))
        ->capture_default_str()
        ->type_name("C");
    // Bound to an optional, so that "no target" stays distinct from a target of 0 degrees. There
    // is no default to show in the help, hence no capture_default_str.
    app.add_option("--target-ta", options.design.targetTa,
                   "rank the sets by the larger distance of their two annealing temperatures "
                   "from T, degrees C")
        ->check(CLI::Range(-1000.0, 1000.0))
        ->type_name("T");
}

// One option per parameter box. Returns the names the options are spelled with.
std::vector<std::string> addParameterOptions(CLI::App& app, Options& options) {
    // The names go back to the caller for splitEmptyValues, which needs them before CLI11 sees the
    // arguments. The table drives the loop, so a new parameter row gets its option and its
    // spelling here without further code.
    std::vector<std::string> spelled;
    for (const zelnor::ParameterInfo& info : zelnor::parameterTable) {
        // info.text is a pointer to a member of options.texts, so the reference reaches the one
        // field this row describes. CLI11 writes to it during the parse, which means options must
        // stay in place until then.
        std::string& text = options.texts.*info.text;
        std::string names = "--" + std::string(info.name);
        // Users type the word right: --maxantemp is another name of --maxantmep.
        if (info.name == "maxantmep") {
            // CLI11 reads a comma-separated list as several names of one option, so both spellings
            // fill the same field.
            names += ",--maxantemp";
        }
        app.add_option(names, text, std::string(info.help))
            ->capture_default_str()
            ->type_name("TEXT");
        spelled.push_back("--" + std::string(info.name));
    }
    // The loop records one spelling per table row, so the second name has to be added by hand;
    // without it "--maxantemp=" would not be among the names handed to splitEmptyValues.
    spelled.emplace_back("--maxantemp");
    return spelled;
}

} // namespace

// Returns the status to end with, or nullopt when the run should go on with the filled options.
// The work goes in a fixed order: register the options, rewrite the raw arguments, parse, then
// apply the rules that span several options. Usage errors are reported here, so the caller has
// nothing more to say about them.
std::optional<int> parseCommandLine(int argc, char** argv, Options& options) {
    CLI::App app{"Designs tetra-primer ARMS-PCR primer sets for SNPs: the one SNP of a DNA\n"
                 "sequence (plain text), every record of a FASTA file, or every SNV of a VCF on\n"
                 "its reference genome. The SNP of a sequence is an IUPAC two-base code (M, R,\n"
                 "W, S, Y, K) or, in FASTA records, [A/G]; digits, spaces,\n"
                 "tabs and line breaks in a sequence are ignored.",
                 "zelnor-cli"};
    app.footer(exitStatusHelp);
    app.set_version_flag("--version", std::string("zelnor-cli ") + ZELNOR_VERSION);

    // Targets for CLI11 that are copied into options after the parse, and only where the option
    // was given. They must outlive app.parse, as CLI11 holds references to them.
    std::string path;
    std::string maskVcf;
    double maskMinAf = 0.0;
    const auto [fileOption, vcfOption] = addInputOptions(app, options, path, maskVcf, maskMinAf);
    CLI::Option* setOption = addPictureOptions(app, options);
    addBenchOptions(app, options.bench, options.pictures);
    addAssayOptions(app, options);
    const GenomeOptions genome{options.genome, options.siteRules, options.specificOnly};
    addGenomeOptions(app, genome);
    const std::vector<std::string> spelled = addParameterOptions(app, options);
    // The views point into the strings of spelled, so that vector must stay unchanged while they
    // are in use; both are const for the rest of the function.
    const std::vector<std::string_view> optionNames(spelled.begin(), spelled.end());

    // Filled by takeOptionalValues through the span: whether --distinct appeared, and its text if
    // it came with one. The results are copied into options after the parse.
    OptionalValue distinct{"--distinct", false, std::nullopt};
    // CLI11 gets this rewritten list instead of the raw argv. The inner call runs first, so the
    // handling of --distinct works on arguments whose empty values have already been dealt with.
    const std::vector<std::string> arguments = takeOptionalValues(
        splitEmptyValues(argc, argv, optionNames), std::span<OptionalValue>(&distinct, 1));
    // CLI11 takes the first entry as the program's name and parses from the second, so argv[0] has
    // to lead the list. The pointers added below belong to the strings in arguments, which is
    // const and outlives the parse.
    std::vector<const char*> parsedArgv{argv[0]};
    for (const std::string& argument : arguments) {
        parsedArgv.push_back(argument.c_str());
    }
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must stand before the general one; otherwise --help would end as a usage error.
    try {
        app.parse(static_cast<int>(parsedArgv.size()), parsedArgv.data());
    } catch (const CLI::CallForHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForAllHelp& e) {
        return printForCli(app, e, "the help text");
    } catch (const CLI::CallForVersion& e) {
        return printForCli(app, e, "the version");
    } catch (const CLI::ParseError& e) {
        // Prints CLI11's message for the error. Its return value is dropped because CLI11 has its
        // own numbering of errors, whereas this program documents a single status for a bad
        // command line.
        app.exit(e);
        return exitUsage;
    }
    // Has to come before applyRecommended, which reads distinctGiven and may set it; copying
    // afterwards would wipe out what --recommended switched on.
    options.distinctGiven = distinct.given;
    options.distinct = distinct.value;
    if (const std::string problem = applyRecommended(app, options); !problem.empty()) {
        sayFailure(problem);
        return exitUsage;
    }
    // Runs after applyRecommended so that the checks and the derived switches see the fields it
    // filled in.
    if (const std::string problem = applyAssayOptions(options); !problem.empty()) {
        sayFailure(problem);
        return exitUsage;
    }
    if (const std::string problem = applyGenomeOptions(app, genome); !problem.empty()) {
        sayFailure(problem);
        return exitUsage;
    }
    // Tested by count because the default set number is itself valid. A --set that nothing uses is
    // refused rather than silently ignored.
    if (setOption->count() > 0 && !options.pictures.any() && !options.bench.any()) {
        sayFailure("--set chooses the set of --gel, --map, --pictures, --order-sheet or "
                   "--assay-sheet; none of them is given");
        return exitUsage;
    }
    finishBenchOptions(app, options.bench, options.pictures, options.design,
                       options.noCheckStructure);
    // Checked before the run starts, so a clash costs no design time and leaves existing files
    // untouched.
    if (const std::string clash = sameOutputFiles(options); !clash.empty()) {
        sayFailure(clash);
        return exitUsage;
    }
    // An empty FILE argument is a name that cannot be opened, not standard input.
    if (fileOption->count() > 0) {
        // Without FILE on the command line options.path keeps its initial state, which lets the
        // run tell standard input from a named file.
        options.path = path;
    }
    // The count matters for an empty name: --vcf "" leaves options.vcf empty but still asks for
    // VCF input, so it must not fall back to reading a sequence.
    options.vcfGiven = !options.vcf.empty() || vcfOption->count() > 0;
    if (app.count("--mask-vcf") > 0) {
        options.maskVcf = maskVcf;
    }
    if (app.count("--mask-min-af") > 0) {
        // CLI11's range lets NaN through (every comparison with it is false).
        if (!(maskMinAf >= 0.0 && maskMinAf <= 1.0)) {
            // The condition is written as the negation of "inside the range" on purpose: with NaN
            // both comparisons are false and the negation is true, so it is refused. Testing for
            // below 0 or above 1 would let it pass.
            sayFailure("--mask-min-af: an allele frequency from 0 to 1, not " +
                       std::to_string(maskMinAf));
            return exitUsage;
        }
        // Copied only when the option was typed, so the local's starting 0.0 does not reach
        // options and a typed 0 can be told from no threshold.
        options.maskMinAf = maskMinAf;
    }
    return std::nullopt;
}

} // namespace zelnor::cli
