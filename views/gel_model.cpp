/*
 * Turns a primer set's band sizes into a gel ready to draw, and places labels so that they do not
 * collide. layoutGel leads: it merges each genotype's bands with the predicted off-target sizes,
 * fits one migration line to the ladder and all lanes, picks the agarose percentage, and then
 * flags neighbours which that percentage cannot separate. The order matters, since the line needs
 * the sizes of all lanes and the flags need the percentage. spreadLabels and stackRows work on
 * plain numbers and know nothing of gels. Nothing here keeps state between calls.
 */
#include "views/gel_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zelnor::views {

// The size must be above zero, as it has no logarithm otherwise. With the ladder alone the slope
// is -0.86 / log10(15), about -0.731, and 500 bases run to about 0.419.
double Migration::distance(double sizeBases) const {
    return intercept + slope * std::log10(sizeBases);
}

// The inverse of distance(). It needs a calibrated line, since a default Migration has slope 0 and
// would divide by it.
double Migration::sizeAt(double where) const {
    return std::pow(10.0, (where - intercept) / slope);
}

// Both sizes must be positive and different: equal ones make decades zero and leave the slope
// undefined.
Migration calibrateOnLadder(int smallSize, double smallDistance, int largeSize,
                            double largeDistance) {
    const double decades =
        std::log10(static_cast<double>(largeSize)) - std::log10(static_cast<double>(smallSize));
    Migration line;
    line.slope = (largeDistance - smallDistance) / decades;
    line.intercept = smallDistance - line.slope * std::log10(static_cast<double>(smallSize));
    return line;
}

// Starting from the ladder's ends keeps the two sizes apart even for an empty list. Bands of 80
// and 2000 move the ends to those sizes, and the ladder then runs between them.
Migration gelMigration(std::span<const int> bandSizes) {
    int smallest = ladderSizes.front();
    int largest = ladderSizes.back();
    for (const int size : bandSizes) {
        if (size > 0) {
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
        }
    }
    return calibrateOnLadder(smallest, bottomDistance, largest, topDistance);
}

double resolvableRatio(double agarosePercent) {
    return agarosePercent >= highResolutionPercent ? highResolutionResolvableRatio
                                                   : standardResolvableRatio;
}

namespace {

// Two sizes closer than `ratio` (the larger over the smaller).
bool tooClose(int a, int b, double ratio) {
    // The order of a and b does not matter, and a size of zero or less is close to nothing. At
    // ratio 1.10, 200 and 215 are too close, as 215 < 220; at 1.05 they are not, as the limit is
    // 210.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return low > 0 && static_cast<double>(high) < ratio * static_cast<double>(low);
}

} // namespace

// Sizes are compared only within a lane, since bands in different lanes need no separating. Equal
// sizes run as one band and do not count as close. A smallest of 0 means that no band has been
// seen yet.
double suggestedAgarose(std::span<const std::vector<int>> laneBands) {
    int smallest = 0;
    int largest = 0;
    bool close = false;
    for (const std::vector<int>& lane : laneBands) {
        for (std::size_t i = 0; i < lane.size(); ++i) {
            if (lane[i] <= 0) {
                continue;
            }
            smallest = smallest == 0 ? lane[i] : std::min(smallest, lane[i]);
            largest = std::max(largest, lane[i]);
            for (std::size_t j = i + 1; j < lane.size(); ++j) {
                close = close ||
                        (lane[j] != lane[i] && tooClose(lane[i], lane[j], standardResolvableRatio));
            }
        }
    }
    if (largest == 0 || close) {
        return highResolutionPercent;
    }
    // The firmest gel whose range holds every band; the ranges are listed from the
    // softest gel to the firmest.
    for (auto range = agaroseRanges.rbegin(); range != agaroseRanges.rend(); ++range) {
        if (smallest >= range->smallest && largest <= range->largest) {
            return range->percent;
        }
    }
    // No one gel holds them all: the small bands decide, since they are the ones that run
    // out of a soft gel; below every range only a high-resolution gel keeps them.
    for (auto range = agaroseRanges.rbegin(); range != agaroseRanges.rend(); ++range) {
        if (smallest >= range->smallest) {
            return range->percent;
        }
    }
    return highResolutionPercent;
}

namespace {

// Expects one of the genotype's own sizes: whatever matches neither the outer nor the forward
// product is taken for the reverse allele. The outer product wins when sizes coincide.
BandKind kindOf(const DesignedSet& set, int size) {
    if (size == set.outerProductSize) {
        return BandKind::Control;
    }
    return size == set.forwardProduct.size ? BandKind::ForwardAllele : BandKind::ReverseAllele;
}

// The distinct sizes of the predicted off-target products, largest first.
std::vector<int> offTargetSizes(const DesignedSet& set) {
    // Stays empty when the set has no genome check.
    std::vector<int> sizes;
    if (set.specificity) {
        for (const OffTargetProduct& product : set.specificity->offTargetProducts) {
            if (product.predicted && product.size > 0) {
                sizes.push_back(product.size);
            }
        }
    }
    // std::unique drops only neighbouring duplicates, so the sizes are sorted first.
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

} // namespace

GelLayout layoutGel(const DesignedSet& set) {
    GelLayout gel;
    // Collects the ladder and all sample bands, because one migration line has to serve the whole
    // gel.
    std::vector<int> every(ladderSizes.begin(), ladderSizes.end());
    std::vector<std::vector<int>> lanes;
    const std::vector<int> offTarget = offTargetSizes(set);
    for (const GenotypeBands& genotype : set.genotypes) {
        std::vector<int> sizes = genotype.bands;
        // An off-target size equal to one of the genotype's own merges with it: {450, 300} and
        // {600, 300} become {600, 450, 300}.
        sizes.insert(sizes.end(), offTarget.begin(), offTarget.end());
        std::sort(sizes.begin(), sizes.end(), std::greater<>());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        every.insert(every.end(), sizes.begin(), sizes.end());
        // Moved only after the copy into `every`, since the move gives the contents away.
        lanes.push_back(std::move(sizes));
    }
    gel.migration = gelMigration(every);

    // The ladder is not among the lanes, so its sizes affect the scale of the run but not the
    // percentage.
    gel.agarosePercent = suggestedAgarose(lanes);
    const double ratio = resolvableRatio(gel.agarosePercent);

    gel.ladder.label = "Ladder";
    // Backwards through the ascending sizes, to keep the lane largest first.
    for (auto size = ladderSizes.rbegin(); size != ladderSizes.rend(); ++size) {
        gel.ladder.bands.push_back({*size, gel.migration.distance(*size), BandKind::Ladder, false});
    }
    for (std::size_t lane = 0; lane < gel.samples.size(); ++lane) {
        GelLane& sample = gel.samples[lane];
        sample.label = set.genotypes[lane].genotype;
        // A band of the genotype's own is that band (an off-target product of its size runs
        // with it); any other is an off-target product's.
        const std::vector<int>& own = set.genotypes[lane].bands;
        const auto kind = [&](int size) {
            return std::find(own.begin(), own.end(), size) != own.end() ? kindOf(set, size)
                                                                        : BandKind::OffTarget;
        };
        for (const int size : lanes[lane]) {
            // A size of zero or less has no place on the logarithmic scale and gets no band.
            if (size > 0) {
                sample.bands.push_back({size, gel.migration.distance(size), kind(size), false});
            }
        }
        // The bands are sorted, so comparing neighbours is enough. A pair under 10 % has already
        // raised the gel to 3 %, so only pairs under 5 % are flagged: 310 and 300 are, as 310 <
        // 315.
        for (std::size_t i = 1; i < sample.bands.size(); ++i) {
            if (tooClose(sample.bands[i - 1].size, sample.bands[i].size, ratio)) {
                sample.bands[i - 1].unresolved = true;
                sample.bands[i].unresolved = true;
                gel.anyUnresolved = true;
            }
        }
    }
    // Counts a size once however many lanes show it, and not at all when it coincides with an own
    // band in all three.
    for (const int size : offTarget) {
        const bool shown =
            std::any_of(gel.samples.begin(), gel.samples.end(), [&](const GelLane& l) {
                return std::any_of(l.bands.begin(), l.bands.end(), [&](const GelBand& band) {
                    return band.size == size && band.kind == BandKind::OffTarget;
                });
            });
        gel.offTargetBands += shown ? 1 : 0;
    }
    return gel;
}

std::vector<double> spreadLabels(std::vector<double> centres, double gap, double low, double high) {
    // back() and size() - 1 below need at least one entry.
    if (centres.empty()) {
        return centres;
    }
    // Down from the first, then back up from the last when the run overshoots `high`, then
    // down again from `low` so that the gap always holds.
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double floor = i == 0 ? low : centres[i - 1] + gap;
        centres[i] = std::max(centres[i], floor);
    }
    // With gap 10 and high 200, 194 and 198 first become 194 and 204; this pulls the last to 200
    // and the loop below moves the first up to 190.
    centres.back() = std::min(centres.back(), high);
    for (std::size_t i = centres.size() - 1; i-- > 0;) {
        centres[i] = std::min(centres[i], centres[i + 1] - gap);
    }
    // Without enough room the upward pass can end above `low`. This pass restores the start and
    // the gap, and lets the last labels run past `high`.
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double floor = i == 0 ? low : centres[i - 1] + gap;
        centres[i] = std::max(centres[i], floor);
    }
    return centres;
}

std::vector<int> stackRows(std::span<const std::pair<double, double>> extents, double gap) {
    std::vector<std::size_t> order(extents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indices and not the extents, so that rows can be returned in the caller's order. Equal
    // starts keep that order too.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return extents[a].first < extents[b].first;
    });
    std::vector<int> rows(extents.size(), 0);
    std::vector<double> rowEnds;
    for (const std::size_t item : order) {
        std::size_t row = 0;
        // With gap 10, the extents 0 to 100, 50 to 120 and 115 to 200 get rows 0, 1 and 0: 50 is
        // less than 110, but 115 is not.
        while (row < rowEnds.size() && rowEnds[row] + gap > extents[item].first) {
            ++row;
        }
        if (row == rowEnds.size()) {
            rowEnds.push_back(extents[item].second);
        } else {
            rowEnds[row] = extents[item].second;
        }
        rows[item] = static_cast<int>(row);
    }
    return rows;
}

} // namespace zelnor::views
