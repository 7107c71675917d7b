#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringView>
#include <array>
#include <utility>
#include <vector>

#include "model/set_mark.h"

class QTransform;

// Where the things a scan reader looks for lie on a class-set page: millimetres from the top-left
// corner of the paper, the paper lying landscape (A4: 297 × 210). The same layout draws the marks
// on the page and reads them back from a scan.

// How far (millimetres) from a writing area nothing may be printed but a thin line along the
// area's border: the reader cuts each area out with this margin, so that digits running a little
// over the area stay whole, and takes whatever ink it finds there for the pupil's.
inline constexpr double kWritingAreaClearance = 1.0;

// One answer blank: where the pupil writes. One area for most units; two for "cm, mm" (the
// centimetres left of "cm", the millimetres left of "mm").
struct TAnswerLayout {
    std::vector<QRectF> areas;  // millimetres
};

struct TSetPageLayout {
    QSizeF paper;  // millimetres, landscape

    // The QR code's modules, without its quiet zone: four modules of white paper must stay clear
    // around this square.
    QRectF qrCode;

    // Solid black squares near three or four of the paper's corners. The QR code's corners lie a
    // few centimetres apart, so a misplaced pixel there turns the whole page by a visible angle;
    // squares spread over the whole page give registration points hundreds of millimetres apart,
    // whose centroids pin rotation and scale far more precisely. Each square keeps white paper
    // of half its side around it, so nothing else is taken for it.
    std::vector<QRectF> cornerSquares;

    // The sheet's title ("何センチメートルでしょう。" or its unit's), as wide as the widest title:
    // a score written back on a graded page goes right of it, before the date-and-name line.
    QRectF title;

    // The six rulers, top down, as drawn (board and scale).
    std::array<QRectF, kMarkProblems> rulers;

    // The writing areas of the six answers, above the blanks' lines, each with its clearance.
    std::array<TAnswerLayout, kMarkProblems> answers;
};

// Where a sheet lies on the paper of a set page: the paper's size (millimetres, landscape), the
// sheet's top-left corner on it and the printed size of one designed pixel.
struct TSheetOnPaper {
    QSizeF paper;
    QPointF origin;  // millimetres
    double millimetresPerPixel = 0;
    QTransform designToPaper() const;  // designed pixels to millimetres
};

// The marks, in designed pixels of the sheet (sheet_design.h), put where the sheet leaves white
// paper for every unit, on pupils' pages and keys alike (the tests check this on drawn pages):
// - the QR code in the column right of the rulers, between the first answer blank (and the key's
//   note under it) and the second answer's writing area;
// - four squares near the sheet's corners: left of the rulers above the first and below the
//   last, and right of the date-and-name line and above the settings line.
// A QR code's quiet zone of two modules of white paper around it is enough for the reader; the
// code's own finder patterns then stand clear of every other mark.
QRectF SetMarkQrDesignRect();
std::array<QRectF, 4> SetMarkSquareDesignRects();

// The height of a writing area above its blank's line, designed pixels: room for digits of about
// 6 mm on an A4 page, with the QR code between the first and the second blank.
inline constexpr double kWritingAreaDesignHeight = 24;

// The runs of blanks (single-byte and full-width spaces) in an answer blank's caption, as
// character ranges [first, last): the places where a pupil writes and a key prints its answers.
std::vector<std::pair<qsizetype, qsizetype>> AnswerBlankRuns(QStringView caption);

// The layout of a set page with answers in unit `unit` (row of kUnitChoices), or an empty layout
// (no answers) for a row outside the table.
TSetPageLayout SetPageLayout(int unit, const TSheetOnPaper& place);
