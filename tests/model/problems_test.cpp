// One problem drawn within the teacher's limits and the rulers' scale, and the seeds of the
// draws.
#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/problems.h"
#include "named_rows.h"
#include "value_grid.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Where a bar may end: at the scale's end and at the length maximum, whichever comes first.
int farEndLimit(const ProblemLimits& l) {
    return std::min(l.lengthMax, l.scaleMax);
}

// A bar fits on the scale only if the ruler's shortest length (its scale minimum) fits after
// its first start point (the scale minimum too).
bool barCanFit(const ProblemLimits& l) {
    return 2 * l.scaleMin <= farEndLimit(l);
}

// ---------------------------------------------------------------------------------------------
// One draw: DrawProblem with a seeded generator, thousands of draws per row

struct DrawRow {
    std::string name;
    ProblemLimits limits;  // lengthMin, lengthMax, standardStart, spread, step, scaleMin, scaleMax
    Grid starts;           // exactly the start points drawn
    Grid lengths;          // exactly the lengths drawn, when the length range is not empty
    // The length range is empty (length minimum + start + spread beyond the far end): the far
    // end wins, every length is the minimum where it fits and shorter where it would not.
    bool lengthFollowsStart = false;
};

class DrawProblemTable : public testing::TestWithParam<DrawRow> {};

constexpr int kDrawsPerRow = 20000;

TEST_P(DrawProblemTable, DrawsWholeRangesOnTheStepGridAndKeepsTheBarOnTheScale) {
    const DrawRow& row = GetParam();
    const ProblemLimits& l = row.limits;
    std::mt19937_64 generator(20240601);
    std::set<int> starts;
    std::set<int> lengths;
    for (int i = 0; i < kDrawsPerRow; ++i) {
        const Problem p = DrawProblem(generator, l);
        starts.insert(p.start);
        lengths.insert(p.length);
        // The ruler's own ranges.
        ASSERT_GE(p.length, l.scaleMin) << "draw " << i;
        ASSERT_LE(p.length, l.scaleMax) << "draw " << i;
        ASSERT_GE(p.start, l.scaleMin) << "draw " << i;
        ASSERT_LE(p.start, l.scaleMax) << "draw " << i;
        if (barCanFit(l)) {
            ASSERT_LE(p.start + p.length, farEndLimit(l))
                << "draw " << i << ": start " << p.start << ", length " << p.length;
        }
        if (row.lengthFollowsStart) {
            ASSERT_EQ(p.length, std::min(l.lengthMin, farEndLimit(l) - p.start))
                << "draw " << i << ": start " << p.start;
        }
    }
    EXPECT_EQ(starts, valuesOf(row.starts));
    if (!row.lengthFollowsStart) {
        EXPECT_EQ(lengths, valuesOf(row.lengths));
    }
}

// n = length maximum - length minimum + 1 - start - spread; the length offset is drawn from
// 0 .. n - 1, the start offset from 0 .. spread, and each is rounded down to the step.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawProblemTable,
    testing::Values(
        // n = 201: even offsets 0 .. 200.
        DrawRow{"DefaultsGiveEvenLengthsUpTo200AndStartZero",
                {0, 200, 0, 0, 2, 0, 200},
                {0, 0, 1},
                {0, 200, 2}},
        // n = 150 - 20 + 1 - 30 = 101.
        DrawRow{"SpreadZeroStartsEveryBarAtTheStandardStart",
                {20, 150, 30, 0, 1, 0, 200},
                {30, 30, 1},
                {20, 120, 1}},
        // Start offsets 0 .. 9 round down to 0; n = 200 + 1 - 20 - 9 = 172, offsets to 170.
        DrawRow{"StepTenWithSpreadBelowTenKeepsTheStandardStart",
                {0, 200, 20, 9, 10, 0, 200},
                {20, 20, 1},
                {0, 170, 10}},
        // n = 150 - 100 + 1 - 40 - 10 = 1.
        DrawRow{"RangeOfOneGivesTheMinimumLength",
                {100, 150, 40, 10, 1, 0, 200},
                {40, 50, 1},
                {100, 100, 1}},
        // n = 0: a start of 51 leaves room for 99 only.
        DrawRow{"EmptyRangeOfZeroShortensOnlyWhereTheFarEndWouldPass",
                {100, 150, 41, 10, 1, 0, 200},
                {41, 51, 1},
                {},
                true},
        // n = -19: starts 60 .. 70 leave 90 .. 80.
        DrawRow{"NegativeRangeEndsEveryBarAtTheLengthMaximum",
                {100, 150, 60, 10, 1, 0, 200},
                {60, 70, 1},
                {},
                true},
        // A negative spread draws no start offset; n = 196, but the far end stops at 200.
        DrawRow{"NegativeSpreadStartsAtTheStandardStart",
                {0, 200, 10, -5, 1, 0, 200},
                {10, 10, 1},
                {0, 190, 1}},
        // n = 200: even offsets 0 .. 198 on top of the odd minimum.
        DrawRow{"LengthMinimumOneWithStepTwoGivesOddLengths",
                {1, 200, 0, 0, 2, 0, 200},
                {0, 0, 1},
                {1, 199, 2}},
        // n = 200 + 1 - 20 - 15 = 166: offsets 0 .. 165 in fives.
        DrawRow{"SpreadAboveTheStandardStartInSteps",
                {0, 200, 20, 15, 5, 0, 200},
                {20, 35, 5},
                {0, 165, 5}},
        // Offsets only are rounded: the results lie on 3 + 5k and 7 + 5k; n = 181.
        DrawRow{"OnlyTheOffsetsAreRoundedToTheStep",
                {3, 200, 7, 10, 5, 0, 200},
                {7, 17, 5},
                {3, 183, 5}},
        // Starts move onto a scale beginning at 50; n = 200 - 50 + 1 - 50 - 10 = 91.
        DrawRow{"StartsNeverLieLeftOfARaisedScaleMinimum",
                {50, 200, 0, 10, 1, 50, 200},
                {50, 60, 1},
                {50, 140, 1}},
        // The far end stops at the scale's end 150: n = 150 + 1 - 20 = 131.
        DrawRow{"FarEndStopsAtALoweredScaleMaximum",
                {0, 200, 0, 20, 1, 0, 150},
                {0, 20, 1},
                {0, 130, 1}},
        // Starts 60 .. 90; n = 111, lengths below 60 are raised by the ruler.
        DrawRow{"LengthsBelowTheScaleMinimumAreRaisedAndStillFit",
                {0, 200, 0, 30, 1, 60, 200},
                {60, 90, 1},
                {60, 110, 1}},
        // No bar of at least 150 fits after 150 on a scale ending at 200: the shortest bar
        // the ruler allows, at the scale's first position.
        DrawRow{"ScaleTooShortForAnyBarGivesTheShortestBarAtTheStart",
                {0, 200, 0, 0, 1, 150, 200},
                {150, 150, 1},
                {150, 150, 1}}),
    rowName<DrawRow>);

// Uniform offsets, rounded down: with n = 201 and step 2 each even offset below 200 has the
// chance 2/201 and 200 has 1/201.
TEST(DrawProblem, OffsetsAreUniformBeforeRounding) {
    const ProblemLimits limits{0, 200, 0, 0, 2, 0, 200};
    std::mt19937_64 generator(7);
    constexpr int kDraws = 60300;
    std::map<int, int> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[DrawProblem(generator, limits).length];
    ASSERT_EQ(counts.size(), 101u);
    for (const auto& [length, count] : counts) {
        const double expected = kDraws * (length == 200 ? 1.0 : 2.0) / 201.0;
        EXPECT_NEAR(count, expected, expected * 0.25) << "length " << length;
    }
}

TEST(DrawProblem, SameGeneratorStateGivesTheSameProblem) {
    const ProblemLimits limits{0, 200, 10, 20, 1, 0, 200};
    std::mt19937_64 a(99);
    std::mt19937_64 b(99);
    for (int i = 0; i < 100; ++i) {
        const Problem pa = DrawProblem(a, limits);
        const Problem pb = DrawProblem(b, limits);
        ASSERT_EQ(pa.length, pb.length);
        ASSERT_EQ(pa.start, pb.start);
    }
}

}  // namespace

namespace {

// Consecutive counters from one base give seeds far apart, and the same pair the same seed.
TEST(ProblemSeed, SpreadsConsecutiveCountersAndRepeatsForTheSamePair) {
    constexpr std::uint64_t kBase = 1700000000000ull;
    std::set<std::uint64_t> seeds;
    for (std::uint64_t counter = 1; counter <= 1000; ++counter) {
        const std::uint64_t seed = ProblemSeed(kBase, counter);
        EXPECT_EQ(seed, ProblemSeed(kBase, counter));
        // Neighbouring counters differ in many bits, not only the lowest.
        EXPECT_GE(std::popcount(seed ^ ProblemSeed(kBase, counter + 1)), 12) << counter;
        seeds.insert(seed);
    }
    EXPECT_EQ(seeds.size(), 1000u);
}

}  // namespace
