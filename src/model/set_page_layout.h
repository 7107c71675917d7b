#pragma once

#include <QRect>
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

// How far (millimetres) around a writing area the reader cuts it out: the cut-out is the area
// grown by this margin on every side, so that writing up to the area's edge stays whole.
inline constexpr double kWritingAreaClearance = 1.0;

// How far (millimetres) pupils' digits run past their blank: beyond the ruler's end, over the
// unit's word, below the line. A writing area of a version-2 page takes this in on those sides.
inline constexpr double kWritingOverrun = 2.0;

// How far (millimetres) a registered scan may lie off the paper's true places: each printed rect
// of an answer is grown by this much, so that the page's own ink is never taken for writing.
inline constexpr double kPrintedTolerance = 0.5;

// One answer blank: where the pupil writes. One area for most units; two for "cm, mm" (the
// centimetres left of "cm", the millimetres left of "mm").
struct TAnswerLayout {
    std::vector<QRectF> areas;  // millimetres
    // What the page itself prints inside the areas' cut-outs (each area grown by
    // kWritingAreaClearance): the blank's underline, the unit's words, the ruler's end, the
    // key's note under the blank; millimetres, each grown by kPrintedTolerance. Ink anywhere else
    // in a cut-out, even at its edge, is the pupil's.
    std::vector<QRectF> printed;
    // The caption's gaps themselves, kWritingAreaDesignHeight above the blank's line
    // (millimetres): where an answer is expected, for marks written back around it.
    std::vector<QRectF> blanks;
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

    // Where the sheet's foot (the project's name and the settings line) begins, millimetres
    // from the paper's top: a mark written back on a graded page stays above it.
    double footTop = 0;

    // The writing areas of the six answers, around the blanks' lines.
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

// The marks, in designed pixels of the sheet (sheet_design.h), for pages printed with mark
// version `version` (set_mark.h):
// - version 1: where the sheet leaves white paper on pupils' pages and keys: the QR code in the
//   column right of the rulers, between the first answer blank and the second answer's writing
//   area; four squares near the sheet's corners: left of the rulers above the first and below the
//   last, right of the date-and-name line and above the settings line. Pupils' digits there
//   reach the code: pages came back unreadable.
// - version 2: nowhere a pupil writes. A column kMarkColumnDesignWidth wide right of the sheet
//   (SetPageDesignRect) holds the QR code, halfway down, and the two right-hand squares; the two
//   left-hand squares stay left of the rulers, where nothing is written. The bottom-right square
//   stands kSquareRaise designed pixels higher than the bottom-left one, so the four squares'
//   centres make a quadrilateral whose right side is shorter than its left: no half or quarter
//   turn of the page maps it onto itself, and the squares alone say which way up a page lies.
// A QR code's quiet zone of two modules of white paper around it is enough for the reader; the
// code's own finder patterns then stand clear of every other mark.
inline constexpr int kMarkColumnDesignWidth = 88;
inline constexpr int kSquareRaise = 120;
QRectF SetMarkQrDesignRect(int version = kSetMarkVersion);
std::array<QRectF, 4> SetMarkSquareDesignRects(int version = kSetMarkVersion);

// The designed rectangle a set page with marks of `version` fits to the paper: the sheet's own
// for version 1, the sheet and the mark column right of it for version 2. The sheet keeps its
// designed pixels; only the paper's millimetres per pixel change (a few per cent smaller).
QRect SetPageDesignRect(QRect sheet, int version = kSetMarkVersion);

// The height of a version-1 page's writing area above its blank's line, designed pixels: room for
// digits of about 6 mm on an A4 page, with the QR code between the first and the second blank.
inline constexpr double kWritingAreaDesignHeight = 24;

// The runs of blanks (single-byte and full-width spaces) in an answer blank's caption, as
// character ranges [first, last): the places where a pupil writes and a key prints its answers.
std::vector<std::pair<qsizetype, qsizetype>> AnswerBlankRuns(QStringView caption);

// The layout of a set page with answers in unit `unit` (row of kUnitChoices) and marks of
// `version`, or an empty layout (no answers) for a row outside the table.
// A version-2 writing area is the room a pupil may use: from the blank's line up to what is
// printed above it (the previous blank and the key's note under it; the first ruler's top for the
// first answer), from the ruler's end (or the unit word before it) to the unit word after it,
// grown by kWritingOverrun beyond the ruler's end, over the unit word and below the line. A
// version-1 area is the band kWritingAreaDesignHeight above the line between the caption's
// characters.
TSetPageLayout SetPageLayout(int unit, const TSheetOnPaper& place, int version = kSetMarkVersion);
