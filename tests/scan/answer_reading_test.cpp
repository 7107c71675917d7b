// Judging a pupil's answer from what the classifier says of its marks: the strings the answer
// can be, their probabilities, and the suggestion — ○ only when the correct answer is sure.
#include <gtest/gtest.h>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "model/choices.h"
#include "named_rows.h"
#include "scan/answer_reading.h"

namespace {

using ::PrintTo;  // a failing row prints its name

int unitRow(QStringView key) {
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row)
        if (kUnitChoices[row].key == key) return row;
    return -1;
}

// A digit the classifier gives these probabilities, the rest spread evenly over the other classes.
TWrittenGlyph digit(std::initializer_list<std::pair<int, double>> classes) {
    TWrittenGlyph glyph;
    double given = 0;
    for (const auto& [index, p] : classes) {
        glyph.probabilities[std::size_t(index)] = float(p);
        given += p;
    }
    const double rest = (1 - given) / (kDigitClasses - int(classes.size()));
    for (int i = 0; i < kDigitClasses; ++i)
        if (std::none_of(classes.begin(), classes.end(),
                         [i](const auto& c) { return c.first == i; }))
            glyph.probabilities[std::size_t(i)] = float(rest);
    return glyph;
}
TWrittenGlyph sure(int d) {
    return digit({{d, 0.99}});
}
TWrittenGlyph point(double sureness = 0.99) {
    TWrittenGlyph glyph;
    glyph.kind = TWrittenGlyph::Kind::Point;
    glyph.sureness = sureness;
    return glyph;
}
TWrittenGlyph word(double cm) {
    TWrittenGlyph glyph;
    glyph.kind = TWrittenGlyph::Kind::Word;
    glyph.sureness = cm;
    return glyph;
}
// Digit marks segmentation parted from one blob, the first holding the blob's reading as the
// one digit it may have been.
std::vector<TWrittenGlyph> partedFrom(TWrittenGlyph whole, std::vector<TWrittenGlyph> parts) {
    parts.front().otherReadings.push_back({int(parts.size()), {whole.probabilities}});
    return parts;
}
// glyphs with more after them.
std::vector<TWrittenGlyph> operator+(std::vector<TWrittenGlyph> glyphs,
                                     const std::vector<TWrittenGlyph>& more) {
    glyphs.insert(glyphs.end(), more.begin(), more.end());
    return glyphs;
}
// A written area of glyphs left to right, each mark 20 pixels wide: `step` pixels from one
// mark's left edge to the next (30: apart; less than 21: touching).
TWrittenArea area(std::vector<TWrittenGlyph> glyphs, int step = 30) {
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].box.isNull()) glyphs[i].box = QRect(int(i) * step, 10, 20, 60);
    return {TInk::Written, std::move(glyphs)};
}
TWrittenArea touching(std::vector<TWrittenGlyph> glyphs) {
    return area(std::move(glyphs), 18);
}

// ---------------------------------------------------------------------------------------------
// The strings an answer can be

struct CandidateRow {
    std::string name;
    QStringView unit;
    TMarkProblem problem;
    QStringList parts;
    TReadingCandidate::Kind kind;
};

class ReadingCandidateOf : public testing::TestWithParam<CandidateRow> {};

TEST_P(ReadingCandidateOf, IsAmongTheCandidatesAsItsKind) {
    const CandidateRow& row = GetParam();
    const auto candidates = ReadingCandidates(row.problem, unitRow(row.unit));
    const auto found = std::find_if(candidates.begin(), candidates.end(),
                                    [&](const auto& c) { return c.parts == row.parts; });
    ASSERT_NE(found, candidates.end()) << row.parts.join(u'|').toStdString();
    EXPECT_EQ(found->kind, row.kind);
    // Each string once.
    EXPECT_EQ(std::count_if(candidates.begin(), candidates.end(),
                            [&](const auto& c) { return c.parts == row.parts; }),
              1);
}

using K = TReadingCandidate::Kind;
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingCandidateOf,
    testing::Values(
        CandidateRow{"CmAnswer", u"cm", {20, 124}, {"12.4"}, K::Correct},
        CandidateRow{"CmEndReading", u"cm", {20, 124}, {"14.4"}, K::EndReading},
        CandidateRow{"CmOneMillimetreLess", u"cm", {20, 124}, {"12.3"}, K::NearMiss},
        CandidateRow{"CmOneCentimetreMore", u"cm", {20, 124}, {"13.4"}, K::NearMiss},
        CandidateRow{"CmEndReadingOneMillimetreMore", u"cm", {20, 124}, {"14.5"}, K::NearMiss},
        CandidateRow{"CmPointMissing", u"cm", {20, 124}, {"124"}, K::NearMiss},
        CandidateRow{"CmPointMoved", u"cm", {20, 124}, {"1.24"}, K::NearMiss},
        CandidateRow{"CentimetreWholeWithItsZero", u"centimetre", {0, 120}, {"12.0"}, K::Correct},
        CandidateRow{"CentimetreWholeAsMillimetres", u"centimetre", {0, 120}, {"120"}, K::NearMiss},
        CandidateRow{"CmMmBothParts", u"cm-mm", {5, 124}, {"12", "4"}, K::Correct},
        CandidateRow{"CmMmEndReading", u"cm-mm", {5, 124}, {"12", "9"}, K::EndReading},
        CandidateRow{"CmMmOneMillimetreMore", u"cm-mm", {5, 124}, {"12", "5"}, K::NearMiss},
        CandidateRow{"CmMmNoMillimetres", u"cm-mm", {0, 120}, {"12", "0"}, K::Correct},
        CandidateRow{"NoUnitAsTheKeyWritesIt", u"none", {0, 124}, {"12cm4mm"}, K::Correct},
        CandidateRow{"NoUnitInMillimetres", u"none", {0, 124}, {"124mm"}, K::Correct},
        CandidateRow{"NoUnitInCentimetres", u"none", {0, 124}, {"12.4cm"}, K::Correct},
        CandidateRow{"NoUnitTheOtherWord", u"none", {0, 120}, {"12mm"}, K::NearMiss},
        CandidateRow{"NoUnitUnderACentimetreTheOtherWord", u"none", {0, 7}, {"7cm"}, K::NearMiss},
        CandidateRow{"NoUnitEndReading", u"none", {30, 124}, {"15cm4mm"}, K::EndReading}),
    rowName<CandidateRow>);

TEST(ReadingCandidates, NoEndReadingForABarFromZeroAndNoCorrectStringTwice) {
    const auto candidates = ReadingCandidates({0, 124}, unitRow(u"cm"));
    EXPECT_EQ(std::count_if(candidates.begin(), candidates.end(),
                            [](const auto& c) { return c.kind == K::EndReading; }),
              0);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().parts, QStringList{"12.4"});
    // The correct strings only as correct: a near miss of the end reading that equals the
    // answer stays the answer.
    const auto near = ReadingCandidates({1, 124}, unitRow(u"cm"));
    for (const TReadingCandidate& c : near)
        if (c.parts == QStringList{"12.4"}) {
            EXPECT_EQ(c.kind, K::Correct);
        }
}

// ---------------------------------------------------------------------------------------------
// A string's probability

TEST(Calibrated, KeepsTheOrderAndSumsToOneAndSoftensAboveOne) {
    const TWrittenGlyph glyph = digit({{3, 0.9}, {8, 0.08}});
    const TDigitProbabilities same = Calibrated(glyph.probabilities, 1);
    for (int i = 0; i < kDigitClasses; ++i)
        EXPECT_NEAR(same[std::size_t(i)], glyph.probabilities[std::size_t(i)], 1e-6);
    const TDigitProbabilities soft = Calibrated(glyph.probabilities, 2);
    double sum = 0;
    for (const float p : soft) sum += p;
    EXPECT_NEAR(sum, 1, 1e-6);
    EXPECT_LT(soft[3], 0.9f);
    EXPECT_GT(soft[3], soft[8]);
    // p^(1/2) normalised: the ratio of two classes is the square root of theirs.
    EXPECT_NEAR(soft[3] / soft[8], std::sqrt(0.9 / 0.08), 1e-3);
}

struct ProbabilityRow {
    std::string name;
    QString text;
    std::vector<TWrittenGlyph> glyphs;
    double expected;
    bool passOver = true;
};

class TextProbabilityOf : public testing::TestWithParam<ProbabilityRow> {};

TEST_P(TextProbabilityOf, IsTheProductOfItsMarks) {
    EXPECT_NEAR(TextProbability(GetParam().text, GetParam().glyphs, 1, GetParam().passOver),
                GetParam().expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextProbabilityOf,
    testing::Values(
        ProbabilityRow{"Digits", "12", {digit({{1, 0.9}}), digit({{2, 0.8}})}, 0.72},
        ProbabilityRow{
            "AnotherDigit", "17", {digit({{1, 0.9}}), digit({{2, 0.8}, {7, 0.15}})}, 0.9 * 0.15},
        ProbabilityRow{
            "ThePointWhereFound", "1.2", {sure(1), point(0.9), sure(2)}, 0.99 * 0.9 * 0.99},
        ProbabilityRow{
            "NoPointWhereOneWasFound", "12", {sure(1), point(0.9), sure(2)}, 0.99 * 0.1 * 0.99},
        ProbabilityRow{"APointWhereNoneWasFound", "1.2", {sure(1), sure(2)}, 0.99 * 0.01 * 0.99},
        ProbabilityRow{"APointElsewhere",
                       "12.3",
                       {sure(1), point(0.9), sure(2), sure(3)},
                       0.99 * 0.1 * 0.99 * 0.99 * 0.01},
        ProbabilityRow{"TooFewDigits", "123", {sure(1), sure(2)}, 0},
        ProbabilityRow{"TooManyDigits", "1", {sure(1), sure(2)}, 0, false},
        // A mark may be no digit at all: passed over with that probability, in every place.
        ProbabilityRow{"AMarkPassedOverAsNoDigit",
                       "1",
                       {sure(1), digit({{kNotADigit, 0.8}, {1, 0.1}})},
                       0.99 * 0.8 + (0.01 / 10) * 0.1},
        ProbabilityRow{
            "NoMarkPassedOverWhenNotAsked", "1", {sure(1), digit({{kNotADigit, 0.8}})}, 0, false},
        ProbabilityRow{"WordsAsSurelyAsRead",
                       "1cm2mm",
                       {sure(1), word(0.8), sure(2), word(0.3)},
                       0.99 * 0.8 * 0.99 * 0.7},
        ProbabilityRow{"AWordMissing", "1cm2mm", {sure(1), word(0.8), sure(2)}, 0},
        ProbabilityRow{"AWordElsewhere", "12cm", {sure(1), word(0.8), sure(2)}, 0},
        ProbabilityRow{"NoDigitAtAll", "1?", {sure(1), digit({{kNotADigit, 0.7}})}, 0.99 * 0.7},
        // Two marks parted from one blob may be read as the one digit the blob was, or as
        // parted, whichever reads the string likelier.
        ProbabilityRow{"PartedMarksReadAsTheOneDigitTheyWere", "8",
                       partedFrom(digit({{8, 0.9}}), {digit({{1, 0.7}}), digit({{2, 0.7}})}), 0.9,
                       false},
        ProbabilityRow{"PartedMarksReadAsParted", "12",
                       partedFrom(digit({{8, 0.9}}), {digit({{1, 0.7}}), digit({{2, 0.7}})}),
                       0.7 * 0.7},
        ProbabilityRow{"PartedMarksReadWholeAmongOthers", "1.8",
                       std::vector{sure(1), point(0.9)} +
                           partedFrom(digit({{8, 0.9}}), {digit({{1, 0.7}}), digit({{2, 0.7}})}),
                       0.99 * 0.9 * 0.9, false}),
    rowName<ProbabilityRow>);

// The likeliest way to read marks as a string: parted marks read as parted or as the one digit
// they were, whichever is likelier; and how near another digit comes on that way.
TEST(BestTextReading, TakesTheLikeliestWayAndItsClosestRival) {
    const std::vector<TWrittenGlyph> glyphs =
        partedFrom(digit({{8, 0.9}, {3, 0.06}}), {digit({{1, 0.7}}), digit({{2, 0.7}})});
    const TTextReading whole = BestTextReading(u"8", glyphs, 1);
    EXPECT_NEAR(whole.probability, 0.9, 1e-6);
    EXPECT_NEAR(whole.rivalDigit, 0.06 / 0.9, 1e-6);
    const TTextReading parted = BestTextReading(u"12", glyphs, 1);
    EXPECT_NEAR(parted.probability, 0.49, 1e-6);
    EXPECT_NEAR(parted.rivalDigit, (0.3 / 10) / 0.7, 1e-6);
    // No mark is passed over: the two marks are no one digit of their own.
    const std::vector<TWrittenGlyph> apart{digit({{1, 0.7}}), digit({{2, 0.7}})};
    EXPECT_EQ(BestTextReading(u"8", apart, 1).probability, 0);
    // A digit read against the classifier: its rival is likelier than it.
    EXPECT_GT(BestTextReading(u"3", glyphs, 1).rivalDigit, 1);
}

TEST(LikeliestReading, ReadsPartedMarksWholeWhenThatIsLikelier) {
    const auto pair = [](double whole, int wholeDigit) {
        return partedFrom(digit({{wholeDigit, whole}}), {digit({{1, 0.7}}), digit({{2, 0.7}})});
    };
    const TLikeliestReading eight = LikeliestReading(std::vector{sure(1), point()} + pair(0.9, 8));
    EXPECT_EQ(eight.text, QStringLiteral("1.8"));
    EXPECT_NEAR(eight.probability, 0.99 * 0.99 * 0.9, 1e-6);
    const TLikeliestReading twelve = LikeliestReading(pair(0.4, 8));
    EXPECT_EQ(twelve.text, QStringLiteral("12"));
    EXPECT_NEAR(twelve.probability, 0.49, 1e-6);
    // A blob likelier no digit as one is read as its parts.
    EXPECT_EQ(LikeliestReading(pair(0.99, kNotADigit)).text, QStringLiteral("12"));
}

TEST(FreeReading, TakesEachMarkAsItIsLikeliest) {
    EXPECT_EQ(FreeReading({digit({{1, 0.6}, {7, 0.4}}), point(0.7), digit({{kNotADigit, 0.6}}),
                           sure(4), point(0.3), sure(5)}),
              QStringLiteral("1.?45"));
    EXPECT_EQ(FreeReading({sure(1), sure(2), word(0.9), sure(4), word(0.1)}),
              QStringLiteral("12cm4mm"));
    EXPECT_EQ(FreeReading({}), QString());
}

// ---------------------------------------------------------------------------------------------
// The suggestion

struct JudgeRow {
    std::string name;
    QStringView unit;
    TMarkProblem problem;
    std::vector<TWrittenArea> areas;
    TReadingSuggestion suggestion;
    QString reading;
};

class JudgingAnAnswer : public testing::TestWithParam<JudgeRow> {};

TEST_P(JudgingAnAnswer, SuggestsAsTheMarksAllow) {
    const JudgeRow& row = GetParam();
    const TReadAnswer reading = JudgeAnswer(row.areas, row.problem, unitRow(row.unit), 1);
    EXPECT_EQ(ReadingSuggestionWord(reading.suggestion).toStdString(),
              ReadingSuggestionWord(row.suggestion).toStdString());
    EXPECT_EQ(reading.reading.toStdString(), row.reading.toStdString());
    EXPECT_GE(reading.confidence, 0);
    EXPECT_LE(reading.confidence, 1);
}

using S = TReadingSuggestion;
const TWrittenArea kEmpty{TInk::Empty, {}};
INSTANTIATE_TEST_SUITE_P(
    Table, JudgingAnAnswer,
    testing::Values(JudgeRow{"SureCorrect",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(2), point(), sure(4)})},
                             S::Correct,
                             "12.4"},
                    JudgeRow{"ADoubtfulDigitIsUnsure",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(2), point(), digit({{4, 0.6}, {9, 0.4}})})},
                             S::Unsure,
                             "12.4"},
                    JudgeRow{"ADoubtfulPointIsUnsure",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(2), point(0.7), sure(4)})},
                             S::Unsure,
                             "12.4"},
                    JudgeRow{"AnotherDigitSurelyReadIsWrong",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(2), point(), sure(8)})},
                             S::Wrong,
                             "12.8"},
                    JudgeRow{"TheEndReading",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(4), point(), sure(4)})},
                             S::EndReading,
                             "14.4"},
                    JudgeRow{"ThePointLeftOutIsWrong",
                             u"cm",
                             {20, 124},
                             {area({sure(1), sure(2), sure(4)})},
                             S::Wrong,
                             "124"},
                    // A point written against touching digits joins their ink: the answer
                    // read without it may be right, and is no surely wrong one.
                    JudgeRow{"ThePointMayBeJoinedToTouchingDigits",
                             u"cm",
                             {20, 124},
                             {touching({sure(1), sure(2), sure(4)})},
                             S::Unsure,
                             "124"},
                    JudgeRow{"TouchingDigitsWithoutTheAnswersPointAreWrong",
                             u"cm",
                             {20, 124},
                             {touching({sure(1), sure(2), sure(8)})},
                             S::Wrong,
                             "128"},
                    JudgeRow{"WholeCentimetresWithTheirZero",
                             u"centimetre",
                             {0, 120},
                             {area({sure(1), sure(2), point(), sure(0)})},
                             S::Correct,
                             "12.0"},
                    JudgeRow{"WholeCentimetres",
                             u"centimetre",
                             {0, 120},
                             {area({sure(1), sure(2)})},
                             S::Correct,
                             "12"},
                    JudgeRow{"BothPartsOfCmAndMm",
                             u"cm-mm",
                             {10, 124},
                             {area({sure(1), sure(2)}), area({sure(4)})},
                             S::Correct,
                             "12 4"},
                    JudgeRow{"TheEndReadingInCmAndMm",
                             u"cm-mm",
                             {10, 124},
                             {area({sure(1), sure(3)}), area({sure(4)})},
                             S::EndReading,
                             "13 4"},
                    JudgeRow{"OnlyOnePartWritten",
                             u"cm-mm",
                             {10, 124},
                             {area({sure(1), sure(2)}), kEmpty},
                             S::Unsure,
                             "12 "},
                    JudgeRow{"NothingWritten", u"cm-mm", {10, 124}, {kEmpty, kEmpty}, S::Empty, ""},
                    // Marks the ink judgement could not tell from a smudge are the teacher's to
                    // judge, even when they read as the answer; nor are they empty.
                    JudgeRow{"MaybeWrittenReadAsTheAnswer",
                             u"cm",
                             {20, 124},
                             {{TInk::Unsure, {sure(1), sure(2), point(), sure(4)}}},
                             S::Unsure,
                             "12.4"},
                    JudgeRow{"MaybeWrittenBesideNothing",
                             u"cm-mm",
                             {10, 124},
                             {{TInk::Unsure, {}}, kEmpty},
                             S::Unsure,
                             " "},
                    JudgeRow{"OnePartMaybeTheOtherWritten",
                             u"cm-mm",
                             {10, 124},
                             {area({sure(1), sure(2)}), {TInk::Unsure, {sure(4)}}},
                             S::Correct,
                             "12 4"},
                    JudgeRow{"InkButNoMark", u"cm", {10, 124}, {area({})}, S::Unsure, ""},
                    JudgeRow{"AMarkThatIsNoDigit",
                             u"cm",
                             {20, 124},
                             {area({sure(1), digit({{kNotADigit, 0.9}}), point(), sure(4)})},
                             S::Unsure,
                             "1?.4"},
                    // A wide digit segmentation parted in two, read whole: the correct answer,
                    // as likely as any other reading of the marks.
                    JudgeRow{"AWideDigitPartedInTwoReadWhole",
                             u"cm",
                             {20, 118},
                             {area(std::vector{sure(1), sure(1), point()} +
                                   partedFrom(digit({{8, 0.97}}),
                                              {digit({{1, 0.8}}), digit({{2, 0.8}})}))},
                             S::Correct,
                             "11.8"},
                    // Read whole, it is not sure: the teacher looks.
                    JudgeRow{"AWideDigitReadWholeNoSurerThanAnother",
                             u"cm",
                             {20, 118},
                             {area(std::vector{sure(1), sure(1), point()} +
                                   partedFrom(digit({{8, 0.5}, {3, 0.45}}),
                                              {digit({{1, 0.8}}), digit({{2, 0.8}})}))},
                             S::Unsure,
                             "11.12"},
                    // Parted, the marks are surely other digits than the answer's: the whole
                    // read as the answer's digit, against the classifier's doubt, is no ○; but
                    // the answer is not surely wrong either.
                    JudgeRow{"PartedMarksDoubtfullyReadWholeAsTheAnswer",
                             u"cm",
                             {0, 138},
                             {area(std::vector{sure(1), sure(3), point()} +
                                   partedFrom(digit({{8, 0.3}}), {sure(1), sure(8)}))},
                             S::Unsure,
                             "13.18"},
                    JudgeRow{"NoUnitWithBothWords",
                             u"none",
                             {0, 124},
                             {area({sure(1), sure(2), word(0.98), sure(4), word(0.02)})},
                             S::Correct,
                             "12cm4mm"},
                    JudgeRow{"NoUnitAWordThatCouldBeEither",
                             u"none",
                             {0, 120},
                             {area({sure(1), sure(2), word(0.5)})},
                             S::Unsure,
                             "12cm"},
                    JudgeRow{"NoUnitTheOtherWord",
                             u"none",
                             {0, 120},
                             {area({sure(1), sure(2), word(0.03)})},
                             S::Wrong,
                             "12mm"}),
    rowName<JudgeRow>);

TEST(JudgingAnAnswer, SaysHowSureItIs) {
    const TMarkProblem problem{20, 124};
    const int cm = unitRow(u"cm");
    const TReadAnswer right =
        JudgeAnswer({area({sure(1), sure(2), point(0.99), sure(4)})}, problem, cm, 1);
    ASSERT_EQ(right.suggestion, S::Correct);
    EXPECT_NEAR(right.confidence, 0.99 * 0.99 * 0.99 * 0.99, 1e-6);
    const TReadAnswer wrong =
        JudgeAnswer({area({sure(1), sure(2), point(0.99), sure(8)})}, problem, cm, 1);
    ASSERT_EQ(wrong.suggestion, S::Wrong);
    // Neither the answer nor the end reading: 1 less their probabilities.
    const double answer = 0.99 * 0.99 * 0.99 * (0.01 / 10);
    EXPECT_NEAR(wrong.confidence, 1 - answer - 0.99 * (0.01 / 10) * 0.99 * (0.01 / 10), 1e-6);
    const TReadAnswer empty = JudgeAnswer({kEmpty}, problem, cm, 1);
    EXPECT_EQ(empty.confidence, 1);
}

// A wrong answer whose digits are all sure is never ○, however near the answer it lies; and an
// answer the classifier is not sure of is never ○ either, even when it is likeliest.
TEST(JudgingAnAnswer, NeverSuggestsCorrectForANearMissOrADoubt) {
    const TMarkProblem problem{20, 124};
    const int cm = unitRow(u"cm");
    for (const TReadingCandidate& candidate : ReadingCandidates(problem, cm)) {
        if (candidate.kind == K::Correct) continue;
        std::vector<TWrittenGlyph> glyphs;
        for (const QChar c : candidate.parts.value(0))
            glyphs.push_back(c == u'.' ? point() : sure(c.digitValue()));
        const TReadAnswer reading = JudgeAnswer({area(glyphs)}, problem, cm, 1);
        EXPECT_NE(reading.suggestion, S::Correct) << candidate.parts.value(0).toStdString();
    }
    for (const double p : {0.5, 0.6, 0.7}) {
        const TReadAnswer reading = JudgeAnswer(
            {area({sure(1), sure(2), point(), digit({{4, p}, {9, 1 - p}})})}, problem, cm, 1);
        EXPECT_NE(reading.suggestion, S::Correct) << p;
    }
}

}  // namespace
