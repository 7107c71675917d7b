#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "scan/digit_model.h"

// A pupil's answer split into the marks it is written with: digits, the decimal point, and the
// unit's words where the pupil writes them. The image work (threshold, the blank's line, connected
// components, broken strokes joined, touching digits parted) is OpenCV's, in the reading module
// (modules/reading_segment.h), loaded on the first reading; the digits are told by the digit
// classifier, which the parting of touching digits asks as it goes: they are parted where the
// classifier is surest of both halves.

// Another way to read the ink of `span` digit marks found next to each other, from the first of
// them: as pieces, left to right, each with the classifier's probabilities (the marks as one
// digit, or digits that touch parted at another column).
struct TGlyphReading {
    int span = 1;
    std::vector<TDigitProbabilities> pieces;
};

// One mark found in a writing area's cut-out.
struct TWrittenGlyph {
    enum class Kind {
        Digit,  // one digit, or what the classifier takes for none (kNotADigit)
        Point,  // a small blob low between two digits: a decimal point
        Word,   // the unit's letters, "cm" or "mm", where the pupil writes them (unit なし)
        Hidden  // pencil along a line of print (the ruler's end) with no digit beside it: writing
                // the print may hide
    };
    Kind kind = Kind::Digit;
    QRect box;  // the mark's bounds in the cut-out, pixels
    // Digit: the classifier's probabilities for the mark, and whether it touches the page's print
    // (a unit's word, the ruler's end), which may hide part of it.
    TDigitProbabilities probabilities{};
    bool hidden = false;
    // Digit: the other ways its ink, with the digit marks after it, may be read.
    std::vector<TGlyphReading> otherReadings;
    // Point: how surely it is the decimal point rather than a speck or a stray touch, 0 … 1.
    // Word: how surely it reads "cm" rather than "mm", 0 … 1.
    double sureness = 0;
};

// One writing area's cut-out as segmentation takes it.
struct TSegmentRequest {
    QImage cutOut;  // Format_Grayscale8, kCutOutPixel millimetres a pixel (scan/cut_out.h)
    // Where the page itself prints there (the unit's words, the ruler's end), cut-out pixels: the
    // print's ink is left out, and a pupil's stroke over it kept where pencil and print can be
    // told apart.
    std::vector<QRect> printed;
    // The blank's line as laid out (cut-out pixel row, -1 for none) and how far a scan may place
    // it off (pixels): the line is found in that band and taken out, and strokes that cross it
    // are joined again.
    int lineRow = -1;
    int lineReach = 0;
    // The blank's gap across (cut-out pixel columns, right exclusive), and the answer's other
    // blanks' (the two parts of "cm, mm"): writing nearer another blank than this one is that
    // blank's (the millimetres run over "cm" into the centimetres' cut-out, and back).
    std::pair<int, int> blank{0, 0};
    std::vector<std::pair<int, int>> otherBlanks;
    bool words = false;  // the pupil writes the unit's words too (unit なし: "12cm4mm")
};

// The digit classifier as segmentation asks it: for each mark (Format_Grayscale8, dark ink on
// light paper, cropped to the mark), the probabilities of its classes; empty, with *failure set,
// when it cannot classify.
using TGlyphClassifier = std::function<std::vector<TDigitProbabilities>(
    const std::vector<QImage>& marks, QString* failure)>;

// A mark's strokes made as thick for its size as the training data's: MNIST's digits stand 20
// pixels with strokes of about 2.5, where a pencil's stroke on a digit 10 mm tall is a tenth of
// that share. The mark is brought to 40 pixels on its longer side (when larger), its stroke's width
// measured (its ink's area over half its outline) and the ink spread (each pixel the darkest
// within a round pen's reach) until it comes to that share of the longer side; the image grows
// by as much on every side. A mark with strokes thick enough is returned as it is, in grey.
QImage ThickenStrokes(const QImage& ink);

// The program's digit classifier (digit_model.h): each mark's strokes thickened and the mark
// normalised as the training data, then classified.
TGlyphClassifier DigitClassifier();

struct TSegmentation {
    std::vector<TWrittenGlyph> glyphs;  // left to right
    QString failure;  // why the module could not be loaded or the classifier failed; else empty
};

// The marks of one cut-out, read by the reading module with classify.
TSegmentation SegmentAnswer(const TSegmentRequest& request, const TGlyphClassifier& classify);
