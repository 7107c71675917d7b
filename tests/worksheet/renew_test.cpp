// Renew on the window: the problem table, the rulers, the order of the writes, a new set at
// every call.
#include <gtest/gtest.h>
#include <QString>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "named_rows.h"
#include "settings_support.h"
#include "value_grid.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using settings_test::RenewCounter;

// ---------------------------------------------------------------------------------------------
// Renew on the window

class RenewForm : public testing::Test {
protected:
    // A fixed seed makes each test draw the same problems on every run.
    void SetUp() override { m_form.SetRandomSeed(424242); }

    // Problems as the table holds them, column by column.
    std::vector<std::pair<int, int>> tableProblems() const {
        // Pairs are length first, then start, as in rows 1 and 2 of the table. toInt() turns text
        // that is no number into 0.
        std::vector<std::pair<int, int>> problems;
        for (int c = 1; c <= 6; ++c)
            problems.emplace_back(m_form.StringGrid1->Cells(c, 1).toInt(),
                                  m_form.StringGrid1->Cells(c, 2).toInt());
        return problems;
    }

    TFormOxtavel m_form;
};

TEST_F(RenewForm, TableHasItsHeadingsAndHoldsExactlyTheRulersNumbers) {
    // Twenty rounds show that the headings survive repeated renews and that the numbers are
    // replaced each time, not just on the first call.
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
    // Each ruler gets its odd values before its handler is attached, so this preparation is not
    // recorded. The values are read back instead of assuming 199, since a ruler may adjust what it
    // is given.
    for (std::size_t i = 0; i < 6; ++i) {
        rulers[i]->SetBarLength(199);
        rulers[i]->SetBarStartPoint(199);
        last[i] = {rulers[i]->BarLength(), rulers[i]->BarStartPoint()};
        // The index is captured by value because the handler runs after the loop has moved on; the
        // lists are captured by reference so that all six handlers write to one record.
        rulers[i]->SetOnChange([&, i](QObject* sender) {
            EXPECT_EQ(sender, rulers[i]);
            const settings_test::Bar now{rulers[i]->BarLength(), rulers[i]->BarStartPoint()};
            // A notification does not say what changed, so the handler compares with the last
            // state it saw and then stores the new one.
            if (now.length != last[i].length) writes.push_back("length " + std::to_string(i + 1));
            if (now.start != last[i].start) writes.push_back("start " + std::to_string(i + 1));
            last[i] = now;
        });
    }
    m_form.Renew(nullptr);
    // The window belongs to the fixture and outlives this function, whereas the handlers refer to
    // its local variables; they are removed before those go out of scope.
    for (TMeasure* ruler : rulers) ruler->SetOnChange({});

    const std::vector<std::string> expected = {"length 1", "length 2", "length 3", "length 4",
                                               "length 5", "length 6", "start 1",  "start 2",
                                               "start 3",  "start 4",  "start 5",  "start 6"};
    EXPECT_EQ(writes, expected);
}

TEST_F(RenewForm, ConsecutiveCallsWithTheSameSeedBaseGiveDifferentSets) {
    // The first comparison is with the problems the table holds before any call made here.
    auto previous = tableProblems();
    for (int round = 0; round < 50; ++round) {
        m_form.Renew(nullptr);
        const auto current = tableProblems();
        // Whole sets are compared: a single bar may well repeat from one call to the next.
        EXPECT_NE(current, previous) << "call " << round;
        previous = current;
    }
}

// The calls alternate between two windows, so this also shows that each keeps its own sequence;
// with a shared one, the second window would continue where the first had stopped.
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
    // Emptied first, so the test can't pass on a caption that was there already.
    m_form.LabelHyoudai1->SetCaption(QString());
    m_form.Renew(nullptr);
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(), settings_test::DefaultSummary());
}

TEST_F(RenewForm, CommitsAFieldBeingTypedInBeforeItReadsTheLimits) {
    settings_test::TypeInto(m_form.SpinEditStandard, QStringLiteral("30"));
    // The typed 30 must still be pending here, or the test would not show that it is Renew that
    // commits it.
    ASSERT_EQ(m_form.SpinEditStandard->Value(), 0);
    m_form.Renew(nullptr);
    EXPECT_EQ(m_form.SpinEditStandard->Value(), 30);
    // With no spread, each bar starts exactly at the standard start; limits read before the commit
    // would have given 0.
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
    // How far starts may run past the standard start, in whole steps: standard 20, spread 15 and
    // step 5 give 20, 25, 30 and 35.
    int spread;
    // First value, last value and step of what the rulers must show, after any raising to the
    // scale minimum.
    Grid starts;
    Grid lengths;
};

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
    // Confirms that the handlers left these settings as written; otherwise the expected values
    // would belong to other limits.
    ASSERT_EQ(form.SpinEditMMMin->Value(), row.lengthMin);
    ASSERT_EQ(form.SpinEditWidth->Value(), row.spread);
    const int farEnd = std::min(form.SpinEditMMMax->Value(), form.Measure1->ScaleMax());

    std::set<int> starts;
    std::set<int> lengths;
    // 500 rounds of six bars give 3000 draws. The largest expected set, 0 to 200 in twos, has 101
    // values, so each comes up about 30 times on average if they are equally likely.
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
    // Equality of the sets works both ways: no value outside the limits, and none within them that
    // is never drawn.
    EXPECT_EQ(starts, valuesOf(row.starts));
    EXPECT_EQ(lengths, valuesOf(row.lengths));
}

// In the rows, n is the scale maximum plus 1, less the standard start and the spread, and lengths
// stay below it. With 20 and 9, n is 172, so steps of ten stop at 170. The spread counts in full
// even when it is shorter than a step and the starts never leave 20. Lengths are stepped from the
// minimum, which is why a minimum of 1 in twos gives odd lengths.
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
    rowName<FormRenewRow>);

TEST(RenewCounterProbe, CountsOneForEachCall) {
    TFormOxtavel form;
    // Attached to the ruler whose start is written last; a renew that writes both length and start
    // must still count once.
    RenewCounter counter(form.Measure6);
    for (int i = 0; i < 7; ++i) form.Renew(nullptr);
    EXPECT_EQ(counter.Count(), 7);
}

}  // namespace
