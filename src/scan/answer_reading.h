#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <vector>

#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "scan/answer_segments.h"
#include "scan/cut_out.h"

struct TScanPage;

// Reading the numbers pupils write, as a suggestion for the teacher, who decides. The sheet knows
// what an answer can be: its correct answer, the reading at the bar's end, and the near misses
// around them. Each is scored against the marks found in the answer's writing areas; a string's
// score is the product of its digits' probabilities under the classifier, calibrated by one
// temperature, with the decimal point's and the unit words' own sureness. A wrong answer
// suggested ○ is the costly mistake, so ○ is suggested only when the correct answer is sure.

enum class TReadingSuggestion {
    Correct,     // the correct answer, surely
    EndReading,  // the reading at the bar's end (まちがい例), surely
    Wrong,       // surely neither of those
    Unsure,      // the teacher looks
    Empty        // the ink judgement found nothing written
};

// The suggestion's word in the readings file: correct, end, wrong, unsure, empty.
QString ReadingSuggestionWord(TReadingSuggestion suggestion);

struct TReadAnswer {
    // The digits as read, as the pupil writes them in the unit: "12.4"; the two parts of "cm,
    // mm" parted by one space, "12 4"; unit なし with its words, "12cm4mm"; a mark the classifier
    // takes for no digit as "?"; empty when nothing was read.
    QString reading;
    // How sure the suggestion is (0 … 1): for Correct and EndReading the probability of that
    // string, for Wrong the probability that it is neither, for Unsure that of the reading shown;
    // 1 for Empty.
    double confidence = 0;
    TReadingSuggestion suggestion = TReadingSuggestion::Unsure;
    friend bool operator==(const TReadAnswer&, const TReadAnswer&) = default;
};

// What an answer to a bar may be written as: per writing area, the text as the pupil writes it
// there ("12.4"; "12" and "4" for "cm, mm"; "12cm4mm" for なし).
struct TReadingCandidate {
    enum class Kind {
        Correct,     // the correct answer, or the same length written another way ("12.0")
        EndReading,  // the reading at the bar's end
        NearMiss     // ±1 mm and ±1 cm of either, the point missing or moved, the other unit
    };
    QStringList parts;
    Kind kind = Kind::NearMiss;
    friend bool operator==(const TReadingCandidate&, const TReadingCandidate&) = default;
};

// The strings the answer to problem can be in unit (row of kUnitChoices), each once; the correct
// ones first, then the end readings, then the near misses.
std::vector<TReadingCandidate> ReadingCandidates(const TMarkProblem& problem, int unit);

// The classifier's probabilities softened (temperature above 1) or sharpened (below 1):
// p^(1/t), normalised. One temperature, measured on digits the classifier was not trained on.
TDigitProbabilities Calibrated(const TDigitProbabilities& probabilities, double temperature);
inline constexpr double kReadingTemperature = 1.0;

// The probability that one writing area's marks are text (as a TReadingCandidate part says it):
// the product of its digits' calibrated probabilities, times each found point's sureness where
// text has its point and one less it where text has none, a small chance for a point text has
// where none was found, and the words' sureness; a mark may also be passed over as no digit at
// all, with that probability (when passOver, and not when text holds a "?", a mark read as no
// digit), and the ways to read text so are summed. Digit marks segmentation parted from one blob
// may also be read its other way (TWrittenGlyph::otherReadings: the marks as one digit), the
// likelier way counting. 0 when text cannot be read in the marks.
double TextProbability(QStringView text, const std::vector<TWrittenGlyph>& glyphs,
                       double temperature = kReadingTemperature, bool passOver = true);

// The likeliest way to read one writing area's marks as text, every digit mark read as one of
// text's digits (segmentation's marks, or another way it kept to read their ink): its
// probability, as TextProbability has it, and, at the digit where they come closest, how likely
// the likeliest other digit is against text's (0 … , above 1 where another digit is likelier;
// 0 for no digits). Probability 0 when text cannot be read in the marks.
struct TTextReading {
    double probability = 0;
    double rivalDigit = 0;
};
TTextReading BestTextReading(QStringView text, const std::vector<TWrittenGlyph>& glyphs,
                             double temperature = kReadingTemperature);

// The likeliest string the marks are, each read the likeliest way (segmentation's marks, or
// another way it kept to read their ink), a mark likelier no digit left out; and its probability:
// the product of each digit's, point's and word's likeliest class.
struct TLikeliestReading {
    QString text;
    double probability = 0;
};
TLikeliestReading LikeliestReading(const std::vector<TWrittenGlyph>& glyphs,
                                   double temperature = kReadingTemperature);

// How much less likely than its likeliest digit the second likeliest is, at the digit mark
// where they come closest (0 … 1; 0 for no digit marks): "no digit" left aside.
double SecondDigitRatio(const std::vector<TWrittenGlyph>& glyphs,
                        double temperature = kReadingTemperature);

// The marks read freely, each digit as its likeliest class ("?" where that is no digit), a point
// and a word as they more surely are.
QString FreeReading(const std::vector<TWrittenGlyph>& glyphs);

// The likeliest string the marks are: the free reading without the marks likelier no digit.
QString LikeliestText(const std::vector<TWrittenGlyph>& glyphs);

// One writing area of an answer as read: what the ink judgement found there, and its marks
// (read also when the ink judgement found it empty but another area of the answer not).
struct TWrittenArea {
    TInk ink = TInk::Empty;
    std::vector<TWrittenGlyph> glyphs;
};

// The answer's suggestion from its areas (as many as the unit's blank has): Empty only when the
// ink judgement found every one of them surely empty; Unsure when none is surely written but one
// may be (the teacher looks whatever was read), when an area has no digit, or writing may lie
// under the page's print (a Hidden mark); else as the strings the answer can be are likely. The
// correct answer read its likeliest way (BestTextReading) counts as the likeliest string when it
// is at least half as likely as the likeliest reading of the marks (LikeliestReading).
TReadAnswer JudgeAnswer(const std::vector<TWrittenArea>& areas, const TMarkProblem& problem,
                        int unit, double temperature = kReadingTemperature);

// How segmentation takes writing area `area` of answer's cut-out (cutOut, scan/cut_out.h) in
// unit: the blank's line where the layout draws it, the page's print it must leave out (the
// rulers and the caption's words; on a pupil's page nothing is printed under the line), the
// words the pupil writes in unit なし.
TSegmentRequest SegmentRequestOf(const QImage& cutOut, const TAnswerLayout& answer, int area,
                                 int unit);

// The readings of a pupil's page (read with its mark's layout), answer by answer; an answer with
// no ink is Empty without being segmented.
struct TPageReading {
    std::array<TReadAnswer, kMarkProblems> answers;
    QString failure;  // why the page could not be read (the reading module, the classifier)
};
TPageReading ReadPageAnswers(const TScanPage& page, const TSetPageLayout& layout,
                             const TGlyphClassifier& classify,
                             double temperature = kReadingTemperature);
