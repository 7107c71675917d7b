#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <vector>

class QTransform;

// The pupil's writing cut out of a registered scan: each writing area upright, grey, at one
// resolution whatever the scan's, with the clearance the layout keeps around it
// (kWritingAreaClearance), so digits running a little over the area stay whole.

inline constexpr double kCutOutPixel = 0.1;  // millimetres per pixel of a cut-out (254 dpi)

// The area areaMm (millimetres on the paper) and its clearance, sampled upright out of a grey
// scan through paperToImage: a Format_Grayscale8 image of kCutOutPixel millimetres per pixel, its
// top-left pixel at the clearance's top-left corner. Paper beyond the scan's edge reads white.
QImage CutOutArea(const QImage& grey, const QTransform& paperToImage, const QRectF& areaMm);

// What a cut-out holds, as far as the reader can tell.
enum class TInk : std::uint8_t {
    Empty,    // surely blank paper: noise, dust, the page's own print at most
    Written,  // the pupil's writing
    Unsure    // marks too faint or too small to tell writing from a smudge: the teacher looks
};

// Judges a cut-out (CutOutArea) of the area areaMm: marks darker than its paper, beyond scanner
// noise, dust and JPEG's artefacts in size, outside the rects printedMm (millimetres on the paper,
// TAnswerLayout::printed) where the page itself prints. Ink anywhere else, even along the
// cut-out's edge, is writing. The paper's level is measured on the cut-out itself, so a grey
// photo or a washed-out scan is judged on its own paper: ink is a blob with a core darker than
// 0.86 of it (a light pencil at 0.8 of the paper); marks between that and 0.94, averaged over
// half a millimetre (an eraser's smudge, rubbed-out digits), are for the teacher to look at.
TInk JudgeInk(const QImage& cutOut, const QRectF& areaMm, const std::vector<QRectF>& printedMm);
