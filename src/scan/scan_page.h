#pragma once

#include <QImage>
#include <QString>
#include <QTransform>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "scan/cut_out.h"

// One scanned page read: which page of which set it is, where the paper lies in the scan, and
// the pupil's writing cut out of it.

enum class TScanPageKind {
    Pupil,      // a pupil's page of a class set
    Key,        // an answer key
    Blank,      // almost no ink: the back of a sheet in a two-sided scan
    Unreadable  // see the reason
};

// One writing area of an answer, cut out upright (scan/cut_out.h).
struct TWritingCutOut {
    QImage image;  // Format_Grayscale8, kCutOutPixel mm per pixel, with the area's clearance
    TInk ink = TInk::Empty;
};

struct TScanPage {
    TScanPageKind kind = TScanPageKind::Unreadable;
    std::optional<TSetMark> mark;  // Pupil and Key pages
    QString reason;                // Unreadable: what is wrong and what to do, in Japanese
    // Pupil and Key pages: millimetres on the paper to pixels of the scan as read.
    QTransform paperToImage;
    // Pupil and Key pages: each answer's writing areas in the layout's order (on a key, the
    // printed answers).
    std::array<std::vector<TWritingCutOut>, kMarkProblems> answers;

    // Where the page came from, and an earlier page of the same sheet and kind (ReadScan).
    QString file;
    int pageInFile = 0;    // 1, 2, …; 0 for a file that could not be read at all
    int duplicateOf = -1;  // index in the scan's pages, or -1
};

// The layout of the page a mark names (it depends on the unit and the paper), or none when this
// program has no layout for it.
using TLayoutProvider = std::function<std::optional<TSetPageLayout>(const TSetMark&)>;

// A scan in grey (Format_Grayscale8): a grey image as it is, any other as the luma of its colour,
// (77 r + 150 g + 29 b) / 256 rounded, so that a neutral grey keeps its level. Qt's own conversion
// takes the luminance in linear light, pixel by pixel through tables, several times slower on a
// page of millions of pixels.
QImage GreyImage(const QImage& image);

// Reads one scanned page in any of four orientations, turned a few degrees, at any resolution
// from about 150 dpi: finds its QR code, registers the page by the code and the corner squares,
// and cuts out the writing areas.
TScanPage ReadScanPage(const QImage& image, const TLayoutProvider& layoutFor);

// A page whose QR code cannot be read (a pupil's digit over it) taken as the page of `mark`, as
// the teacher says: registered by the layout's corner squares alone (RegisterBySquares), in any
// orientation, scanner or photo, and cut out as ReadScanPage does; kind Pupil with that mark, or
// Unreadable with the reason when the squares cannot place the page.
TScanPage ReadScanPageAs(const QImage& image, const TSetMark& mark,
                         const TLayoutProvider& layoutFor);
