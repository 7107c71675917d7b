#pragma once

#include <QImage>
#include <QRectF>

class QTransform;

// The pupil's writing cut out of a registered scan: each writing area upright, grey, at one
// resolution whatever the scan's, with the clearance the layout keeps around it
// (kWritingAreaClearance), so digits running a little over the area stay whole.

inline constexpr double kCutOutPixel = 0.1;  // millimetres per pixel of a cut-out (254 dpi)

// The area areaMm (millimetres on the paper) and its clearance, sampled upright out of a grey
// scan through paperToImage: a Format_Grayscale8 image of kCutOutPixel millimetres per pixel, its
// top-left pixel at the clearance's top-left corner. Paper beyond the scan's edge reads white.
QImage CutOutArea(const QImage& grey, const QTransform& paperToImage, const QRectF& areaMm);

// Whether a cut-out (CutOutArea) holds the pupil's writing: marks darker than its paper, beyond
// scanner noise, dust and JPEG's artefacts in size, and other than a thin line along the area's
// border (the blank's underline, a box's edge) that the printed page itself put there.
bool HoldsInk(const QImage& cutOut);
