// The choice tables: one default row each, captions in the panel's order, and the values each
// row writes on the rulers.
#include <gtest/gtest.h>

#include "model/choices.h"

namespace {

// Takes the table by reference to an array, so its size N is deduced and the loop covers every
// row; passed as a pointer, the table would lose its length.
template <typename Row, std::size_t N>
int defaultRows(const Row (&table)[N]) {
    int count = 0;
    // Goes on after the first hit, so a table with two default rows returns 2 and fails the test
    // as surely as one with none.
    for (const Row& row : table) count += row.isDefault ? 1 : 0;
    return count;
}

TEST(ChoiceTables, EachHasExactlyOneDefaultRow) {
    EXPECT_EQ(defaultRows(kMarginChoices), 1);
    EXPECT_EQ(defaultRows(kLineChoices), 1);
    EXPECT_EQ(defaultRows(kFigureChoices), 1);
    EXPECT_EQ(defaultRows(kBoardChoices), 1);
    EXPECT_EQ(defaultRows(kStepChoices), 1);
    EXPECT_EQ(defaultRows(kBarColorChoices), 1);
    EXPECT_EQ(defaultRows(kUnitChoices), 1);
}

TEST(ChoiceTables, DefaultsAreTheStartUpChoices) {
    // DefaultChoice gives an index, not a row, so each check subscripts the same table it asked
    // about.
    EXPECT_TRUE(kMarginChoices[DefaultChoice(kMarginChoices)].checked);
    EXPECT_EQ(kLineChoices[DefaultChoice(kLineChoices)].interval, TTypeScaleInterval::si01);
    EXPECT_EQ(kFigureChoices[DefaultChoice(kFigureChoices)].mode, TTypeCharacterCM::cm01Continue);
    EXPECT_EQ(kBoardChoices[DefaultChoice(kBoardChoices)].color, clBtnFace);
    EXPECT_EQ(kStepChoices[DefaultChoice(kStepChoices)].step, 2);
    EXPECT_EQ(kBarColorChoices[DefaultChoice(kBarColorChoices)].color, clBlack);
    EXPECT_EQ(kUnitChoices[DefaultChoice(kUnitChoices)].kind, TTypeUnitKind::ukJapanese);
}

TEST(ChoiceTables, StepsAreTheFourStepsInOrder) {
    std::vector<int> steps;
    for (const TStepChoice& row : kStepChoices) steps.push_back(row.step);
    // Comparing whole vectors fixes the number of steps and their order together.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 5, 10}));
}

TEST(ChoiceTables, OnlySignsAndNoFiguresDoWithoutEndMargins) {
    // Any mode other than these two is expected to need end margins, so a new row without them
    // fails until it is added to the condition.
    for (const TFigureChoice& row : kFigureChoices) {
        const bool bare =
            row.mode == TTypeCharacterCM::cmSign || row.mode == TTypeCharacterCM::cmNone;
        // The caption is printed on failure because the loop alone would not tell which row was
        // wrong.
        EXPECT_EQ(row.needsEndMargins, !bare) << row.caption.toString().toStdString();
    }
}

TEST(ChoiceAt, FindsRowsByIndexAndNothingOutside) {
    // Compares addresses: the result must point at the table's own row, not at a copy.
    EXPECT_EQ(ChoiceAt(kLineChoices, 0), &kLineChoices[0]);
    EXPECT_EQ(ChoiceAt(kLineChoices, 3), &kLineChoices[3]);
    EXPECT_EQ(ChoiceAt(kLineChoices, -1), nullptr);
    // The table has rows 0 to 3, so 4 is the first index past its end. Adding a line choice means
    // changing this number.
    EXPECT_EQ(ChoiceAt(kLineChoices, 4), nullptr);
}

TEST(ChoiceCaptions, AreTheRowsCaptionsInOrder) {
    // These positions are the unit indices 0 to 3 that answers_test.cpp passes to AnswerTexts, so
    // a reordering here must be carried over there.
    EXPECT_EQ(ChoiceCaptions(kUnitChoices),
              (QStringList{QStringLiteral("センチメートル"), QStringLiteral("cm"),
                           QStringLiteral("cm, mm"), QStringLiteral("なし")}));
}

}  // namespace
