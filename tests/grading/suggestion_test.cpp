// Suggested marks: what the reader read and the mark it suggests stay out of the marks until the
// teacher confirms them, confirming takes every waiting suggestion of a question but those to look
// at, the teacher's own mark always wins, and readings reach each sheet by its page in the scan.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "grading/grading.h"
#include "grading_support.h"
#include "named_rows.h"

using namespace grading_support;

namespace {

using ::PrintTo;

TAnswerReading reading(TSuggestion suggestion, const char* text = "12.6", double confidence = 0.9) {
    return {QString::fromUtf8(text), confidence, suggestion};
}

struct SuggestionRow {
    std::string name;
    TSuggestion suggestion;
    TMark mark;
};

class SuggestionMarks : public testing::TestWithParam<SuggestionRow> {};

TEST_P(SuggestionMarks, StandForTheirMarkAndNoneForWhatTheTeacherLooksAt) {
    EXPECT_EQ(SuggestedMark(GetParam().suggestion), GetParam().mark);
    TGradedSheet sheet;
    sheet.readings[2] = reading(GetParam().suggestion);
    EXPECT_EQ(SuggestedMark(sheet, 2), GetParam().mark);
    EXPECT_EQ(PendingSuggestion(sheet, 2), GetParam().mark);
    // The other answers were not read.
    EXPECT_EQ(SuggestedMark(sheet, 1), U);
    // Marked by the teacher: still suggested, no longer waiting.
    sheet.marks[2] = W;
    EXPECT_EQ(SuggestedMark(sheet, 2), GetParam().mark);
    EXPECT_EQ(PendingSuggestion(sheet, 2), U);
    // An answer the ink judgement could not tell written from empty is looked at, whatever read.
    sheet.marks[2] = U;
    sheet.unsure[2] = true;
    EXPECT_EQ(SuggestedMark(sheet, 2), U);
    EXPECT_EQ(PendingSuggestion(sheet, 2), U);
}

INSTANTIATE_TEST_SUITE_P(
    Suggestions, SuggestionMarks,
    testing::Values(SuggestionRow{"not_read", TSuggestion::None, U},
                    SuggestionRow{"correct_is_a_circle", TSuggestion::Correct, C},
                    SuggestionRow{"end_is_the_end_reading", TSuggestion::End, E},
                    SuggestionRow{"wrong_is_a_cross", TSuggestion::Wrong, W},
                    SuggestionRow{"unsure_is_for_the_teacher", TSuggestion::Unsure, U},
                    SuggestionRow{"empty_is_a_cross", TSuggestion::Empty, W}),
    rowName<SuggestionRow>);

// Question 1 of seven sheets, each read in its own way.
TGrading readGrading(const QString& folder) {
    TGrading grading =
        handMadeGrading(folder, kSetA, 1, std::vector(7, std::array{U, U, U, U, U, U}));
    auto& s = grading.sheets;
    s[0].readings[1] = reading(TSuggestion::Correct);
    s[1].readings[1] = reading(TSuggestion::Wrong, "13.6");
    s[2].readings[1] = reading(TSuggestion::End, "18.6");
    s[3].readings[1] = reading(TSuggestion::Unsure, "1", 0.3);
    s[4].readings[1] = reading(TSuggestion::Correct);
    s[4].unsure[1] = true;  // 要確認
    s[5].readings[1] = reading(TSuggestion::Correct);
    s[5].marks[1] = W;  // the teacher's own
    // s[6] not read.
    // Another question, read too: confirming question 1 leaves it be.
    s[0].readings[4] = reading(TSuggestion::Correct);
    return grading;
}

TEST(ConfirmSuggestions, TakeEveryWaitingSuggestionOfTheQuestionAndNothingElse) {
    QTemporaryDir dir;
    TGrading grading = readGrading(dir.path());
    EXPECT_TRUE(HasReadings(grading));
    EXPECT_EQ(SuggestedCount(grading, 1), 3);
    EXPECT_EQ(SuggestedCount(grading), 4);
    EXPECT_EQ(ConfirmedCount(grading), 0);
    EXPECT_EQ(UnmarkedCount(grading), 7 * kMarkProblems - 1);

    EXPECT_EQ(ConfirmSuggestions(grading, 1), 3);

    std::array<TMark, 7> marks{};
    std::array<bool, 7> confirmed{};
    for (int i = 0; i < 7; ++i) {
        marks[std::size_t(i)] = grading.sheets[std::size_t(i)].marks[1];
        confirmed[std::size_t(i)] = grading.sheets[std::size_t(i)].confirmed[1];
    }
    EXPECT_EQ(marks, (std::array{C, W, E, U, U, W, U}));
    EXPECT_EQ(confirmed, (std::array{true, true, true, false, false, false, false}));
    EXPECT_EQ(grading.sheets[0].marks[4], U);
    EXPECT_EQ(SuggestedCount(grading, 1), 0);
    EXPECT_EQ(SuggestedCount(grading), 1);
    EXPECT_EQ(ConfirmedCount(grading), 3);
    // Again: nothing left to confirm.
    EXPECT_EQ(ConfirmSuggestions(grading, 1), 0);
    EXPECT_EQ(ConfirmedCount(grading), 3);
}

TEST(ConfirmSuggestions, TheTeachersMarkWinsAndIsNeverTakenForAConfirmation) {
    QTemporaryDir dir;
    TGrading grading = readGrading(dir.path());
    ConfirmSuggestions(grading, 1);
    TGradedSheet& sheet = grading.sheets[0];
    ASSERT_TRUE(sheet.confirmed[1]);
    SetTeacherMark(sheet, 1, W);
    EXPECT_EQ(sheet.marks[1], W);
    EXPECT_FALSE(sheet.confirmed[1]);
    // The same mark as suggested, by the teacher's key: the teacher's own.
    SetTeacherMark(sheet, 1, C);
    EXPECT_FALSE(sheet.confirmed[1]);
    // Taken away: the suggestion waits again.
    SetTeacherMark(sheet, 1, U);
    EXPECT_EQ(PendingSuggestion(sheet, 1), C);
    EXPECT_EQ(ConfirmedCount(grading), 2);
}

TEST(NeedsLook, AnswersTheInkOrTheReaderWasUnsureOfUntilMarked) {
    QTemporaryDir dir;
    TGrading grading = readGrading(dir.path());
    std::array<bool, 7> look{};
    for (int i = 0; i < 7; ++i) look[std::size_t(i)] = NeedsLook(grading.sheets[std::size_t(i)], 1);
    EXPECT_EQ(look, (std::array{false, false, false, true, true, false, false}));
    SetTeacherMark(grading.sheets[3], 1, W);
    EXPECT_FALSE(NeedsLook(grading.sheets[3], 1));
}

TEST(ReadingText, QuotesTheDigitsAndEachPartOfCmMm) {
    EXPECT_EQ(ReadingText(reading(TSuggestion::Correct, "12.6")), QStringLiteral("「12.6」"));
    EXPECT_EQ(ReadingText(reading(TSuggestion::Wrong, "12 6")), QStringLiteral("「12」「6」"));
    EXPECT_EQ(ReadingText(reading(TSuggestion::Empty, "")), QString());
}

// Readings of a scan's pages by page index, as the reader gives them: five pages, of which the
// grading holds pages 4, 1 and 2 (in sheet order), page 2 placed by hand.
TEST(ApplyReadings, ReachEachSheetByItsPageAndNeverTouchTheMarks) {
    QTemporaryDir dir;
    TGrading grading = handMadeGrading(
        dir.path(), kSetA, 1, {{U, U, U, U, U, W}, {U, U, U, U, U, U}, {C, U, U, U, U, U}});
    grading.sheets[0].scanIndex = 4;
    grading.sheets[1].scanIndex = 1;
    grading.sheets[2].scanIndex = 2;
    grading.sheets[2].byHand = true;
    // Kept from the grading file: a suggestion the teacher confirmed, and one read before.
    grading.sheets[1].readings[3] = reading(TSuggestion::Correct, "4.5");
    grading.sheets[1].marks[3] = C;
    grading.sheets[1].confirmed[3] = true;
    grading.sheets[1].readings[4] = reading(TSuggestion::Wrong, "7");
    const TGrading before = grading;

    std::vector<TPageReadings> pages(5);
    pages[4][0] = reading(TSuggestion::Correct, "12.6", 0.97);
    pages[4][5] = reading(TSuggestion::Empty, "", 0.99);
    pages[1][0] = reading(TSuggestion::End, "18", 1.5);  // beyond 1: kept at 1
    pages[1][1] = reading(TSuggestion::Wrong, "3", std::numeric_limits<double>::quiet_NaN());
    pages[1][2] = reading(TSuggestion::Unsure, "", -0.2);
    pages[1][3] = reading(TSuggestion::Wrong, "4.8");  // confirmed before: kept
    // pages[1][4] not read: what was read before stays.
    pages[2][0] = reading(TSuggestion::Correct, "9");  // placed by hand: no bars to judge with
    pages[2][1] = reading(TSuggestion::Empty, "", 0.8);
    pages[3][0] = reading(TSuggestion::Correct);  // a page no sheet of the grading is on

    EXPECT_EQ(ApplyReadings(grading, pages), 7);

    const auto& s = grading.sheets;
    EXPECT_EQ(s[0].readings[0], reading(TSuggestion::Correct, "12.6", 0.97));
    EXPECT_EQ(s[0].readings[5], reading(TSuggestion::Empty, "", 0.99));
    EXPECT_EQ(s[1].readings[0], reading(TSuggestion::End, "18", 1));
    EXPECT_EQ(s[1].readings[1], reading(TSuggestion::Wrong, "3", 0));
    EXPECT_EQ(s[1].readings[2], reading(TSuggestion::Unsure, "", 0));
    EXPECT_EQ(s[1].readings[3], before.sheets[1].readings[3]);
    EXPECT_EQ(s[1].readings[4], before.sheets[1].readings[4]);
    EXPECT_EQ(s[2].readings[0], reading(TSuggestion::Unsure, "9"));
    EXPECT_EQ(s[2].readings[1], reading(TSuggestion::Empty, "", 0.8));
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].marks, before.sheets[i].marks) << i;
        EXPECT_EQ(s[i].confirmed, before.sheets[i].confirmed) << i;
    }
    // The same readings again change nothing; a shorter list leaves the sheets beyond it alone.
    EXPECT_EQ(ApplyReadings(grading, pages), 0);
    EXPECT_EQ(ApplyReadings(grading, std::vector<TPageReadings>(2)), 0);
    EXPECT_EQ(ApplyReadings(grading, {}), 0);
}

}  // namespace
