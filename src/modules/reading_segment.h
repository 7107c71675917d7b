#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The reading module's segmentation (oxtavel_reading.so, see modules/module_loader.h): one
// writing area's cut-out split into the marks a pupil wrote it with, by OpenCV's image work. The
// scan room gives it the cut-out and asks back for the digit classifier's verdict on the marks it
// cuts (scan/answer_segments.h says it in the scan room's words).

// The classifier's classes: the digits 0 … 9, then "not a digit".
inline constexpr int kSegmentClasses = 11;
using TSegmentProbabilities = std::array<float, kSegmentClasses>;

// Columns from … to (pixels, to exclusive).
struct TSegmentSpan {
    int from = 0;
    int to = 0;
};

// A rectangle of pixels.
struct TSegmentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One writing area's cut-out (grey, 0.1 mm a pixel) and what segmentation needs to know of it.
struct TSegmentInput {
    const std::uint8_t* grey = nullptr;  // a byte a pixel, stride bytes a row
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<TSegmentRect> printed;  // where the page prints: its ink is left out
    // The blank's line as laid out (pixel row, -1 for none) and how far off a scan may place it.
    int lineRow = -1;
    int lineReach = 0;
    // The blank's gap across, and the answer's other blanks' ("cm, mm"): writing nearer another
    // blank is that blank's.
    TSegmentSpan blank;
    std::vector<TSegmentSpan> otherBlanks;
    bool words = false;  // the pupil writes the unit's words too ("12cm4mm")
};

// A mark cut for the classifier: its ink, dark on light, cropped to it, a byte a pixel, rows
// packed.
struct TSegmentMark {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;
};

// The classifier: one verdict per mark, in order; false (with *failure, for the teacher) when it
// cannot give them.
using TSegmentClassifier =
    std::function<bool(const std::vector<TSegmentMark>& marks,
                       std::vector<TSegmentProbabilities>* verdicts, std::string* failure)>;

// Another way to read the ink of `span` digit marks found next to each other (from the one that
// holds it): as these pieces, left to right, each with the classifier's verdict. Digits that
// touch are parted one way, and the reading may find another way better for the string it tries:
// the marks as one digit, or parted at another column.
struct TSegmentReading {
    int span = 1;
    std::vector<TSegmentProbabilities> pieces;
};

// One mark found, left to right.
struct TSegmentGlyph {
    // Hidden: pencil along a line of print with no digit beside it, that the print may hide.
    enum class Kind { Digit, Point, Word, Hidden };
    Kind kind = Kind::Digit;
    TSegmentRect box;
    TSegmentProbabilities probabilities{};  // Digit
    bool hidden = false;  // Digit: it touches the page's print, which may hide some of it
    std::vector<TSegmentReading>
        otherReadings;    // Digit: its ink (and its neighbours') read otherwise
    double sureness = 0;  // Point: that it is the decimal point; Word: that it reads "cm"
};

extern "C" {
// The marks of input, left to right, in *glyphs; false with the classifier's *failure when it
// failed.
using TSegmentAnswerFunction = bool (*)(const TSegmentInput& input,
                                        const TSegmentClassifier& classify,
                                        std::vector<TSegmentGlyph>* glyphs, std::string* failure);
}
inline constexpr char kSegmentAnswerSymbol[] = "oxtavelSegmentAnswer";
inline constexpr char kReadingModuleFile[] = "oxtavel_reading.so";
