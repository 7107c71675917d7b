// Start-up and reset: the window's default state after the first start and after a double
// click on its background, from several states the teacher may have left it in.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <set>
#include <string>

#include "named_rows.h"
#include "settings_support.h"
#include "worksheet/sheet_view.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using settings_test::DefaultLook;
using settings_test::LookOf;
using settings_test::RenewCounter;
using settings_test::RulerLook;

// The settings line after the first start and after a reset with every control at its default.
const QString kDefaultLine = QStringLiteral(
    "両端の余白:あり, 線:1mmごと, 目盛の数字・記号:1cmごと、連続, 目盛の範囲:0～200mm, "
    "盤の色:clBtnFace,最小値:0, 棒の長さの最大値:200, 刻み:2mm, 棒の始点:0±0mm,棒の色:黒, "
    "単位:センチメートル");

// Goes through the button's own click rather than setting the index, so the choice arrives as a
// user's would. Indexes count from 0 and match ItemIndex().
void clickItem(TRadioGroup* group, int index) {
    group->Button(index)->click();
}

// One spin field's value together with its limits and step. Comparing the four as a unit lets one
// EXPECT_EQ catch a limit that moved while the value stayed right.
struct SpinState {
    int value;
    int minValue;
    int maxValue;
    int increment;
    bool operator==(const SpinState&) const = default;
};

// googletest finds this through the argument's namespace, so it has to stay in the same namespace
// as SpinState; without it a failing row would print raw bytes.
void PrintTo(const SpinState& s, std::ostream* os) {
    *os << "{value " << s.value << ", limits " << s.minValue << ".." << s.maxValue << ", increment "
        << s.increment << "}";
}

// The braces fill SpinState by position, so this order must follow the order in which its members
// are declared.
SpinState stateOf(const TSpinEdit* edit) {
    return {edit->Value(), edit->MinValue(), edit->MaxValue(), edit->Increment()};
}

// The panel's choices at their defaults: margins, figures every centimetre, 1 mm ticks,
// centimetres, 2 mm steps, black bars, button-face boards.
void expectDefaultChoices(const TFormOxtavel& form) {
    EXPECT_TRUE(form.CheckBoxMarginHorizontal->Checked());
    EXPECT_EQ(form.RadioGroupBoardCharacter->ItemIndex(), 0);
    EXPECT_EQ(form.RadioGroupLine->ItemIndex(), 0);
    EXPECT_EQ(form.RadioGroupUnit->ItemIndex(), 0);
    // Index 1 is the 2 mm step that DivisionStep() confirms below; index 3, which the reset rows
    // click, is the 10 mm step.
    EXPECT_EQ(form.RadioGroupDivisionRandom->ItemIndex(), 1);
    EXPECT_EQ(form.RadioGroupBarColor->ItemIndex(), 3);
    EXPECT_EQ(form.RadioGroupBackGroundColor->ItemIndex(), 0);
    EXPECT_EQ(form.DivisionStep(), 2);
}

// Holds all the rulers to one look, so a setting that reached only some of them fails. The message
// counts from 1 because the rulers' names start at Measure1.
void expectRulers(const TFormOxtavel& form, const RulerLook& expected) {
    const auto rulers = form.Rulers();
    for (std::size_t i = 0; i < rulers.size(); ++i)
        EXPECT_EQ(LookOf(*rulers[i]), expected) << "Measure" << i + 1;
}

void expectAnswerBlanksInCentimetres(const TFormOxtavel& form) {
    for (const TSheetLabel* blank : form.AnswerLabels())
        EXPECT_EQ(blank->Caption(), QString(8, u' ') + QStringLiteral("センチメートル"));
    EXPECT_EQ(form.Label00->Caption(), QStringLiteral("何センチメートルでしょう。"));
    EXPECT_EQ(form.Label001->Caption(), QStringLiteral(" な ん"));
}

// Headings, and in columns 1 .. columns the numbers the rulers show.
void expectTable(const TFormOxtavel& form, int columns) {
    // Cells takes the column first, then the row: column 0 holds the row headings and row 0 the
    // ruler numbers.
    const TStringGrid& grid = *form.StringGrid1;
    EXPECT_FALSE(grid.Visible());
    EXPECT_EQ(grid.ColWidths(0), 36);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("乱数"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("長さ"));
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("始点"));
    const auto rulers = form.Rulers();
    // The number headings are checked in all six columns, but the values only up to the given
    // count. Column c belongs to rulers[c - 1], since column 0 is taken by the headings.
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(grid.Cells(c, 0), QString::number(c));
        if (c > columns) continue;
        EXPECT_EQ(grid.Cells(c, 1), QString::number(rulers[c - 1]->BarLength())) << c;
        EXPECT_EQ(grid.Cells(c, 2), QString::number(rulers[c - 1]->BarStartPoint())) << c;
    }
}

// The constructor alone must bring about this state: the form is never shown and no control is
// touched before the checks.
TEST(FirstStart, GivesTheWholeDefaultStateAndSettingsLine) {
    TFormOxtavel form;

    EXPECT_EQ(form.LabelHyoudai1->Caption(), kDefaultLine);
    // The pieces join up to stretches of the default line: the two scale texts, for example, give
    // "目盛の範囲:0～200mm, ".
    const TSettingsSummary& s = form.SettingsSummary();
    EXPECT_EQ(s.ScaleMinText, QStringLiteral("目盛の範囲:0"));
    EXPECT_EQ(s.ScaleMaxText, QStringLiteral("～200mm, "));
    EXPECT_EQ(s.BarMinText, QStringLiteral("最小値:0, "));
    EXPECT_EQ(s.BarMaxText, QStringLiteral("棒の長さの最大値:200, "));
    EXPECT_EQ(s.StartText, QStringLiteral("棒の始点:0"));
    EXPECT_EQ(s.SpreadText, QStringLiteral("±0mm,"));

    expectDefaultChoices(form);
    // The layout gives the rulers English captions; the unit choice makes them Japanese.
    expectRulers(form, DefaultLook());
    EXPECT_EQ(stateOf(form.SpinEditMeasureMax), (SpinState{200, 0, 1000, 10}));
    EXPECT_EQ(stateOf(form.SpinEditMeasureMin), (SpinState{0, 0, 200, 10}));
    EXPECT_EQ(stateOf(form.SpinEditMMMax), (SpinState{200, 0, 200, 2}));
    EXPECT_EQ(stateOf(form.SpinEditMMMin), (SpinState{0, 0, 200, 2}));
    EXPECT_EQ(stateOf(form.SpinEditStandard), (SpinState{0, 0, 100, 2}));
    EXPECT_EQ(stateOf(form.SpinEditWidth), (SpinState{0, 0, 100, 2}));

    EXPECT_EQ(form.SheetView()->palette().color(QPalette::Window), QColor(Qt::white));
    // isHidden() is asked instead of isVisible() because the form is not shown: isVisible() would
    // be false for its children whatever the program had set.
    EXPECT_FALSE(form.GroupBoxStart->isHidden());
    EXPECT_TRUE(form.ButtonStart->isHidden());
    expectAnswerBlanksInCentimetres(form);
    expectTable(form, 6);
    for (const TMeasure* ruler : form.Rulers()) {
        // With start 0 and spread 0 there is only one possible start. Lengths go up from the
        // shortest bar, 0, in 2 mm steps, so they are even.
        EXPECT_EQ(ruler->BarStartPoint(), 0);
        EXPECT_EQ(ruler->BarLength() % 2, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Reset by a double click, from states the teacher may leave

struct ResetRow {
    std::string name;
    // Runs on a finished form before the renew counter is attached, so problems drawn here do not
    // count towards renews.
    std::function<void(TFormOxtavel&)> prepare;
    QString line;
    // Serves twice: as the value of the scale maximum and as the upper limit expected for the
    // longest-bar field.
    int scaleMax;
    int scaleMin;
    // Limits where a bar may end, its start included, not just its length.
    int longest;
    int shortest;
    int start;
    int spread;
    bool panelShown;
    bool openButtonShown;
    int renews;  // sets of problems drawn by the reset
};

class Reset : public testing::TestWithParam<ResetRow> {};

// Order matters: seed, prepare, attach the counter, then reset. The ranges come from the row,
// while the choices are compared with the same defaults for all rows.
TEST_P(Reset, BringsEveryChoiceBackAndKeepsTheRanges) {
    const ResetRow& row = GetParam();
    TFormOxtavel form;
    // Fixes the draws made by the preparation and the reset, so a failing row fails the same way
    // again. The constructor has already drawn by now.
    form.SetRandomSeed(2718);
    row.prepare(form);
    RenewCounter renews(form.Measure6);

    // Calls the handler directly, without a mouse event; the ResetByMouse tests cover the way from
    // the mouse to the handler.
    form.FormDblClick(&form);

    EXPECT_EQ(form.LabelHyoudai1->Caption(), row.line);
    // The literal above pins the exact wording; this second check ties the line to the form's
    // state after the reset.
    EXPECT_EQ(form.LabelHyoudai1->Caption(), settings_test::ExpectedSummary(form));
    expectDefaultChoices(form);
    RulerLook look = DefaultLook();
    // Only the scale may differ from the default look, because a reset keeps the ranges and puts
    // the appearance back.
    look.scaleMin = row.scaleMin;
    look.scaleMax = row.scaleMax;
    expectRulers(form, look);
    expectAnswerBlanksInCentimetres(form);

    EXPECT_EQ(stateOf(form.SpinEditMeasureMax), (SpinState{row.scaleMax, 0, 1000, 10}));
    EXPECT_EQ(stateOf(form.SpinEditMeasureMin), (SpinState{row.scaleMin, 0, 200, 10}));
    // The upper limit follows the scale maximum, so ScaleChanged expects {150, 0, 150, 2}. The
    // shortest-bar field below keeps its limit of 200 even then.
    EXPECT_EQ(stateOf(form.SpinEditMMMax), (SpinState{row.longest, 0, row.scaleMax, 2}));
    EXPECT_EQ(stateOf(form.SpinEditMMMin), (SpinState{row.shortest, 0, 200, 2}));
    EXPECT_EQ(stateOf(form.SpinEditStandard), (SpinState{row.start, 0, 100, 2}));
    EXPECT_EQ(stateOf(form.SpinEditWidth), (SpinState{row.spread, 0, 100, 2}));

    EXPECT_EQ(!form.GroupBoxStart->isHidden(), row.panelShown);
    EXPECT_EQ(!form.ButtonStart->isHidden(), row.openButtonShown);
    EXPECT_EQ(form.SheetView()->palette().color(QPalette::Window), QColor(Qt::white));

    // New problems with the limits in force; Measure6's start is the counter's.
    EXPECT_EQ(renews.Count(), row.renews);
    // Stops at column 5 because the counter sits on Measure6, whose values therefore cannot be
    // held against the table.
    expectTable(form, 5);
    // Starts lie on the scale: a standard start left of it moves to its first position.
    const int firstStart = std::max(row.start, row.scaleMin);
    // The starts a draw may give, counted upwards from the first. StartTenSpreadFour allows 10, 12
    // and 14; ScaleChanged has start 0 but scale minimum 20, so it allows only 20.
    std::set<int> starts;
    for (int v = firstStart; v <= firstStart + row.spread; v += 2) starts.insert(v);
    for (int c = 0; c < 5; ++c) {
        const TMeasure& ruler = *form.Rulers()[c];
        EXPECT_EQ(starts.count(ruler.BarStartPoint()), 1u) << "Measure" << c + 1;
        EXPECT_GE(ruler.BarLength(), row.shortest) << "Measure" << c + 1;
        // With a longest bar of 200, a bar starting at 10 may be at most 190 long.
        EXPECT_LE(ruler.BarStartPoint() + ruler.BarLength(), row.longest) << "Measure" << c + 1;
        EXPECT_EQ((ruler.BarLength() - row.shortest) % 2, 0) << "Measure" << c + 1;
    }
}

// Builds an expected line from the default one. The contains check matters because replace()
// leaves the line unchanged when the text is not found, and a mistyped fragment would then go
// unnoticed.
QString lineWith(const QString& from, const QString& to) {
    QString line = kDefaultLine;
    EXPECT_TRUE(line.contains(from));
    return line.replace(from, to);
}

// The rows are filled by position: after the line come scaleMax, scaleMin, longest, shortest,
// start, spread, the two visibility flags and renews. Two swapped numbers would still compile.
INSTANTIATE_TEST_SUITE_P(
    States, Reset,
    testing::Values(
        ResetRow{"EveryControlAtItsDefault", [](TFormOxtavel&) {}, kDefaultLine, 200, 0, 200, 0, 0,
                 0, true, false, 1},
        ResetRow{"BarColourRed", [](TFormOxtavel& f) { clickItem(f.RadioGroupBarColor, 0); },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, true, false, 1},
        // The start and its spread stay, in their handlers' forms.
        ResetRow{"StartTenSpreadFour",
                 [](TFormOxtavel& f) {
                     f.SpinEditStandard->SetValue(10);
                     f.SpinEditWidth->SetValue(4);
                 },
                 lineWith(QStringLiteral("棒の始点:0±0mm,"), QStringLiteral("棒の始点:10±4mm,")),
                 200, 0, 200, 0, 10, 4, true, false, 1},
        ResetRow{"MarginsUnchecked", [](TFormOxtavel& f) { f.CheckBoxMarginHorizontal->click(); },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, true, false, 1},
        // The panel stays closed and its opening button stays, so the settings stay reachable.
        ResetRow{"PanelClosed", [](TFormOxtavel& f) { f.ButtonRadioGroupStartClose->click(); },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, false, true, 1},
        // Reopened: the button lies under the panel again and the reset hides it.
        ResetRow{"PanelClosedAndOpenedAgain",
                 [](TFormOxtavel& f) {
                     f.ButtonRadioGroupStartClose->click();
                     f.ButtonStart->click();
                 },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, true, false, 1},
        // The step handler draws once, then the reset itself.
        ResetRow{"StepAtTen", [](TFormOxtavel& f) { clickItem(f.RadioGroupDivisionRandom, 3); },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, true, false, 2},
        // Back to 2 mm, the shortest bar 30 is above one step: written 0, its handler draws.
        ResetRow{"StepAtTenWithLengths30To150",
                 [](TFormOxtavel& f) {
                     // The three draws are the step going back to 2 mm, the shortest bar being
                     // written 0, and the reset's own. The longest bar, 150, stays.
                     clickItem(f.RadioGroupDivisionRandom, 3);
                     f.SpinEditMMMin->SetValue(30);
                     f.SpinEditMMMax->SetValue(150);
                 },
                 lineWith(QStringLiteral("棒の長さの最大値:200, "),
                          QStringLiteral("棒の長さの最大値:150, ")),
                 200, 0, 150, 0, 0, 0, true, false, 3},
        ResetRow{"EveryAppearanceChanged",
                 [](TFormOxtavel& f) {
                     // The step group is left alone here, so no step handler draws during the
                     // reset and one renewal is expected.
                     f.CheckBoxMarginHorizontal->click();
                     clickItem(f.RadioGroupBoardCharacter, 5);
                     clickItem(f.RadioGroupLine, 3);
                     clickItem(f.RadioGroupUnit, 3);
                     clickItem(f.RadioGroupBarColor, 4);
                     clickItem(f.RadioGroupBackGroundColor, 1);
                 },
                 kDefaultLine, 200, 0, 200, 0, 0, 0, true, false, 1},
        // The scale stays; the longest bar followed the scale maximum down.
        ResetRow{"ScaleChanged",
                 [](TFormOxtavel& f) {
                     // Lowering the maximum also pulls the longest bar from 200 to 150, which is
                     // why the expected line needs two replacements although only the scale is
                     // set.
                     f.SpinEditMeasureMax->SetValue(150);
                     f.SpinEditMeasureMin->SetValue(20);
                 },
                 lineWith(QStringLiteral("目盛の範囲:0～200mm, "),
                          QStringLiteral("目盛の範囲:20～150mm, "))
                     .replace(QStringLiteral("棒の長さの最大値:200, "),
                              QStringLiteral("棒の長さの最大値:150, ")),
                 150, 20, 150, 0, 0, 0, true, false, 1}),
    rowName<ResetRow>);

// Resets in both panel states: the first must leave the opening button available while the panel
// is closed, the second must hide it once the panel is open.
TEST(ResetPanel, ClosedPanelOpensAgainFromItsButtonAfterAReset) {
    TFormOxtavel form;
    form.ButtonRadioGroupStartClose->click();
    form.FormDblClick(&form);
    ASSERT_FALSE(form.ButtonStart->isHidden());
    form.ButtonStart->click();
    EXPECT_FALSE(form.GroupBoxStart->isHidden());
    form.FormDblClick(&form);
    EXPECT_FALSE(form.GroupBoxStart->isHidden());
    EXPECT_TRUE(form.ButtonStart->isHidden());
}

TEST(ResetByMouse, DoubleClickOnTheBackgroundCommitsTheFieldBeingTypedIn) {
    TFormOxtavel form;
    form.show();
    form.activateWindow();
    // Being exposed is not enough here: a field has keyboard focus only in the active window, and
    // this test types into one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    clickItem(form.RadioGroupBarColor, 0);
    settings_test::TypeInto(form.SpinEditStandard, QStringLiteral("30"));
    // The typed 30 is still pending text at this point. Without this check the test could pass
    // with a value committed before the double click.
    ASSERT_EQ(form.SpinEditStandard->Value(), 0);

    const QPoint background(10, 300);  // left of the rulers, below the title
    ASSERT_TRUE(form.SheetView()->IsBackgroundAt(background));
    QTest::mouseDClick(form.SheetView(), Qt::LeftButton, {}, background);

    EXPECT_EQ(form.SpinEditStandard->Value(), 30);
    EXPECT_TRUE(form.SpinEditStandard->hasFocus());  // the double click leaves the focus
    // Red was chosen above, so index 3 shows that the reset really ran and not just the commit.
    EXPECT_EQ(form.RadioGroupBarColor->ItemIndex(), 3);
    EXPECT_EQ(form.LabelHyoudai1->Caption(),
              lineWith(QStringLiteral("棒の始点:0±0mm,"), QStringLiteral("棒の始点:30±0mm,")));
    // The commit has to come before the reset draws: with start 30 and spread 0 each new bar must
    // begin at 30, whereas a draw made first would have used 0.
    for (const TMeasure* ruler : form.Rulers()) EXPECT_EQ(ruler->BarStartPoint(), 30);
}

TEST(ResetByMouse, DoubleClickOnARulerIsNoReset) {
    TFormOxtavel form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Moves one choice off its default so that an unwanted reset would show, as the index would go
    // back to 3.
    clickItem(form.RadioGroupBarColor, 0);
    const QPoint onRuler(100, 120);  // Measure1 spans y 40 .. 139 from x 32
    // Confirms that the point really hits a ruler; if the layout moved, the test stops here
    // instead of clicking the wrong place.
    ASSERT_FALSE(form.SheetView()->IsBackgroundAt(onRuler));
    QTest::mouseDClick(form.SheetView(), Qt::LeftButton, {}, onRuler);
    EXPECT_EQ(form.RadioGroupBarColor->ItemIndex(), 0);
}

}  // namespace
