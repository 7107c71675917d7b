// The answer key's texts for one bar by unit, and the note on the common wrong reading.
#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "model/answers.h"
#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Unit rows of kUnitChoices.
constexpr int kCentimetreWord = 0;
// These constants index kUnitChoices by position, so they hold only while its rows keep the order
// centimetre word, cm, "cm, mm", none. The ChoiceCaptions test in choices_test.cpp pins that
// order.
constexpr int kCm = 1;
constexpr int kCmMm = 2;
constexpr int kNoUnit = 3;

// Turns the Qt strings into UTF-8 std::string values, the type the rows hold, so the two lists
// compare directly and a failing row prints readable text.
std::vector<std::string> texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// One bar and the texts expected in the gaps of its answer blank. With the "cm, mm" unit there are
// two gaps, so 124 mm gives "12" and "4"; the other units have a single text, such as "12.4" or
// "12cm4mm".
struct AnswerRow {
    std::string name;
    int lengthMm;
    // Usually one of the indices above, but -1 and 4 are used too: both lie outside the table and
    // are expected to read as plain centimetres.
    int unit;
    std::vector<std::string> texts;
};

class AnswerTextsTable : public testing::TestWithParam<AnswerRow> {};

// Compares the whole list, so a text missing, added or out of order fails as well as a wrong one.
TEST_P(AnswerTextsTable, FillsTheGapsOfTheBlank) {
    EXPECT_EQ(texts(AnswerTexts(GetParam().lengthMm, GetParam().unit)), GetParam().texts);
}

// The decimal units drop a zero tenth (120 gives "12"), while "cm, mm" must fill its second gap
// and writes "0". Without a unit, a part that is zero is left out, except that a length of 0 still
// needs something written and gives "0cm". INT_MIN has no positive counterpart in int, so negating
// it before splitting off the tenths would overflow.
INSTANTIATE_TEST_SUITE_P(
    Units, AnswerTextsTable,
    testing::Values(AnswerRow{"CentimetreWordNotWhole", 124, kCentimetreWord, {"12.4"}},
                    AnswerRow{"CentimetreWordWhole", 120, kCentimetreWord, {"12"}},
                    AnswerRow{"CentimetreWordZero", 0, kCentimetreWord, {"0"}},
                    AnswerRow{"CentimetreWordLongest", 200, kCentimetreWord, {"20"}},
                    AnswerRow{"CentimetreWordUnderACentimetre", 5, kCentimetreWord, {"0.5"}},
                    AnswerRow{"CmNotWhole", 124, kCm, {"12.4"}},
                    AnswerRow{"CmWhole", 120, kCm, {"12"}}, AnswerRow{"CmZero", 0, kCm, {"0"}},
                    AnswerRow{"CmLongest", 200, kCm, {"20"}},
                    AnswerRow{"CmUnderACentimetre", 5, kCm, {"0.5"}},
                    AnswerRow{"CmMmNotWhole", 124, kCmMm, {"12", "4"}},
                    AnswerRow{"CmMmWholeWritesZeroMillimetres", 120, kCmMm, {"12", "0"}},
                    AnswerRow{"CmMmZero", 0, kCmMm, {"0", "0"}},
                    AnswerRow{"CmMmLongest", 200, kCmMm, {"20", "0"}},
                    AnswerRow{"CmMmUnderACentimetre", 4, kCmMm, {"0", "4"}},
                    AnswerRow{"NoUnitNotWhole", 124, kNoUnit, {"12cm4mm"}},
                    AnswerRow{"NoUnitWholeLeavesOutMillimetres", 120, kNoUnit, {"12cm"}},
                    AnswerRow{"NoUnitZeroIsZeroCentimetres", 0, kNoUnit, {"0cm"}},
                    AnswerRow{"NoUnitLongest", 200, kNoUnit, {"20cm"}},
                    AnswerRow{"NoUnitUnderACentimetreLeavesOutCentimetres", 4, kNoUnit, {"4mm"}},
                    AnswerRow{"NoUnitChosenGivesCentimetres", 124, -1, {"12.4"}},
                    AnswerRow{"IndexPastTheTableGivesCentimetres", 124, 4, {"12.4"}},
                    // Never on a sheet, but written sensibly: a minus sign before the first text.
                    AnswerRow{"NegativeCentimetres", -124, kCm, {"-12.4"}},
                    AnswerRow{"NegativeCmMm", -124, kCmMm, {"-12", "4"}},
                    AnswerRow{"NegativeNoUnit", -124, kNoUnit, {"-12cm4mm"}},
                    AnswerRow{"NegativeUnderACentimetre", -4, kNoUnit, {"-4mm"}},
                    AnswerRow{"MostNegativeIntHasNoOverflow", INT_MIN, kCm, {"-214748364.8"}},
                    AnswerRow{"LargestInt", INT_MAX, kCmMm, {"214748364", "7"}}),
    rowName<AnswerRow>);

// A bar that starts at startMm and is lengthMm long ends at their sum on the scale. A pupil who
// reads only that end takes the sum for the length: 122 from 30 ends at 152, so the note says
// 15cm2mm.
struct MistakeRow {
    std::string name;
    int lengthMm;
    int startMm;
    // Holds nullopt where no note may be given at all, which is not the same as an empty note.
    std::optional<std::string> note;
};

class MistakeNoteTable : public testing::TestWithParam<MistakeRow> {};

// The expected text covers the Japanese prefix and the reading, so a change in the note's wording
// fails here too.
TEST_P(MistakeNoteTable, ReadsTheScaleAtTheBarsEnd) {
    const std::optional<QString> note = MistakeNote(GetParam().lengthMm, GetParam().startMm);
    // Converts the text only when there is a note, since an empty optional must not be
    // dereferenced. The explicit optional type gives both branches of the conditional a common
    // type.
    EXPECT_EQ(note ? std::optional<std::string>(note->toStdString()) : std::nullopt,
              GetParam().note);
}

// With a start of 0 the end mark is the length itself, so there is no wrong reading to show. The
// reading leaves out a zero part: 120 + 30 = 150 gives 15cm and 4 + 2 = 6 gives 6mm. In the last
// row the sum is 4294967294, which does not fit in a 32-bit int and has to be added in a wider
// type.
INSTANTIATE_TEST_SUITE_P(
    Starts, MistakeNoteTable,
    testing::Values(MistakeRow{"StartAtZeroHasNoNote", 122, 0, std::nullopt},
                    MistakeRow{"StartAtZeroZeroLengthHasNoNote", 0, 0, std::nullopt},
                    MistakeRow{"CentimetresAndMillimetres", 122, 30, "まちがい例: 15cm2mm"},
                    MistakeRow{"WholeCentimetres", 120, 30, "まちがい例: 15cm"},
                    MistakeRow{"StartAtFiftyNotWhole", 34, 50, "まちがい例: 8cm4mm"},
                    MistakeRow{"StartAtFiftyWhole", 40, 50, "まちがい例: 9cm"},
                    MistakeRow{"StartOffTheCentimetre", 12, 3, "まちがい例: 1cm5mm"},
                    MistakeRow{"EndUnderACentimetre", 4, 2, "まちがい例: 6mm"},
                    MistakeRow{"ScaleNotStartingAtZero", 100, 70, "まちがい例: 17cm"},
                    MistakeRow{"SumBeyondThirtyTwoBits", INT_MAX, INT_MAX,
                               "まちがい例: 429496729cm4mm"}),
    rowName<MistakeRow>);

}  // namespace
