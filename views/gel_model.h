// The science of the virtual gel, free of any drawing: the size ladder, where a band of
// linear double-stranded DNA runs, which agarose percentage to suggest and which bands a
// gel cannot tell apart. The drawings place what these functions compute; the tests
// check them here directly.
#pragma once

#include "design/core/design.h"

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zelnor::views {

// The common 100 bp ladder: 100 to 1000 bases in steps of 100, and 1500 (the layout of
// the widely sold 100 bp DNA ladders, e.g. NEB N3231, Thermo Scientific SM0241).
inline constexpr std::array<int, 11> ladderSizes{100, 200, 300, 400,  500, 600,
                                                 700, 800, 900, 1000, 1500};

// Semi-logarithmic migration: within a gel's separation range the distance a linear
// double-stranded fragment runs is close to linear in log10 of its size (Helling, Goodman
// & Boyer 1974, J Virol 14:1235; Southern 1979, Anal Biochem 100:319). Distances are
// fractions of the gel's run, 0 at the wells and 1 at the far end of the picture.
struct Migration {
    double intercept = 0.0; // distance of a fragment of 1 base
    double slope = 0.0;     // distance per decade of size; negative, larger runs less

    double distance(double sizeBases) const;
    double sizeAt(double distance) const;
};

// The line through two ladder bands at the distances they ran: the calibration a reader
// makes on the ladder lane.
Migration calibrateOnLadder(int smallSize, double smallDistance, int largeSize,
                            double largeDistance);

// The run of a virtual gel for the given bands: calibrated on the ladder so that the
// ladder's largest band (or a larger band) runs to topDistance and its smallest band (or a
// smaller band) to bottomDistance; every band of the ladder and the lanes lies between.
inline constexpr double topDistance = 0.07;
inline constexpr double bottomDistance = 0.93;
Migration gelMigration(std::span<const int> bandSizes);

// Agarose percentages and the fragment sizes each separates well (Lee, Costumbrado, Hsu &
// Kim 2012, "Agarose gel electrophoresis for the separation of DNA fragments", J Vis Exp
// 62:e3923, Table 1).
struct AgaroseRange {
    double percent;
    int smallest; // bases
    int largest;  // bases
};
inline constexpr std::array<AgaroseRange, 6> agaroseRanges{{{0.5, 1000, 30000},
                                                            {0.7, 800, 12000},
                                                            {1.0, 500, 10000},
                                                            {1.2, 400, 7000},
                                                            {1.5, 200, 3000},
                                                            {2.0, 50, 2000}}};
// High-resolution gels for small fragments that differ by a few per cent: 3 % agarose
// (or 3 to 4 % of a fine-sieving low-melting agarose), common practice for PCR products
// below 1000 bases.
inline constexpr double highResolutionPercent = 3.0;

// The smallest size ratio of two bands in one lane that a reader separates by eye: about
// 10 % on a standard gel and about 5 % on a high-resolution one (the rule of thumb of
// agarose electrophoresis; finer differences need polyacrylamide or capillary
// electrophoresis).
double resolvableRatio(double agarosePercent);
inline constexpr double standardResolvableRatio = 1.10;
inline constexpr double highResolutionResolvableRatio = 1.05;

// The percentage to suggest for a lane set: the firmest standard gel whose separation
// range holds every band (2 % for 100 to 1000 bases), raised to the high-resolution gel
// when two bands that share a lane differ by less than the standard gel resolves (below
// 10 %), or when a band is smaller than every standard range. `laneBands` are the bands of
// each lane.
double suggestedAgarose(std::span<const std::vector<int>> laneBands);

// What a band is in the assay.
// OffTarget: a product the genome check predicts elsewhere in the genome; the template
// DNA of every genotype carries it, so it shows in every sample lane.
enum class BandKind { Ladder, Control, ForwardAllele, ReverseAllele, OffTarget };

struct GelBand {
    int size = 0;          // bases
    double distance = 0.0; // fraction of the run
    BandKind kind = BandKind::Ladder;
    bool unresolved = false; // closer to a neighbour in its lane than the gel resolves
};

struct GelLane {
    std::string label;          // "Ladder", or the genotype ("A/A", "A/G", "G/G")
    std::vector<GelBand> bands; // largest first
};

// The whole gel of one primer set: the ladder lane, then the three genotype lanes in the
// order of DesignedSet::genotypes; with a genome check, each predicted off-target product
// is a band in every sample lane too (one the size of a band of the lane's own genotype
// runs with that band and is drawn as it).
struct GelLayout {
    GelLane ladder;
    std::array<GelLane, 3> samples;
    Migration migration;
    double agarosePercent = 0.0;
    bool anyUnresolved = false;
    int offTargetBands = 0; // distinct sizes of off-target bands drawn as such
};

GelLayout layoutGel(const DesignedSet& set);

// Label placement: centres pushed apart, in their order, so that consecutive ones are at
// least `gap` apart and all lie within [low, high] when there is room (when there is not,
// they keep the gap and start at low). `centres` must be ascending.
std::vector<double> spreadLabels(std::vector<double> centres, double gap, double low, double high);

// Rows for horizontal labels: each extent [from, to] goes to the first row whose last
// label ends at least `gap` before it starts, taken in the order given (sorted by start).
std::vector<int> stackRows(std::span<const std::pair<double, double>> extents, double gap);

} // namespace zelnor::views
