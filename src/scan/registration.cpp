#include "scan/registration.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Grey levels (0 black .. 255 white) of a square window's paper and darkest ink: the paper is the
// level most of the window is at least as light as; the ink the level of its darkest few pixels.
constexpr double kPaperShare = 0.5;
constexpr double kInkShare = 0.005;
// Ink must be at least this much darker than paper (grey levels) to be a printed square.
constexpr int kMinContrast = 60;
// A blob is the square when its area lies within these shares of the square's own area in the
// scan, and it fills at least kMinFill of its bounding box (a square turned by 45° fills half).
constexpr double kMinAreaShare = 0.55;
constexpr double kMaxAreaShare = 1.6;
constexpr double kMinFill = 0.45;
// The width and height of its bounding box lie within these shares of the square's side
// (a turn by 45° widens it to √2).
constexpr double kMinExtentShare = 0.7;
constexpr double kMaxExtentShare = 1.6;
// Pixels around the blob's bounding box whose part-darkness still counts to the centroid.
constexpr int kCentroidRim = 2;

// The grey level below which `share` of the window's pixels lie.
int levelAtShare(const std::array<int, 256>& histogram, int count, double share) {
    const int wanted = std::max(1, int(std::ceil(count * share)));
    int seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[level];
        if (seen >= wanted) return level;
    }
    return 255;
}

struct Blob {
    int area = 0;
    QRect box;
};

}  // namespace

std::optional<QTransform> FitAffine(const std::vector<QPointF>& from,
                                    const std::vector<QPointF>& to) {
    const std::size_t n = from.size();
    if (n < 3 || to.size() != n) return std::nullopt;
    // Centred on the mean of `from`, the normal equations stay well conditioned in millimetres.
    QPointF mean;
    for (const QPointF& p : from) mean += p;
    mean /= double(n);
    double sxx = 0, sxy = 0, syy = 0, spread = 0;
    for (const QPointF& p : from) {
        const QPointF d = p - mean;
        sxx += d.x() * d.x();
        sxy += d.x() * d.y();
        syy += d.y() * d.y();
    }
    spread = sxx + syy;
    const double det = sxx * syy - sxy * sxy;
    // Points on one line (or one point) leave the transform across that line open.
    if (spread <= 0 || det <= 1e-9 * spread * spread) return std::nullopt;
    // u = a·dx + b·dy + c for the x and y of `to` in turn; c is the mean of u.
    const auto solve = [&](auto coordinate) {
        double su = 0, sxu = 0, syu = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF d = from[i] - mean;
            const double u = coordinate(to[i]);
            su += u;
            sxu += d.x() * u;
            syu += d.y() * u;
        }
        const double a = (sxu * syy - syu * sxy) / det;
        const double b = (syu * sxx - sxu * sxy) / det;
        return std::array<double, 3>{a, b, su / double(n)};
    };
    const auto [a, b, c] = solve([](const QPointF& p) { return p.x(); });
    const auto [d, e, f] = solve([](const QPointF& p) { return p.y(); });
    // QTransform maps (x, y) to (m11·x + m21·y + dx, m12·x + m22·y + dy).
    return QTransform(a, d, b, e, c - a * mean.x() - b * mean.y(), f - d * mean.x() - e * mean.y());
}

double PixelsPerMillimetre(const QTransform& paperToImage) {
    return std::sqrt(std::abs(paperToImage.m11() * paperToImage.m22() -
                              paperToImage.m12() * paperToImage.m21()));
}

std::optional<QPointF> FindSquareCentre(const QImage& grey, const QTransform& estimate,
                                        const QRectF& squareMm, double searchMm) {
    if (grey.format() != QImage::Format_Grayscale8 || squareMm.isEmpty()) return std::nullopt;
    const double perMm = PixelsPerMillimetre(estimate);
    const QPointF predicted = estimate.map(squareMm.center());
    const double side = std::sqrt(squareMm.width() * squareMm.height()) * perMm;
    const double expectedArea = squareMm.width() * squareMm.height() * perMm * perMm;
    const double half = (std::max(squareMm.width(), squareMm.height()) / 2 + searchMm) * perMm;
    const QRect window =
        QRect(QPoint(int(std::floor(predicted.x() - half)), int(std::floor(predicted.y() - half))),
              QPoint(int(std::ceil(predicted.x() + half)), int(std::ceil(predicted.y() + half))))
            .intersected(grey.rect());
    if (window.width() < side || window.height() < side) return std::nullopt;

    std::array<int, 256> histogram{};
    for (int y = window.top(); y <= window.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = window.left(); x <= window.right(); ++x) ++histogram[row[x]];
    }
    const int count = window.width() * window.height();
    const int paper = levelAtShare(histogram, count, kPaperShare);
    const int ink = levelAtShare(histogram, count, kInkShare);
    if (paper - ink < kMinContrast) return std::nullopt;
    const int threshold = (paper + ink) / 2;

    // The window's dark pixels, labelled by 4-connected blob.
    const int w = window.width();
    const int h = window.height();
    std::vector<int> label(std::size_t(w) * h, 0);
    const auto dark = [&](int x, int y) {
        return grey.constScanLine(window.top() + y)[window.left() + x] < threshold;
    };
    std::vector<Blob> blobs;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (label[std::size_t(y0) * w + x0] || !dark(x0, y0)) continue;
            Blob blob;
            const int id = int(blobs.size()) + 1;
            label[std::size_t(y0) * w + x0] = id;
            stack.push_back({x0, y0});
            int left = x0, right = x0, top = y0, bottom = y0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++blob.area;
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
                    int& l = label[std::size_t(q.y()) * w + q.x()];
                    if (l || !dark(q.x(), q.y())) continue;
                    l = id;
                    stack.push_back(q);
                }
            }
            blob.box = QRect(QPoint(left, top), QPoint(right, bottom));
            blobs.push_back(blob);
        }
    }

    const Blob* best = nullptr;
    double bestDistance = 0;
    for (const Blob& blob : blobs) {
        const double bw = blob.box.width();
        const double bh = blob.box.height();
        if (blob.area < kMinAreaShare * expectedArea || blob.area > kMaxAreaShare * expectedArea)
            continue;
        if (blob.area < kMinFill * bw * bh) continue;
        if (std::min(bw, bh) < kMinExtentShare * side || std::max(bw, bh) > kMaxExtentShare * side)
            continue;
        // A square the scan's edge cuts through has its centroid moved inwards.
        const QRect inImage = blob.box.translated(window.topLeft());
        if (inImage.left() == 0 || inImage.top() == 0 || inImage.right() == grey.width() - 1 ||
            inImage.bottom() == grey.height() - 1)
            continue;
        const QPointF centre = QRectF(blob.box).center() + QPointF(window.topLeft());
        const double distance = std::hypot(centre.x() - predicted.x(), centre.y() - predicted.y());
        if (!best || distance < bestDistance) {
            best = &blob;
            bestDistance = distance;
        }
    }
    if (!best) return std::nullopt;

    // Darkness-weighted centroid over the blob's box and a thin rim, in image pixels, each pixel
    // counted at its centre.
    const QRect box = best->box.adjusted(-kCentroidRim, -kCentroidRim, kCentroidRim, kCentroidRim)
                          .translated(window.topLeft())
                          .intersected(grey.rect());
    double sum = 0, sumX = 0, sumY = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::uint8_t* row = grey.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double weight = std::clamp(double(paper - row[x]) / (paper - ink), 0.0, 1.0);
            sum += weight;
            sumX += weight * (x + 0.5);
            sumY += weight * (y + 0.5);
        }
    }
    if (sum <= 0) return std::nullopt;
    return QPointF(sumX / sum, sumY / sum);
}
