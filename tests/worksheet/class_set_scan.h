#pragma once

// A scan of the program's own class set, as the grading window meets it from the worksheet or
// the command line: the set written by WriteClassSetPdf from a window with the settings the
// program starts with, each pupil's page rendered as the scan reader renders a PDF page, digits
// written in a handwriting face into the answers a pattern names, and saved as one PNG file a
// page.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <array>
#include <vector>

#include "model/set_mark.h"
#include "test_sheets.h"

namespace class_set_scan {

// Per sheet, one character per answer: 'w' digits written in every writing area, '.' none.
// Returns the PNG files in sheet order, or none (with a GoogleTest failure) when something could
// not be made.
QStringList writeScan(const QString& folder, const QString& code,
                      const std::vector<const char*>& patterns);

// Pages written as pupils write, for tests that need to know where the writing is. A page is the
// program's own class-set page (from a PDF, as printed) rendered as the scan reader renders a
// scanner's PDF page (upright, grey), scaled to dpi, with digits in
// handwriting faces (DkgHandwriting, Breip) in pencil greys: 6 to 12 mm tall, sitting on the
// blank's line, across it or above it, filling the blank, some running 2 mm past it on the left,
// the right and below; numbers such as 8, 12.6, 125 as the unit takes them (both parts of
// "cm, mm").
struct WrittenPage {
    QImage image;    // Format_Grayscale8: the A4 paper, landscape, at dpi, its top-left at (0, 0)
    double dpi = 0;  // pixels per inch of the image
    TSetMark mark;   // what the page's QR code holds
    // Per answer, per writing area: the bounding box of the ink written there, millimetres on
    // the paper (image pixel = millimetre × dpi / 25.4); a null rect where nothing was written.
    std::array<std::vector<QRectF>, kMarkProblems> ink;
    // The image's pixels for the paper's millimetres.
    QTransform paperToImage() const;
};

// The pupils' pages of a set of patterns.size() sheets in unit `unit` (a row of kUnitChoices),
// code `code`, marks of `markVersion`: per sheet one character per answer, 'w' written (every
// writing area of the answer), '.' left empty. Sizes, places, faces and greys vary with sheet
// and answer, the same for the same arguments. Small pages: 150 dpi keeps a page at 1.8 MP.
// The page's paper fills the image exactly, so paperToImage() is a plain scale.
std::vector<WrittenPage> writePupilPages(int unit, const std::vector<const char*>& patterns,
                                         const QString& code = QStringLiteral("7K2MQX"),
                                         int markVersion = kSetMarkVersion, double dpi = 150);

// How the pupils of writePupilsPages' pages write, when not as usual, and what else the page
// carries where nothing is written.
struct PencilStyle {
    // The writing's grey as a share of the paper's level (the paper is white): 0.4 a soft pencil
    // pressed hard, 0.8 a hard pencil drawn lightly.
    double share = 0.6;
    // Digits 14 to 16 mm tall: taller than the room above the blank, they run over the
    // cut-out's edges.
    bool big = false;
    // Every empty blank carries what a pupil leaves there without writing: an eraser's smudge
    // (a soft grey cloud about 0.88 of the paper at its darkest, with the erased digits' ghost)
    // or, on the next, show-through of digits written on the back (0.95 of the paper).
    bool leftovers = false;
};
std::vector<WrittenPage> writePupilPages(int unit, const std::vector<const char*>& patterns,
                                         const PencilStyle& style);

// The pupils' pages of a set of `sheets` sheets in unit `unit`, as writePupilPages makes them but
// with nothing written yet (ink: null rects, one per writing area), to be written on with
// writeAnswerText; copies of a page may be written differently. settings ("key=value", as
// --set takes them) are applied to the window before the set is made, the unit after them.
std::vector<WrittenPage> printedPupilPages(int unit, int sheets, const QStringList& settings = {},
                                           const QString& code = QStringLiteral("7K2MQX"),
                                           double dpi = 150);

using Hand = test_sheets::Hand;

// Writes text over writing area `area` of answer `answer` (0 …) as a pupil writes it (as
// writePupilPages does: its size, place, how far it runs past the blank and the pencil's grey
// varied by seed), in hand; the ink's bounding box goes to page.ink.
void writeAnswerText(WrittenPage& page, int answer, int area, const QString& text, int seed,
                     const Hand& hand = {});

}  // namespace class_set_scan
