#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

class QImage;

// Registration of a scanned page: the affine transform from millimetres on the paper to the
// scanned image's pixels, pixel (x, y) covering [x, x + 1) × [y, y + 1). Affine rather than a
// turn and one scale: a scanner's two directions may differ in scale by a percent or so.

// The least-squares affine transform that takes each point of `from` nearest to the point of
// `to` at the same index; none for fewer than three pairs or points (nearly) on one line.
std::optional<QTransform> FitAffine(const std::vector<QPointF>& from,
                                    const std::vector<QPointF>& to);

// Pixels per millimetre of a paper-to-image transform: the square root of its area scale.
double PixelsPerMillimetre(const QTransform& paperToImage);

// The centre (image pixels) of the solid dark square `squareMm` (millimetres on the paper) on a
// grey scan, searched within searchMm of where `estimate` puts it: the centroid of the dark blob
// of the square's size and shape nearest to that place, weighted by darkness so that its edges
// count to a fraction of a pixel. None when no such blob lies there.
std::optional<QPointF> FindSquareCentre(const QImage& grey, const QTransform& estimate,
                                        const QRectF& squareMm, double searchMm);
