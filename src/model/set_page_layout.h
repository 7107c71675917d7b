#pragma once

#include <QRectF>
#include <QSizeF>
#include <array>
#include <vector>

#include "model/set_mark.h"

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

    // The six rulers, top down, as drawn (board and scale).
    std::array<QRectF, kMarkProblems> rulers;

    // The writing areas of the six answers, above the blanks' lines, each with its clearance.
    std::array<TAnswerLayout, kMarkProblems> answers;
};
