// Problems: one draw within the teacher's limits and the rulers' scale, and Renew on the
// window (problem table, rulers, order of the writes, a new set at every call).
#include <QString>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "settings_support.h"
#include "worksheet/problems.h"

namespace {

using settings_test::RenewCounter;
using settings_test::RowName;

// The values lo, lo + grid, ..., hi.
struct Grid {
    int lo;
    int hi;
    int grid;
};

std::set<int> valuesOf(Grid g) {
    std::set<int> values;
    for (int v = g.lo; v <= g.hi; v += g.grid) values.insert(v);
    return values;
}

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

void PrintTo(const DrawRow& row, std::ostream* os) {
    *os << row.name;
}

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
    RowName<DrawRow>);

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

// ---------------------------------------------------------------------------------------------
// Renew on the window

class RenewForm : public testing::Test {
protected:
    void SetUp() override { m_form.SetRandomSeed(424242); }

    // Problems as the table holds them, column by column.
    std::vector<std::pair<int, int>> tableProblems() const {
        std::vector<std::pair<int, int>> problems;
        for (int c = 1; c <= 6; ++c)
            problems.emplace_back(m_form.StringGrid1->Cells(c, 1).toInt(),
                                  m_form.StringGrid1->Cells(c, 2).toInt());
        return problems;
    }

    TFormOxtavel m_form;
};

TEST_F(RenewForm, TableHasItsHeadingsAndHoldsExactlyTheRulersNumbers) {
    for (int round = 0; round < 20; ++round) {
        m_form.Renew(nullptr);
        const TStringGrid& grid = *m_form.StringGrid1;
        EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("乱数"));
        EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("長さ"));
        EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("始点"));
        EXPECT_EQ(grid.ColWidths(0), 36);
        EXPECT_FALSE(grid.Visible());
        const auto rulers = m_form.Rulers();
        for (int c = 1; c <= 6; ++c) {
            EXPECT_EQ(grid.Cells(c, 0), QString::number(c));
            EXPECT_EQ(grid.Cells(c, 1), QString::number(rulers[c - 1]->BarLength()))
                << "column " << c;
            EXPECT_EQ(grid.Cells(c, 2), QString::number(rulers[c - 1]->BarStartPoint()))
                << "column " << c;
        }
    }
}

TEST_F(RenewForm, WritesEveryLengthBeforeAnyStartRulerByRuler) {
    const auto rulers = m_form.Rulers();
    // Odd lengths and a start of 199 are never drawn with the defaults (even lengths, start 0),
    // so each of the twelve writes changes its ruler and notifies.
    std::vector<std::string> writes;
    std::vector<settings_test::Bar> last(6);
    for (std::size_t i = 0; i < 6; ++i) {
        rulers[i]->SetBarLength(199);
        rulers[i]->SetBarStartPoint(199);
        last[i] = {rulers[i]->BarLength(), rulers[i]->BarStartPoint()};
        rulers[i]->SetOnChange([&, i](QObject* sender) {
            EXPECT_EQ(sender, rulers[i]);
            const settings_test::Bar now{rulers[i]->BarLength(), rulers[i]->BarStartPoint()};
            if (now.length != last[i].length) writes.push_back("length " + std::to_string(i + 1));
            if (now.start != last[i].start) writes.push_back("start " + std::to_string(i + 1));
            last[i] = now;
        });
    }
    m_form.Renew(nullptr);
    for (TMeasure* ruler : rulers) ruler->SetOnChange({});

    const std::vector<std::string> expected = {"length 1", "length 2", "length 3", "length 4",
                                               "length 5", "length 6", "start 1",  "start 2",
                                               "start 3",  "start 4",  "start 5",  "start 6"};
    EXPECT_EQ(writes, expected);
}

TEST_F(RenewForm, ConsecutiveCallsWithTheSameSeedBaseGiveDifferentSets) {
    auto previous = tableProblems();
    for (int round = 0; round < 50; ++round) {
        m_form.Renew(nullptr);
        const auto current = tableProblems();
        EXPECT_NE(current, previous) << "call " << round;
        previous = current;
    }
}

TEST(RenewSeed, SameSeedBaseRepeatsTheSameSequenceOfSets) {
    TFormOxtavel a;
    TFormOxtavel b;
    a.SetRandomSeed(31337);
    b.SetRandomSeed(31337);
    for (int round = 0; round < 5; ++round) {
        a.Renew(nullptr);
        b.Renew(nullptr);
        EXPECT_EQ(settings_test::BarsOf(a), settings_test::BarsOf(b)) << "call " << round;
    }
}

TEST_F(RenewForm, RedisplaysTheSettingsLine) {
    m_form.LabelHyoudai1->SetCaption(QString());
    m_form.Renew(nullptr);
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(), settings_test::DefaultSummary());
}

TEST_F(RenewForm, CommitsAFieldBeingTypedInBeforeItReadsTheLimits) {
    settings_test::TypeInto(m_form.SpinEditStandard, QStringLiteral("30"));
    ASSERT_EQ(m_form.SpinEditStandard->Value(), 0);
    m_form.Renew(nullptr);
    EXPECT_EQ(m_form.SpinEditStandard->Value(), 30);
    for (const auto& bar : settings_test::BarsOf(m_form)) EXPECT_EQ(bar.start, 30);
}

// Renew with settings made through the panel: every set keeps to the limits, and many sets
// together reach every value the limits allow.
struct FormRenewRow {
    std::string name;
    int stepItem;  // 0 .. 3 for 1, 2, 5, 10 mm
    int scaleMax;
    int scaleMin;
    int lengthMin;
    int standard;
    int spread;
    Grid starts;
    Grid lengths;
};

void PrintTo(const FormRenewRow& row, std::ostream* os) {
    *os << row.name;
}

class RenewWithSettings : public testing::TestWithParam<FormRenewRow> {};

TEST_P(RenewWithSettings, EverySetKeepsToTheLimitsAndTogetherTheyReachThem) {
    const FormRenewRow& row = GetParam();
    TFormOxtavel form;
    form.SetRandomSeed(777);
    // Written in an order that needs no correction by the handlers.
    form.RadioGroupDivisionRandom->SetItemIndex(row.stepItem);
    form.SpinEditMeasureMax->SetValue(row.scaleMax);
    form.SpinEditMeasureMin->SetValue(row.scaleMin);
    form.SpinEditMMMin->SetValue(row.lengthMin);
    form.SpinEditStandard->SetValue(row.standard);
    form.SpinEditWidth->SetValue(row.spread);
    ASSERT_EQ(form.SpinEditMMMin->Value(), row.lengthMin);
    ASSERT_EQ(form.SpinEditWidth->Value(), row.spread);
    const int farEnd = std::min(form.SpinEditMMMax->Value(), form.Measure1->ScaleMax());

    std::set<int> starts;
    std::set<int> lengths;
    for (int round = 0; round < 500; ++round) {
        form.Renew(nullptr);
        const auto rulers = form.Rulers();
        for (int c = 1; c <= 6; ++c) {
            const TMeasure& ruler = *rulers[c - 1];
            ASSERT_EQ(form.StringGrid1->Cells(c, 1), QString::number(ruler.BarLength()));
            ASSERT_EQ(form.StringGrid1->Cells(c, 2), QString::number(ruler.BarStartPoint()));
            ASSERT_GE(ruler.BarStartPoint(), ruler.ScaleMin());
            ASSERT_LE(ruler.BarStartPoint() + ruler.BarLength(), farEnd);
            starts.insert(ruler.BarStartPoint());
            lengths.insert(ruler.BarLength());
        }
    }
    EXPECT_EQ(starts, valuesOf(row.starts));
    EXPECT_EQ(lengths, valuesOf(row.lengths));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenewWithSettings,
    testing::Values(
        FormRenewRow{"Defaults", 1, 200, 0, 0, 0, 0, {0, 0, 1}, {0, 200, 2}},
        // n = 200 + 1 - 20 - 9 = 172.
        FormRenewRow{"StepTenSpreadBelowTen", 3, 200, 0, 0, 20, 9, {20, 20, 1}, {0, 170, 10}},
        FormRenewRow{"LengthMinimumOneStepTwo", 1, 200, 0, 1, 0, 0, {0, 0, 1}, {1, 199, 2}},
        // n = 200 + 1 - 20 - 15 = 166.
        FormRenewRow{"SpreadWithStandardStart", 2, 200, 0, 0, 20, 15, {20, 35, 5}, {0, 165, 5}},
        // Starts move to 40; lengths 0 .. 160 in twos, raised to 40 by the ruler.
        FormRenewRow{"RaisedScaleMinimum", 1, 200, 40, 0, 0, 0, {40, 40, 1}, {40, 160, 2}},
        // The longest bar follows the scale down to 150; n = 150 + 1 - 10 - 10 = 131.
        FormRenewRow{"LoweredScaleMaximum", 1, 150, 0, 0, 10, 10, {10, 20, 2}, {0, 130, 2}}),
    RowName<FormRenewRow>);

TEST(RenewCounterProbe, CountsOneForEachCall) {
    TFormOxtavel form;
    RenewCounter counter(form.Measure6);
    for (int i = 0; i < 7; ++i) form.Renew(nullptr);
    EXPECT_EQ(counter.Count(), 7);
}

}  // namespace
