// A set code's sheets, pinned: the guide promises that the same code with the same settings
// gives the same sheets, and teachers remake a lost answer key from the code on a pupil's sheet,
// in whatever version of the program they have then. These values were read once from the
// program and must never change: a change to the seeds or to the drawing of problems that moves
// them breaks every set code already printed.
#include <gtest/gtest.h>
#include <string>

#include "named_rows.h"
#include "problem_cells.h"
#include "settings_support.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using settings_test::Bar;
using settings_test::BarsOf;

const QString kCode = QStringLiteral("7K2MQX");

struct SheetRow {
    std::string name;
    void (*settings)(TFormOxtavel&);  // on a window after start-up
    int sheet;
    std::array<Bar, 6> bars;  // length and start of Measure1 .. Measure6, millimetres
};

// The settings at start-up: a 2 mm step, lengths 0 .. 200, every bar from 0.
void startUp(TFormOxtavel&) {}

// Millimetres, lengths 15 .. 150, bars starting 20 ± 10 mm, so that the starts are drawn too.
void movingStart(TFormOxtavel& form) {
    form.RadioGroupDivisionRandom->SetItemIndex(0);
    form.SpinEditMMMin->SetValue(15);
    form.SpinEditMMMax->SetValue(150);
    form.SpinEditStandard->SetValue(20);
    form.SpinEditWidth->SetValue(10);
}

class SetCodeSheet : public testing::TestWithParam<SheetRow> {};

TEST_P(SetCodeSheet, HasTheProblemsItAlwaysHad) {
    TFormOxtavel form;
    GetParam().settings(form);
    form.DrawSetSheet(kCode, GetParam().sheet);
    EXPECT_EQ(BarsOf(form), GetParam().bars);
    QStringList cells;
    for (const Bar& bar : GetParam().bars)
        cells << QString::number(bar.length) << QString::number(bar.start);
    EXPECT_EQ(problemCells(form), cells);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetCodeSheet,
    testing::Values(SheetRow{"StartUpSheet1",
                             startUp,
                             1,
                             {{{144, 0}, {106, 0}, {144, 0}, {126, 0}, {168, 0}, {168, 0}}}},
                    SheetRow{"StartUpSheet3",
                             startUp,
                             3,
                             {{{196, 0}, {198, 0}, {38, 0}, {128, 0}, {48, 0}, {86, 0}}}},
                    SheetRow{"MovingStartSheet1",
                             movingStart,
                             1,
                             {{{91, 25}, {91, 26}, {104, 29}, {110, 22}, {118, 28}, {20, 29}}}},
                    SheetRow{"MovingStartSheet3",
                             movingStart,
                             3,
                             {{{119, 30}, {35, 27}, {40, 24}, {26, 30}, {108, 24}, {86, 23}}}}),
    rowName<SheetRow>);

}  // namespace
