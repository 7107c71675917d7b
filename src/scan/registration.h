#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

#include "model/set_page_layout.h"

class QImage;

// Registration of a scanned page: the transform from millimetres on the paper to the scanned
// image's pixels, pixel (x, y) covering [x, x + 1) × [y, y + 1). A scanner gives an affine map (its
// two directions may differ in scale by a percent or so); a tablet's photo a projective one, the
// page's far edge shorter than its near one (keystone).

// The least-squares affine transform that takes each point of `from` nearest to the point of
// `to` at the same index; none for fewer than three pairs or points (nearly) on one line.
std::optional<QTransform> FitAffine(const std::vector<QPointF>& from,
                                    const std::vector<QPointF>& to);

// The least-squares projective transform (a homography) that takes each point of `from` nearest
// to the point of `to` at the same index; exact through four points. None for fewer than four
// pairs, three of four on one line, or a map that folds the points over (turns them inside out).
std::optional<QTransform> FitProjective(const std::vector<QPointF>& from,
                                        const std::vector<QPointF>& to);

// Pixels per millimetre of an affine paper-to-image transform: the square root of its area scale.
double PixelsPerMillimetre(const QTransform& paperToImage);
// The same, of any transform (projective too) at one point of the paper (millimetres): the
// square root of the area scale of its derivative there.
double PixelsPerMillimetreAt(const QTransform& paperToImage, const QPointF& paperPoint);

// The centre (image pixels) of the solid dark square `squareMm` (millimetres on the paper) on a
// grey scan, searched within searchMm of where `estimate` puts it: the centroid of the dark blob
// of the square's size and shape nearest to that place, weighted by darkness so that its edges
// count to a fraction of a pixel. None when no such blob lies there. The estimate may be
// projective: sizes are taken at the square. Paper and ink levels are the window's own, so that
// light falling off across a photo does not matter.
std::optional<QPointF> FindSquareCentre(const QImage& grey, const QTransform& estimate,
                                        const QRectF& squareMm, double searchMm);

// The page's transform found from the layout's corner squares alone, without its QR code (a
// pupil's digit over the code): the squares are looked for anywhere on a grey page, scanner or
// photo, in any of four orientations and a few degrees off, keystone up to about 10 %. Of the
// ways the found squares can be the layout's (generically over layout.cornerSquares, at least
// three), each must bend the paper no more than a photo does and put a code-like pattern with
// white paper around it at layout.qrCode; the one whose squares fit with the least residual (the
// least departure from an affine map) wins. None when no way fits, or two orientations fit about
// equally well (the page's orientation cannot be told).
std::optional<QTransform> RegisterBySquares(const QImage& grey, const TSetPageLayout& layout);
