// The settings panel: what each appearance choice writes to all six rulers and to its piece
// of the settings line, the interplay of the margin box and the labelling choice, and the
// range and step fields with their corrections, their problem draws and the typing rules.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

#include "named_rows.h"
#include "settings_support.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using settings_test::BarsOf;
using settings_test::DefaultLook;
using settings_test::LookOf;
using settings_test::RenewCounter;
using settings_test::RulerLook;
using settings_test::TypeInto;

using Piece = QString TSettingsSummary::*;

// Lets the appearance test walk the settings line piece by piece and check that the pieces a
// choice does not own stay as they were. A new piece of the line has to be added here too, or a
// stray write to it is not compared on its own.
const Piece kPieces[] = {&TSettingsSummary::MarginText,   &TSettingsSummary::LineText,
                         &TSettingsSummary::FigureText,   &TSettingsSummary::ScaleMinText,
                         &TSettingsSummary::ScaleMaxText, &TSettingsSummary::BoardText,
                         &TSettingsSummary::BarMinText,   &TSettingsSummary::BarMaxText,
                         &TSettingsSummary::StepText,     &TSettingsSummary::StartText,
                         &TSettingsSummary::SpreadText,   &TSettingsSummary::BarColorText,
                         &TSettingsSummary::UnitText};

// The teacher's click on an item (not a program write).
void clickItem(TRadioGroup* group, int index) {
    // Clicking the button that is already checked leaves the choice unchanged, and then no handler
    // runs. A caller that wants the handler of the present item has to choose another item first.
    group->Button(index)->click();
}

// Compares the complete look, so a choice that changes a ruler property it should leave alone
// fails as well. The check does not stop at the first mismatch, and each failure names its ruler
// counted from 1.
void expectAllRulers(const TFormOxtavel& form, const RulerLook& expected) {
    const auto rulers = form.Rulers();
    for (std::size_t i = 0; i < rulers.size(); ++i)
        EXPECT_EQ(LookOf(*rulers[i]), expected) << "Measure" << i + 1;
}

// Reads the limits from the fields at the moment of the check instead of using fixed numbers,
// because some of them move: the upper limit of the longest bar follows the scale maximum.
void expectEverySpinEditWithinItsLimits(const TFormOxtavel& form) {
    for (const TSpinEdit* edit : form.SpinEdits()) {
        EXPECT_GE(edit->Value(), edit->MinValue());
        EXPECT_LE(edit->Value(), edit->MaxValue());
    }
}

// The two comparisons catch different faults. The first builds the line from the controls and
// finds a piece that its handler left stale; the second finds a caption that was not rewritten
// after a piece changed.
void expectLineFollowsTheControls(const TFormOxtavel& form) {
    EXPECT_EQ(form.LabelHyoudai1->Caption(), settings_test::ExpectedSummary(form));
    EXPECT_EQ(form.LabelHyoudai1->Caption(), form.SettingsSummary().Joined());
}

// Every bar starts on the scale and ends on it and within the longest bar. Where not even
// the shortest bar a ruler allows (its scale minimum) fits after the scale's first position,
// the bar is that shortest bar at that position.
void expectBarsOnTheScale(const TFormOxtavel& form) {
    // The scale maximum is taken from a ruler, not from its field, since the two can differ: with
    // the field at 0 the rulers hold 1.
    const int farEnd = std::min(form.SpinEditMMMax->Value(), form.Measure1->ScaleMax());
    for (const TMeasure* ruler : form.Rulers()) {
        // The shortest bar has the length of the scale minimum and starts there at the earliest,
        // so it ends at twice the minimum. With a minimum of 100 it ends at 200, which still fits
        // a far end of 200; with 101 it would not.
        if (2 * ruler->ScaleMin() <= farEnd) {
            EXPECT_GE(ruler->BarStartPoint(), ruler->ScaleMin());
            EXPECT_LE(ruler->BarStartPoint() + ruler->BarLength(), farEnd);
        } else {
            EXPECT_EQ(ruler->BarStartPoint(), ruler->ScaleMin());
            EXPECT_EQ(ruler->BarLength(), ruler->ScaleMin());
        }
    }
}

// Gives each test a new form in its start-up state, so the numbers in a test count from the
// defaults: lengths 0 to 200, scale 0 to 200, step 2 mm.
class FormTest : public testing::Test {
protected:
    // A fixed seed makes the random problems the same on each run, so a failure can be repeated.
    FormTest() { m_form.SetRandomSeed(1234); }
    TFormOxtavel m_form;
};

// ---------------------------------------------------------------------------------------------
// Appearance: every item of every choice

struct AppearanceRow {
    // Becomes part of the test's name through rowName, so it has to be unique within the suite and
    // made of letters, digits or underscores.
    std::string name;
    // Works on the form through its controls and must end on the choice under test, with a real
    // change as its last act.
    std::function<void(TFormOxtavel&)> choose;
    std::function<void(RulerLook&)> onRulers;  // the change from the start-up look
    // The one piece this choice may change; the test expects the others to keep their text.
    Piece piece;
    QString text;
};

// The rows hold functions and not a form, because they are built when the suite is registered,
// before a test body has created its form.
std::vector<AppearanceRow> appearanceRows() {
    std::vector<AppearanceRow> rows;

    rows.push_back({"MarginBoxUnchecked",
                    [](TFormOxtavel& f) { f.CheckBoxMarginHorizontal->click(); },
                    [](RulerLook& l) { settings_test::SetEnds(l, false); },
                    &TSettingsSummary::MarginText, QStringLiteral("両端の余白:なし, ")});
    rows.push_back({"MarginBoxCheckedAgain",
                    [](TFormOxtavel& f) {
                        // The box starts checked. The first click clears it and the second sets
                        // it, so the expected look is again the start-up look, but this time
                        // written by the box's handler.
                        f.CheckBoxMarginHorizontal->click();
                        f.CheckBoxMarginHorizontal->click();
                    },
                    [](RulerLook&) {}, &TSettingsSummary::MarginText,
                    QStringLiteral("両端の余白:あり, ")});

    // The order is that of the items in the group, and FigureItems() has the same order; the index
    // i below joins the control, the ruler value and the text.
    const TTypeCharacterCM figures[] = {TTypeCharacterCM::cm01Continue, TTypeCharacterCM::cm01New,
                                        TTypeCharacterCM::cm05Continue, TTypeCharacterCM::cm05New,
                                        TTypeCharacterCM::cm10,         TTypeCharacterCM::cmSign,
                                        TTypeCharacterCM::cmNone};
    // The lambdas capture i and the ruler value by copy, since they run long after this loop has
    // ended.
    for (int i = 0; i < 7; ++i) {
        rows.push_back({"FigureItem" + std::to_string(i),
                        [i](TFormOxtavel& f) {
                            // Item 0 is chosen at start-up, so clicking it directly would fire
                            // nothing. Item 5 also takes the margins away, so the way back to item
                            // 0 has to restore them too.
                            if (i == 0) clickItem(f.RadioGroupBoardCharacter, 5);  // away first
                            clickItem(f.RadioGroupBoardCharacter, i);
                        },
                        [i, mode = figures[i]](RulerLook& l) {
                            l.figures = mode;
                            // Items 0 to 4 show figures and go with margins; items 5 and 6 go
                            // without. SetEnds changes left and width along with the margins, so
                            // the scale is expected to stay in place.
                            settings_test::SetEnds(l, i < 5);  // signs and none: no margins
                        },
                        &TSettingsSummary::FigureText,
                        QStringLiteral("目盛の数字・記号:") + settings_test::FigureItems()[i] +
                            QStringLiteral(", ")});
    }

    // Parallel to lineTexts, in item order: item 2 stands for 5 mm ticks and for the text with
    // 5mm.
    const TTypeScaleInterval intervals[] = {TTypeScaleInterval::si01, TTypeScaleInterval::si02,
                                            TTypeScaleInterval::si05, TTypeScaleInterval::si10};
    const char16_t* lineTexts[] = {u"線:1mmごと, ", u"線:2mmごと, ", u"線:5mmごと, ",
                                   u"線:10mmごと, "};
    for (int i = 0; i < 4; ++i) {
        rows.push_back({"LineItem" + std::to_string(i),
                        [i](TFormOxtavel& f) {
                            // The ticks start at item 0, so this row goes through item 3 to make
                            // the click on item 0 a change.
                            if (i == 0) clickItem(f.RadioGroupLine, 3);
                            clickItem(f.RadioGroupLine, i);
                        },
                        [v = intervals[i]](RulerLook& l) { l.interval = v; },
                        &TSettingsSummary::LineText, QString::fromUtf16(lineTexts[i])});
    }

    // Items 1 and 2 give the rulers the same unit and the line the same text. What tells them
    // apart is the answer blanks, the reading and the title, which UnitCaptions checks.
    const TTypeUnitKind units[] = {TTypeUnitKind::ukJapanese, TTypeUnitKind::ukEnglish,
                                   TTypeUnitKind::ukEnglish, TTypeUnitKind::ukNone};
    const char16_t* unitTexts[] = {u"単位:センチメートル", u"単位:cm", u"単位:cm", u"単位:なし"};
    for (int i = 0; i < 4; ++i) {
        rows.push_back({"UnitItem" + std::to_string(i),
                        [i](TFormOxtavel& f) {
                            if (i == 0) clickItem(f.RadioGroupUnit, 3);
                            clickItem(f.RadioGroupUnit, i);
                        },
                        [v = units[i]](RulerLook& l) { l.unit = v; }, &TSettingsSummary::UnitText,
                        QString::fromUtf16(unitTexts[i])});
    }

    // Black, item 3, is the start-up colour, so here it is item 3 and not item 0 that needs a
    // detour before its own click.
    const TColor barColors[] = {clRed, clBlue, clSilver, clBlack, clGray};
    for (int i = 0; i < 5; ++i) {
        rows.push_back(
            {"BarColorItem" + std::to_string(i),
             [i](TFormOxtavel& f) {
                 if (i == 3) clickItem(f.RadioGroupBarColor, 0);
                 clickItem(f.RadioGroupBarColor, i);
             },
             [v = barColors[i]](RulerLook& l) { l.barColor = v; }, &TSettingsSummary::BarColorText,
             QStringLiteral("棒の色:") + settings_test::BarColorNames()[i] + QStringLiteral(", ")});
    }

    rows.push_back({"BoardItem0ButtonFace",
                    [](TFormOxtavel& f) {
                        // Button face is the start-up board. Going to white first makes the second
                        // click a real change, so the handler has to write both the colour and the
                        // piece back.
                        clickItem(f.RadioGroupBackGroundColor, 1);
                        clickItem(f.RadioGroupBackGroundColor, 0);
                    },
                    [](RulerLook& l) { l.boardColor = clBtnFace; }, &TSettingsSummary::BoardText,
                    QStringLiteral("盤の色:clBtnFace,")});
    rows.push_back({"BoardItem1White",
                    [](TFormOxtavel& f) { clickItem(f.RadioGroupBackGroundColor, 1); },
                    [](RulerLook& l) { l.boardColor = clWhite; }, &TSettingsSummary::BoardText,
                    QStringLiteral("盤の色:clWhite,")});
    return rows;
}

// One test for each row of appearanceRows(). The tests build their own form in the body, so no
// state passes from one choice to the next.
class AppearanceChoice : public testing::TestWithParam<AppearanceRow> {};

TEST_P(AppearanceChoice, WritesAllSixRulersAndItsPieceAndDrawsNothing) {
    const AppearanceRow& row = GetParam();
    TFormOxtavel form;
    form.SetRandomSeed(5);
    // Declared after the form and so destroyed before it, while Measure6 still exists for the
    // counter to remove its callback from.
    RenewCounter renews(form.Measure6);
    // Taken after the counter is made, because its constructor moves the start of Measure6 to the
    // scale maximum. A snapshot taken earlier would differ from the later one without any draw.
    const auto barsBefore = BarsOf(form);
    // A copy, not a reference, so that it keeps the old texts while the choice rewrites the form's
    // own pieces.
    const TSettingsSummary before = form.SettingsSummary();

    row.choose(form);

    // The expected look is the start-up look plus the row's change, so whatever the row does not
    // mention is expected to stay as it was.
    RulerLook expected = DefaultLook();
    row.onRulers(expected);
    expectAllRulers(form, expected);
    EXPECT_EQ(form.SettingsSummary().*row.piece, row.text);
    // The owned piece is left out here, as its text usually differs from before; it has been
    // compared with the row's text above.
    for (const Piece piece : kPieces) {
        if (piece != row.piece) {
            EXPECT_EQ(form.SettingsSummary().*piece, before.*piece);
        }
    }
    expectLineFollowsTheControls(form);
    // Appearance choices must not replace the problems a teacher has on the sheet. The counter
    // watches for a draw, and the bars below show that lengths and starts stayed the same.
    EXPECT_EQ(renews.Count(), 0);
    EXPECT_EQ(BarsOf(form), barsBefore);
}

INSTANTIATE_TEST_SUITE_P(EveryItem, AppearanceChoice, testing::ValuesIn(appearanceRows()),
                         rowName<AppearanceRow>);

// A handler that ran would rewrite the settings line, so the probe text surviving shows that none
// did. The items 0, 3 and 0 are the start-up choices; two are clicked and one is written by the
// program, so both routes are covered.
TEST_F(FormTest, ChoosingTheItemAlreadyChosenFiresNothing) {
    m_form.LabelHyoudai1->SetCaption(QStringLiteral("probe"));
    clickItem(m_form.RadioGroupLine, 0);
    clickItem(m_form.RadioGroupBarColor, 3);
    m_form.RadioGroupUnit->SetItemIndex(0);
    EXPECT_EQ(m_form.LabelHyoudai1->Caption(), QStringLiteral("probe"));
}

// The answer blanks, the reading aid and the title for each unit.
struct UnitRow {
    std::string name;
    // Index in the unit group. Items 1 and 2 look alike on the rulers but need different rows
    // here.
    int item;
    QString blank;
    QString reading;
    QString title;
};

class UnitCaptions : public testing::TestWithParam<UnitRow> {};

// Spells out the number of blanks, which would be hard to count in a literal. The captions are
// compared exactly, so one space too many fails the test.
QString spaces(int n) {
    return QString(n, u' ');
}
// The ideographic space U+3000, written as a number because it is easily taken for ordinary spaces
// in the source.
const QChar kWideSpace(0x3000);

TEST_P(UnitCaptions, RewriteEveryAnswerBlankTheReadingAndTheTitle) {
    const UnitRow& row = GetParam();
    TFormOxtavel form;
    // The form starts with item 0, whose click would change nothing, so that row passes through
    // item 3 and the captions have to be written anew.
    if (row.item == 0) clickItem(form.RadioGroupUnit, 3);
    clickItem(form.RadioGroupUnit, row.item);
    for (const TSheetLabel* blank : form.AnswerLabels()) EXPECT_EQ(blank->Caption(), row.blank);
    EXPECT_EQ(form.Label001->Caption(), row.reading);
    EXPECT_EQ(form.Label00->Caption(), row.title);
}

// Items 0 and 1 ask for a number of one unit and share a reading; items 2 and 3 share both the
// other reading and the title. The blanks differ in each row.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, UnitCaptions,
    testing::Values(UnitRow{"Centimetre", 0, spaces(8) + QStringLiteral("センチメートル"),
                            QStringLiteral(" な ん"), QStringLiteral("何センチメートルでしょう。")},
                    UnitRow{"Cm", 1, spaces(20) + QStringLiteral("cm"), QStringLiteral(" な ん"),
                            QStringLiteral("何cmでしょう。")},
                    UnitRow{"CmAndMm", 2,
                            spaces(8) + QStringLiteral("cm") + spaces(5) + kWideSpace + spaces(2) +
                                QStringLiteral("mm"),
                            QStringLiteral(" な が"), QStringLiteral("長さはいくらでしょう。")},
                    UnitRow{"None", 3, QStringLiteral("答") + spaces(13) + kWideSpace + spaces(4),
                            QStringLiteral(" な が"), QStringLiteral("長さはいくらでしょう。")}),
    rowName<UnitRow>);

// Moves between the two items that share a ruler unit and a settings text. The look and the text
// are remembered at item 2 and must be the same at item 1, while the blank, the reading and the
// title change.
TEST_F(FormTest, CmAndMmThenCmChangesOnlyTheBlanksAndTheTitle) {
    clickItem(m_form.RadioGroupUnit, 2);
    const RulerLook look = LookOf(*m_form.Measure1);
    const QString unitText = m_form.SettingsSummary().UnitText;
    clickItem(m_form.RadioGroupUnit, 1);
    expectAllRulers(m_form, look);
    EXPECT_EQ(m_form.SettingsSummary().UnitText, unitText);
    EXPECT_EQ(m_form.LabelAnswer1->Caption(), spaces(20) + QStringLiteral("cm"));
    EXPECT_EQ(m_form.Label001->Caption(), QStringLiteral(" な ん"));
    EXPECT_EQ(m_form.Label00->Caption(), QStringLiteral("何cmでしょう。"));
}

// ---------------------------------------------------------------------------------------------
// The margin box and the labelling choice write the same ruler values; the last one decides

struct InterplayRow {
    std::string name;
    std::function<void(TFormOxtavel&)> act;
    TTypeCharacterCM figures;
    // Kept apart from boxChecked because the labelling choice moves the rulers' margins without
    // touching the box, so the two can disagree.
    bool rulersHaveMargins;
    bool boxChecked;
};

class MarginsAndLabelling : public testing::TestWithParam<InterplayRow> {};

// Applies the row's steps to a new form, then checks rulers and box separately: the rulers show
// the last write, while the box and the margin piece of the line change by clicks on the box
// alone.
TEST_P(MarginsAndLabelling, LastWriterDecidesTheRulersAndTheBoxKeepsItsPiece) {
    const InterplayRow& row = GetParam();
    TFormOxtavel form;
    row.act(form);
    RulerLook expected = DefaultLook();
    expected.figures = row.figures;
    settings_test::SetEnds(expected, row.rulersHaveMargins);
    expectAllRulers(form, expected);
    // With margins the sums are 32 + 15 = 47 and 32 + 830 - 15 = 847; without them 47 + 0 = 47 and
    // 47 + 800 - 0 = 847.
    for (const TMeasure* ruler : form.Rulers()) {
        // The scale keeps its place in the window either way.
        EXPECT_EQ(ruler->Left() + ruler->MarginHorizontalLeft(), 47);
        EXPECT_EQ(ruler->Left() + ruler->Width() - ruler->MarginHorizontalRight(), 847);
    }
    EXPECT_EQ(form.CheckBoxMarginHorizontal->Checked(), row.boxChecked);
    EXPECT_EQ(form.SettingsSummary().MarginText, row.boxChecked
                                                     ? QStringLiteral("両端の余白:あり, ")
                                                     : QStringLiteral("両端の余白:なし, "));
    expectLineFollowsTheControls(form);
}

// Returns the click as a function, to be run later on the test's form; the item is captured by
// copy.
auto figure(int item) {
    return [item](TFormOxtavel& f) { clickItem(f.RadioGroupBoardCharacter, item); };
}
// Flips the box instead of setting it, so its effect depends on the clicks before it. The first
// one on a new form clears the box.
void box(TFormOxtavel& f) {
    f.CheckBoxMarginHorizontal->click();
}
// Joins steps into one act, run in the order given. The closure owns a copy of the list, as the
// row outlives the call that builds it.
auto seq(std::vector<std::function<void(TFormOxtavel&)>> steps) {
    return [steps](TFormOxtavel& f) {
        for (const auto& step : steps) step(f);
    };
}

using CM = TTypeCharacterCM;

// The box starts checked, so count its clicks to follow a row. In
// BoxClickedTwiceAfterwardsAgreesAgain the first click clears it, item 2 puts margins on the
// rulers, the next click checks the box and the last clears it: no margins and no check mark. In
// the row after it, signs drop the margins, and checking the box again restores them without
// changing the signs.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarginsAndLabelling,
    testing::Values(
        InterplayRow{"BoxCheckedThenSignsDropsTheMargins", figure(5), CM::cmSign, false, true},
        InterplayRow{"BoxCheckedThenNoneDropsTheMargins", figure(6), CM::cmNone, false, true},
        InterplayRow{"SignsThenFirstItemBringsThemBack", seq({figure(5), figure(0)}),
                     CM::cm01Continue, true, true},
        InterplayRow{"BoxUncheckedThenItem0AddsMargins", seq({box, figure(6), figure(0)}),
                     CM::cm01Continue, true, false},
        InterplayRow{"BoxUncheckedThenItem1AddsMargins", seq({box, figure(1)}), CM::cm01New, true,
                     false},
        InterplayRow{"BoxUncheckedThenItem2AddsMargins", seq({box, figure(2)}), CM::cm05Continue,
                     true, false},
        InterplayRow{"BoxUncheckedThenItem3AddsMargins", seq({box, figure(3)}), CM::cm05New, true,
                     false},
        InterplayRow{"BoxUncheckedThenItem4AddsMargins", seq({box, figure(4)}), CM::cm10, true,
                     false},
        InterplayRow{"BoxClickedTwiceAfterwardsAgreesAgain", seq({box, figure(2), box, box}),
                     CM::cm05Continue, false, false},
        InterplayRow{"SignsThenCheckingTheBoxGivesSignsWithMargins", seq({figure(5), box, box}),
                     CM::cmSign, true, true}),
    rowName<InterplayRow>);

// ---------------------------------------------------------------------------------------------
// Range and step

TEST_F(FormTest, StepFromOneToFiveSnapsTheLengthRangeAndDrawsThreeTimes) {
    // The step comes first, because a change of step writes 0 to the shortest bar and would wipe
    // out the 12 set next.
    m_form.RadioGroupDivisionRandom->SetItemIndex(0);
    m_form.SpinEditMMMin->SetValue(12);
    m_form.SpinEditMMMax->SetValue(187);
    // The results below mean something only from this state, so the test stops here if 12 and 187
    // were not accepted.
    ASSERT_EQ(m_form.DivisionStep(), 1);
    ASSERT_EQ(m_form.SpinEditMMMin->Value(), 12);
    ASSERT_EQ(m_form.SpinEditMMMax->Value(), 187);
    // Created after the preparation, so the draws caused by setting up are not counted.
    RenewCounter renews(m_form.Measure6);

    clickItem(m_form.RadioGroupDivisionRandom, 2);

    EXPECT_EQ(m_form.DivisionStep(), 5);
    // The longest bar is rounded down to a multiple of the step, 187 to 185. The shortest is not
    // rounded to 10 but goes back to 0.
    EXPECT_EQ(m_form.SpinEditMMMin->Value(), 0);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 185);
    for (const TSpinEdit* edit : {m_form.SpinEditMMMin, m_form.SpinEditMMMax,
                                  m_form.SpinEditStandard, m_form.SpinEditWidth})
        EXPECT_EQ(edit->Increment(), 5);
    // The scale fields keep their own increment of 10 whatever the step for the problems is.
    EXPECT_EQ(m_form.SpinEditMeasureMax->Increment(), 10);
    EXPECT_EQ(m_form.SpinEditMeasureMin->Increment(), 10);
    EXPECT_EQ(m_form.SettingsSummary().StepText, QStringLiteral("刻み:5mm, "));
    EXPECT_EQ(m_form.SettingsSummary().BarMinText, QStringLiteral("最小値:0, "));
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText, QStringLiteral("棒の長さの最大値:185, "));
    // Once for each length handler, once for the step itself.
    EXPECT_EQ(renews.Count(), 3);
    // Row 1 of the table holds the lengths and columns 1 to 5 the problems. Measure6 is left out,
    // since the counter keeps its start parked.
    for (int c = 1; c <= 5; ++c) {
        const int length = m_form.StringGrid1->Cells(c, 1).toInt();
        EXPECT_EQ(length % 5, 0) << "column " << c;
        EXPECT_LE(length, 185) << "column " << c;
    }
    expectLineFollowsTheControls(m_form);
}

// Corrections of the length fields with the step at 2 mm (shortest 0, longest 200, scale
// 0 .. 200 unless the row says otherwise); each correcting write runs the handler again.
struct LengthRow {
    std::string name;
    // Brings the form to the row's starting state before the counter exists, so its draws do not
    // enter expectedRenews.
    std::function<void(TFormOxtavel&)> prepare;
    // Points to the form's member that holds the field, so the row can name a field before there
    // is a form.
    TSpinEdit* TFormOxtavel::*field;
    int written;
    int expectedMin;
    int expectedMax;
    // Counts one draw for each run of a handler, the nested ones included. It thus tells a value
    // accepted at once from one corrected on the way, even where the final values are equal.
    int expectedRenews;
};

class LengthCorrection : public testing::TestWithParam<LengthRow> {};

// Makes one program write and compares both length fields, since a correction must change the
// written field and leave the other alone.
TEST_P(LengthCorrection, EndsOnTheCorrectedValueWithItsPiece) {
    const LengthRow& row = GetParam();
    TFormOxtavel form;
    form.SetRandomSeed(11);
    row.prepare(form);
    RenewCounter renews(form.Measure6);

    (form.*row.field)->SetValue(row.written);

    EXPECT_EQ(form.SpinEditMMMin->Value(), row.expectedMin);
    EXPECT_EQ(form.SpinEditMMMax->Value(), row.expectedMax);
    EXPECT_EQ(form.SettingsSummary().BarMinText,
              QStringLiteral("最小値:%1, ").arg(row.expectedMin));
    EXPECT_EQ(form.SettingsSummary().BarMaxText,
              QStringLiteral("棒の長さの最大値:%1, ").arg(row.expectedMax));
    EXPECT_EQ(renews.Count(), row.expectedRenews);
    expectEverySpinEditWithinItsLimits(form);
    expectLineFollowsTheControls(form);
}

// For rows that start from the form's defaults.
void nothing(TFormOxtavel&) {}

// The shortest bar may be at most the longest less one step. At 2 mm, 199 lies above 200 - 2 = 198
// and drops to 197, while 250 is first limited to 200 and drops to 198. In the same way a longest
// bar of 1 lies below 0 + 2 and rises to 3. Each correction adds one draw to the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthCorrection,
    testing::Values(
        // Less than one step below the longest: lowered by a step, accepted by the nested run.
        LengthRow{"Shortest199BecomesOneStepBelow", nothing, &TFormOxtavel::SpinEditMMMin, 199, 197,
                  200, 2},
        LengthRow{"Longest1BecomesOneStepAbove", nothing, &TFormOxtavel::SpinEditMMMax, 1, 0, 3, 2},
        LengthRow{"ShortestAboveItsMaximumIsLimitedThenLowered", nothing,
                  &TFormOxtavel::SpinEditMMMin, 250, 198, 200, 2},
        // Limited to 200 before the text changes: nothing fires.
        LengthRow{"LongestAboveItsMaximumIsLimitedAndFiresNothing", nothing,
                  &TFormOxtavel::SpinEditMMMax, 300, 0, 200, 0},
        // Raised by a step past the limit: the write is limited to 200, one step above 185
        // and more, so the nested run accepts it.
        LengthRow{"LongestRaisedOnlyUpToItsLimit",
                  [](TFormOxtavel& f) {
                      // The step is set before the length, as changing it resets the shortest bar
                      // to 0. With step 10 and shortest 185 the longest must reach 195, so 191 is
                      // raised to 201 and cut to 200.
                      f.RadioGroupDivisionRandom->SetItemIndex(3);
                      f.SpinEditMMMin->SetValue(185);
                  },
                  &TFormOxtavel::SpinEditMMMax, 191, 185, 200, 2},
        // Lowered by a step below the scale minimum 5: the nested run raises it to 5, which
        // is a step below the longest bar 16, and that stays.
        LengthRow{"ShortestLoweredPastTheScaleMinimumComesBackToIt",
                  [](TFormOxtavel& f) {
                      // Leaves step 10, scale minimum 5 and longest 16. The written 8 is above 16
                      // - 10 = 6 and is lowered, then raised to 5, which is accepted: three runs
                      // and three draws.
                      f.RadioGroupDivisionRandom->SetItemIndex(3);
                      f.SpinEditMeasureMin->SetValue(5);
                      f.SpinEditMMMax->SetValue(16);
                  },
                  &TFormOxtavel::SpinEditMMMin, 8, 5, 16, 3},
        // Raising the scale minimum leaves the shortest bar alone; its own handler raises it.
        LengthRow{"ShortestBelowTheScaleMinimumIsRaised",
                  [](TFormOxtavel& f) { f.SpinEditMeasureMin->SetValue(40); },
                  &TFormOxtavel::SpinEditMMMin, 10, 40, 200, 2}),
    rowName<LengthRow>);

// A spread of 20 around a start of 10 is cut to 10, so the spread cannot exceed the start at the
// time it is set. Lowering the start afterwards does not run the spread's handler, so the 10 stays
// beside a start of 5.
TEST_F(FormTest, SpreadIsLimitedToTheStartPointAndStaysWhenTheStartIsLowered) {
    m_form.SpinEditStandard->SetValue(10);
    RenewCounter renews(m_form.Measure6);
    m_form.SpinEditWidth->SetValue(20);
    EXPECT_EQ(m_form.SpinEditWidth->Value(), 10);
    EXPECT_EQ(m_form.SettingsSummary().SpreadText, QStringLiteral("±10mm,"));
    EXPECT_EQ(renews.Count(), 2);  // the nested run and the outer one

    m_form.SpinEditStandard->SetValue(5);
    EXPECT_EQ(m_form.SpinEditWidth->Value(), 10);
    EXPECT_EQ(m_form.SettingsSummary().StartText, QStringLiteral("棒の始点:5"));
    EXPECT_EQ(m_form.SettingsSummary().SpreadText, QStringLiteral("±10mm,"));
    // The count goes on from the 2 above: changing the start adds a single draw.
    EXPECT_EQ(renews.Count(), 3);
    expectLineFollowsTheControls(m_form);
}

// The spread is 0 at start-up, so each bar starts at exactly the value written. Row 2 of the table
// holds the starts.
TEST_F(FormTest, StartPointDrawsNewProblemsFromIt) {
    RenewCounter renews(m_form.Measure6);
    m_form.SpinEditStandard->SetValue(24);
    EXPECT_EQ(renews.Count(), 1);
    EXPECT_EQ(m_form.SettingsSummary().StartText, QStringLiteral("棒の始点:24"));
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(m_form.StringGrid1->Cells(c, 2), QStringLiteral("24"));
}

// The new limit of 150 pushes the longest bar down from 200. That change runs the length handler
// inside the scale's handler, which is why one write gives two draws.
TEST_F(FormTest, LoweringTheScaleMaximumBelowTheLongestBarTakesTheLongestBarAlong) {
    RenewCounter renews(m_form.Measure6);
    m_form.SpinEditMeasureMax->SetValue(150);

    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(ruler->ScaleMax(), 150);
    EXPECT_EQ(m_form.SpinEditMMMax->MaxValue(), 150);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 150);
    EXPECT_EQ(m_form.SettingsSummary().ScaleMaxText, QStringLiteral("～150mm, "));
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText, QStringLiteral("棒の長さの最大値:150, "));
    EXPECT_EQ(renews.Count(), 2);  // the longest bar's handler, then the scale's
    expectLineFollowsTheControls(m_form);
    // Adds length and start from the table, because a bar short enough by itself could still run
    // past the end of the shorter scale.
    for (int c = 1; c <= 5; ++c) {
        EXPECT_LE(m_form.StringGrid1->Cells(c, 1).toInt() + m_form.StringGrid1->Cells(c, 2).toInt(),
                  150);
    }
}

// The counterpart to lowering: the higher limit does not pull the value up, so the length handler
// does not run and there is one draw instead of two.
TEST_F(FormTest, RaisingTheScaleMaximumLeavesTheLongestBar) {
    RenewCounter renews(m_form.Measure6);
    m_form.SpinEditMeasureMax->SetValue(250);
    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(ruler->ScaleMax(), 250);
    EXPECT_EQ(m_form.SpinEditMMMax->MaxValue(), 250);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 200);
    EXPECT_EQ(m_form.SettingsSummary().ScaleMaxText, QStringLiteral("～250mm, "));
    EXPECT_EQ(renews.Count(), 1);
    // Now the longest bar may go up to the new maximum.
    m_form.SpinEditMMMax->SetValue(240);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 240);
}

// The start of 10 falls off the new scale, so the draw has to move the bars to 100 or beyond,
// though the start field is not what changed.
TEST_F(FormTest, RaisingTheScaleMinimumDrawsProblemsOnTheNewScale) {
    m_form.SpinEditStandard->SetValue(10);
    RenewCounter renews(m_form.Measure6);
    m_form.SpinEditMeasureMin->SetValue(100);

    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(ruler->ScaleMin(), 100);
    EXPECT_EQ(m_form.SettingsSummary().ScaleMinText, QStringLiteral("目盛の範囲:100"));
    EXPECT_EQ(m_form.SpinEditMMMin->Value(), 0);  // the shortest bar keeps its value
    EXPECT_EQ(renews.Count(), 1);
    for (int c = 1; c <= 5; ++c) {
        // Rulers 1 to 5 only, as the counter has parked the start of Measure6.
        const TMeasure& ruler = *m_form.Rulers()[c - 1];
        EXPECT_GE(ruler.BarStartPoint(), 100) << "column " << c;
        // The longest bar is still 200. A bar of 100 starting at 100 ends exactly there.
        EXPECT_LE(ruler.BarStartPoint() + ruler.BarLength(), 200) << "column " << c;
    }
    expectLineFollowsTheControls(m_form);
}

// The rulers need a minimum below their maximum and take 99, one less than 100. The field and the
// settings line still show the 150 that was entered.
TEST_F(FormTest, ScaleMinimumAboveTheMaximumKeepsTheRulersScaleOrdered) {
    m_form.SpinEditMeasureMax->SetValue(100);
    m_form.SpinEditMeasureMin->SetValue(150);
    for (const TMeasure* ruler : m_form.Rulers()) {
        EXPECT_EQ(ruler->ScaleMin(), 99);
        EXPECT_EQ(ruler->ScaleMax(), 100);
    }
    EXPECT_EQ(m_form.SettingsSummary().ScaleMinText, QStringLiteral("目盛の範囲:150"));
    expectEverySpinEditWithinItsLimits(m_form);
}

// The two cases whose corrections would undo each other for ever: each handler returns, every
// field within its limits, and the piece shows the final value.
TEST_F(FormTest, ShortestBarBetweenARaisedScaleMinimumAndAShortLongestBarEnds) {
    // Sets up the conflict: the scale minimum asks for a shortest bar of at least 150, while the
    // longest bar of 100 asks for one at most 98.
    m_form.SpinEditMMMax->SetValue(100);
    m_form.SpinEditMeasureMin->SetValue(150);
    // Raising the scale minimum must have left the longest bar alone, or there would be no
    // conflict to test.
    ASSERT_EQ(m_form.SpinEditMMMax->Value(), 100);

    m_form.SpinEditMMMin->SetValue(10);

    expectEverySpinEditWithinItsLimits(m_form);
    // The expected text is made from the field's own value. The test does not fix which of the two
    // corrections wins, only that the handler returns and that line and field agree.
    EXPECT_EQ(m_form.SettingsSummary().BarMinText,
              QStringLiteral("最小値:%1, ").arg(m_form.SpinEditMMMin->Value()));
    expectLineFollowsTheControls(m_form);

    // The same through a change of step, which writes 0 to the shortest bar.
    m_form.RadioGroupDivisionRandom->SetItemIndex(3);
    EXPECT_EQ(m_form.DivisionStep(), 10);
    expectEverySpinEditWithinItsLimits(m_form);
    EXPECT_EQ(m_form.SettingsSummary().BarMinText,
              QStringLiteral("最小値:%1, ").arg(m_form.SpinEditMMMin->Value()));
    EXPECT_EQ(m_form.SettingsSummary().StepText, QStringLiteral("刻み:10mm, "));
    expectLineFollowsTheControls(m_form);
}

// With the field at 0 its upper limit and value are 0, but the rulers keep a maximum of 1, so that
// their scale from 0 has a length.
TEST_F(FormTest, LongestBarWithTheScaleMaximumAtZeroEnds) {
    m_form.SpinEditMeasureMax->SetValue(0);
    EXPECT_EQ(m_form.SpinEditMMMax->MaxValue(), 0);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 0);
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText, QStringLiteral("棒の長さの最大値:0, "));
    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(ruler->ScaleMax(), 1);

    // Asks for a value above the limit of 0 by the button's route, and the write of 7 below asks
    // for one by program. Raising the longest bar to a step above the shortest is impossible here,
    // so the handler has to give up.
    m_form.SpinEditMMMax->stepBy(1);  // the up button
    expectEverySpinEditWithinItsLimits(m_form);
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText,
              QStringLiteral("棒の長さの最大値:%1, ").arg(m_form.SpinEditMMMax->Value()));
    m_form.SpinEditMMMax->SetValue(7);
    expectEverySpinEditWithinItsLimits(m_form);
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText,
              QStringLiteral("棒の長さの最大値:%1, ").arg(m_form.SpinEditMMMax->Value()));
    expectLineFollowsTheControls(m_form);
    // The far end is the smaller of 0 and 1, so the check demands bars of length 0 starting at 0.
    expectBarsOnTheScale(m_form);
}

// ---------------------------------------------------------------------------------------------
// Typing: the field's text counts when the teacher presses Enter or leaves the field

class TypingWindow : public FormTest {
protected:
    // Focus changes need an active window. If it does not become active the assertion fails here,
    // and the test body is not run.
    void SetUp() override {
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }
};

// Were each key to count, the 1 would already be a longest bar of 1 and be raised to 3 before the
// 5 arrived. Until Enter, the text and the value therefore differ: 15 on display, 200 in force.
TEST_F(TypingWindow, Typing15IntoTheLongestBarGives15OnEnter) {
    RenewCounter renews(m_form.Measure6);
    TypeInto(m_form.SpinEditMMMax, QStringLiteral("15"));
    EXPECT_EQ(m_form.SpinEditMMMax->text(), QStringLiteral("15"));  // nothing jumps
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 200);
    EXPECT_EQ(renews.Count(), 0);

    // 15 is more than a step above the shortest bar of 0, so it needs no correction and draws
    // once.
    QTest::keyClick(m_form.SpinEditMMMax, Qt::Key_Return);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 15);
    EXPECT_EQ(m_form.SpinEditMMMax->text(), QStringLiteral("15"));
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText, QStringLiteral("棒の長さの最大値:15, "));
    EXPECT_EQ(renews.Count(), 1);
}

// No Enter is pressed: moving the focus to another field is what commits the text. The check
// before the move shows that typing alone had not done so.
TEST_F(TypingWindow, LeavingTheFieldCommitsWhatWasTyped) {
    TypeInto(m_form.SpinEditStandard, QStringLiteral("36"));
    EXPECT_EQ(m_form.SpinEditStandard->Value(), 0);
    m_form.SpinEditWidth->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_form.SpinEditStandard->Value(), 36);
    EXPECT_EQ(m_form.SettingsSummary().StartText, QStringLiteral("棒の始点:36"));
}

struct TypedRow {
    std::string name;
    TSpinEdit* TFormOxtavel::*field;
    QString keys;
    // The value after limiting and after the handler's corrections, and also the text the field
    // must then show.
    int expected;
    Piece piece;
    QString text;
};

// Takes the window from TypingWindow and the parameter from WithParamInterface. TestWithParam
// would not do here, since it brings a second testing::Test base.
class TypedValue : public TypingWindow, public testing::WithParamInterface<TypedRow> {};

// Types, presses Enter, then compares value, display and settings piece, as each could be left
// behind on its own when the typed text is limited, corrected or dropped.
TEST_P(TypedValue, IsLimitedOnEnterAndCorrectedByTheHandler) {
    const TypedRow& row = GetParam();
    TSpinEdit* edit = m_form.*row.field;
    TypeInto(edit, row.keys);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Value(), row.expected);
    // The display has to be rewritten too: after a dropped entry such as 150. the field shows 200
    // again.
    EXPECT_EQ(edit->text(), QString::number(row.expected));
    EXPECT_EQ(m_form.SettingsSummary().*row.piece, row.text);
    expectEverySpinEditWithinItsLimits(m_form);
    expectLineFollowsTheControls(m_form);
    // In the row that sets the scale minimum to 200 the shortest bar cannot fit, so the helper's
    // second branch applies there.
    expectBarsOnTheScale(m_form);
}

// Three outcomes are covered. Letters never reach the text, so a4b2 is read as 42. Text that is
// not a whole number, such as 1.5, is dropped on Enter and the old value stays. A whole number out
// of range is cut to the nearest limit, so -5 gives 0 and 99999999 gives 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValue,
    testing::Values(
        // Empty reads as 0, less than a step above the shortest 0: raised to 2.
        TypedRow{"ClearedLongestBarBecomesOneStep", &TFormOxtavel::SpinEditMMMax, "", 2,
                 &TSettingsSummary::BarMaxText, QStringLiteral("棒の長さの最大値:2, ")},
        // No whole number: the slip is dropped and the committed value stands.
        TypedRow{"LoneMinusInTheLongestBarIsDropped", &TFormOxtavel::SpinEditMMMax, "-", 200,
                 &TSettingsSummary::BarMaxText, QStringLiteral("棒の長さの最大値:200, ")},
        TypedRow{"TrailingPointInTheScaleMaximumIsDropped", &TFormOxtavel::SpinEditMeasureMax,
                 "150.", 200, &TSettingsSummary::ScaleMaxText, QStringLiteral("～200mm, ")},
        // 250 is limited to 200, then lowered a step below the longest bar.
        TypedRow{"Shortest250Becomes198", &TFormOxtavel::SpinEditMMMin, "250", 198,
                 &TSettingsSummary::BarMinText, QStringLiteral("最小値:198, ")},
        TypedRow{"ScaleMaximumBeyondItsLimitIsLimited", &TFormOxtavel::SpinEditMeasureMax,
                 "99999999", 1000, &TSettingsSummary::ScaleMaxText, QStringLiteral("～1000mm, ")},
        TypedRow{"ScaleMinimumBeyondItsLimitIsLimited", &TFormOxtavel::SpinEditMeasureMin, "250",
                 200, &TSettingsSummary::ScaleMinText, QStringLiteral("目盛の範囲:200")},
        TypedRow{"NegativeSpreadIsLimitedToZero", &TFormOxtavel::SpinEditWidth, "-5", 0,
                 &TSettingsSummary::SpreadText, QStringLiteral("±0mm,")},
        TypedRow{"DecimalStartIsDropped", &TFormOxtavel::SpinEditStandard, "1.5", 0,
                 &TSettingsSummary::StartText, QStringLiteral("棒の始点:0")},
        TypedRow{"LettersAreRefusedWhileTyping", &TFormOxtavel::SpinEditStandard, "a4b2", 42,
                 &TSettingsSummary::StartText, QStringLiteral("棒の始点:42")}),
    rowName<TypedRow>);

// With the scale maximum at 0 the longest bar's limits are equal; a negative number typed
// there still ends within them.
TEST_F(TypingWindow, NegativeLongestBarWithTheScaleMaximumAtZeroEndsWithinItsLimits) {
    // Makes both limits of the longest bar 0, so whatever is typed has one value to end on.
    m_form.SpinEditMeasureMax->SetValue(0);
    ASSERT_EQ(m_form.SpinEditMMMax->MaxValue(), 0);
    TypeInto(m_form.SpinEditMMMax, QStringLiteral("-99999999"));
    QTest::keyClick(m_form.SpinEditMMMax, Qt::Key_Return);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 0);
    EXPECT_EQ(m_form.SettingsSummary().BarMaxText, QStringLiteral("棒の長さの最大値:0, "));
    expectEverySpinEditWithinItsLimits(m_form);
    expectLineFollowsTheControls(m_form);
}

// Checks that the rulers and the limit of the longest bar receive the limited 1000 and not the
// number as typed.
TEST_F(TypingWindow, TypedScaleMaximumReachesTheRulersLimited) {
    TypeInto(m_form.SpinEditMeasureMax, QStringLiteral("99999999"));
    QTest::keyClick(m_form.SpinEditMeasureMax, Qt::Key_Return);
    for (const TMeasure* ruler : m_form.Rulers()) EXPECT_EQ(ruler->ScaleMax(), 1000);
    EXPECT_EQ(m_form.SpinEditMMMax->MaxValue(), 1000);
}

// Unlike typed digits, the arrow keys commit without Enter. At the 2 mm step 150 goes to 152, and
// two presses down give 148, with one draw for each press.
TEST_F(TypingWindow, UpKeyStepsByTheStepAtOnce) {
    m_form.SpinEditMMMax->setFocus(Qt::OtherFocusReason);
    m_form.SpinEditMMMax->SetValue(150);
    // Created after the write of 150, whose own draw would otherwise be counted.
    RenewCounter renews(m_form.Measure6);
    QTest::keyClick(m_form.SpinEditMMMax, Qt::Key_Up);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 152);
    EXPECT_EQ(renews.Count(), 1);
    QTest::keyClick(m_form.SpinEditMMMax, Qt::Key_Down);
    QTest::keyClick(m_form.SpinEditMMMax, Qt::Key_Down);
    EXPECT_EQ(m_form.SpinEditMMMax->Value(), 148);
    EXPECT_EQ(renews.Count(), 3);
}

}  // namespace
