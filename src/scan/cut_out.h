#pragma once

#include <QImage>
#include <QRectF>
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

// Whether a cut-out (CutOutArea) of the area areaMm holds the pupil's writing: marks darker than
// its paper, beyond scanner noise, dust and JPEG's artefacts in size, outside the rects printedMm
// (millimetres on the paper, TAnswerLayout::printed) where the page itself prints. Ink anywhere
// else, even along the cut-out's edge, is writing.
bool HoldsInk(const QImage& cutOut, const QRectF& areaMm, const std::vector<QRectF>& printedMm);
