#include "scan/registration.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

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

double PixelsPerMillimetreAt(const QTransform& paperToImage, const QPointF& paperPoint) {
    if (paperToImage.type() <= QTransform::TxShear) return PixelsPerMillimetre(paperToImage);
    // A tenth of a millimetre: the derivative of a page's homography barely changes over it.
    constexpr double step = 0.1;
    const QPointF at = paperToImage.map(paperPoint);
    const QPointF dx = paperToImage.map(paperPoint + QPointF(step, 0)) - at;
    const QPointF dy = paperToImage.map(paperPoint + QPointF(0, step)) - at;
    return std::sqrt(std::abs(dx.x() * dy.y() - dx.y() * dy.x())) / step;
}

std::optional<QTransform> FitProjective(const std::vector<QPointF>& from,
                                        const std::vector<QPointF>& to) {
    const std::size_t n = from.size();
    if (n < 4 || to.size() != n) return std::nullopt;
    // Each side centred and scaled to a mean distance of √2 from its centre, so that the linear
    // equations are well conditioned whether in millimetres or in pixels.
    const auto normaliser = [](const std::vector<QPointF>& points) -> std::optional<QTransform> {
        QPointF mean;
        for (const QPointF& p : points) mean += p;
        mean /= double(points.size());
        double spread = 0;
        for (const QPointF& p : points) spread += std::hypot(p.x() - mean.x(), p.y() - mean.y());
        spread /= double(points.size());
        if (!(spread > 0)) return std::nullopt;
        const double s = std::sqrt(2.0) / spread;
        return QTransform(s, 0, 0, s, -s * mean.x(), -s * mean.y());
    };
    const std::optional<QTransform> nFrom = normaliser(from);
    const std::optional<QTransform> nTo = normaliser(to);
    if (!nFrom || !nTo) return std::nullopt;

    // u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), v = (h3 x + h4 y + h5) / (…), made linear
    // (times the denominator) and solved in the least-squares sense by the normal equations.
    std::array<std::array<double, 9>, 8> m{};  // 8 × 8 and the right-hand side
    const auto addRow = [&](const std::array<double, 8>& a, double b) {
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) m[i][j] += a[i] * a[j];
            m[i][8] += a[i] * b;
        }
    };
    for (std::size_t k = 0; k < n; ++k) {
        const QPointF p = nFrom->map(from[k]);
        const QPointF q = nTo->map(to[k]);
        addRow({p.x(), p.y(), 1, 0, 0, 0, -p.x() * q.x(), -p.y() * q.x()}, q.x());
        addRow({0, 0, 0, p.x(), p.y(), 1, -p.x() * q.y(), -p.y() * q.y()}, q.y());
    }
    // Gaussian elimination with partial pivoting; a vanishing pivot means points on one line.
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r)
            if (std::abs(m[r][c]) > std::abs(m[pivot][c])) pivot = r;
        if (std::abs(m[pivot][c]) < 1e-9) return std::nullopt;
        std::swap(m[c], m[pivot]);
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = m[r][c] / m[c][c];
            for (int j = c; j < 9; ++j) m[r][j] -= f * m[c][j];
        }
    }
    std::array<double, 8> h{};
    for (int i = 0; i < 8; ++i) h[i] = m[i][8] / m[i][i];
    // QTransform maps (x, y) to ((m11 x + m21 y + m31) / w, (m12 x + m22 y + m32) / w) with
    // w = m13 x + m23 y + m33.
    const QTransform normalised(h[0], h[3], h[6], h[1], h[4], h[7], h[2], h[5], 1);
    const QTransform fit = *nFrom * normalised * nTo->inverted();
    // The page lies on one side of the horizon: every point's w has the same sign.
    int sign = 0;
    for (const QPointF& p : from) {
        const double w = fit.m13() * p.x() + fit.m23() * p.y() + fit.m33();
        const int s = w > 0 ? 1 : w < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return std::nullopt;
        sign = s;
    }
    // Scaled so that w is positive on the page, as a cut-out's sampling expects.
    return sign > 0 ? fit : fit * -1.0;
}

std::optional<QPointF> FindSquareCentre(const QImage& grey, const QTransform& estimate,
                                        const QRectF& squareMm, double searchMm) {
    if (grey.format() != QImage::Format_Grayscale8 || squareMm.isEmpty()) return std::nullopt;
    const double perMm = PixelsPerMillimetreAt(estimate, squareMm.center());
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

namespace {

// Squares anywhere on a page are looked for on the page reduced to this longer side (pixels):
// a 4 mm square on A4 stays about 20 pixels wide, and a 12-megapixel photo is searched in a
// fraction of the time.
constexpr int kCandidateSide = 1600;
// The paper's local level: the level this share of a cell's pixels are at most as light as,
// cells of a kPaperCells-th of the longer side; ink is darker than kCandidateInk of it.
constexpr int kPaperCells = 48;
constexpr double kPaperLevelShare = 0.9;
constexpr double kCandidateInk = 0.6;
constexpr int kCandidateMinContrast = 40;
// A solid square's area is 12 √det of its pixels' covariance (a disc's 4π √det, 5 % more); a
// stroke's far less. Its covariance's axes differ by at most kMaxAnisotropy (keystone, blur).
constexpr double kMinSolidity = 0.8;
constexpr double kMaxSolidity = 1.2;
constexpr double kMaxAnisotropy = 1.6;
constexpr int kMinCandidateArea = 16;
// At most this many candidates are tried, the largest first.
constexpr std::size_t kMaxCandidates = 40;
// A way the squares can be the layout's: each square's size in the image within these shares of
// what the fit predicts; a further square within kSquareReach of its distance from the first
// three (and kSquareSlack millimetres) of where they put it.
constexpr double kMinSizeShare = 0.65;
constexpr double kMaxSizeShare = 1.5;
constexpr double kSquareReach = 0.15;
constexpr double kSquareSlack = 3.0;
// How far a photo bends the paper: the local scale at the paper's corners differs by at most
// kMaxScaleSpread (a 10 % keystone gives about 1.2), a direction's scale from the other's by
// kMaxStretch at the paper's centre.
constexpr double kMaxScaleSpread = 1.45;
constexpr double kMaxStretch = 1.35;
// The code's place holds a code (a share of dark between these) with mostly white paper around
// it (at most kMaxQuietInk dark in a ring kQuietRing millimetres wide: a pupil's digit over the
// code crosses it), sampled on a grid of kCodeSamples × kCodeSamples.
constexpr double kMinCodeInk = 0.35;
constexpr double kMaxCodeInk = 0.8;
constexpr double kQuietRing = 1.5;
constexpr double kMaxQuietInk = 0.4;
constexpr int kCodeSamples = 24;
// Two orientations whose residuals lie within this of each other (millimetres) cannot be told
// apart.
constexpr double kOrientationMargin = 1.0;
// The refined squares are looked for this far (millimetres) from where the first fit put them.
constexpr double kRefineSearch = 2.0;

struct Candidate {
    QPointF centre;  // image pixels of the page as given
    double side = 0;
};

// The paper's level over the reduced page: one value per cell, read bilinearly.
class PaperLevel {
public:
    explicit PaperLevel(const QImage& grey) {
        m_cell = std::max(8, std::max(grey.width(), grey.height()) / kPaperCells);
        m_columns = (grey.width() + m_cell - 1) / m_cell;
        m_rows = (grey.height() + m_cell - 1) / m_cell;
        m_levels.resize(std::size_t(m_columns) * m_rows);
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_columns; ++c) {
                std::array<int, 256> histogram{};
                const QRect cell =
                    QRect(c * m_cell, r * m_cell, m_cell, m_cell).intersected(grey.rect());
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    const std::uint8_t* line = grey.constScanLine(y);
                    for (int x = cell.left(); x <= cell.right(); ++x) ++histogram[line[x]];
                }
                m_levels[std::size_t(r) * m_columns + c] =
                    levelAtShare(histogram, cell.width() * cell.height(), kPaperLevelShare);
            }
        }
    }
    double at(int x, int y) const {
        const double fx = std::clamp((x + 0.5) / m_cell - 0.5, 0.0, m_columns - 1.0);
        const double fy = std::clamp((y + 0.5) / m_cell - 0.5, 0.0, m_rows - 1.0);
        const int x0 = int(fx), y0 = int(fy);
        const int x1 = std::min(x0 + 1, m_columns - 1), y1 = std::min(y0 + 1, m_rows - 1);
        const double tx = fx - x0, ty = fy - y0;
        const auto v = [&](int cx, int cy) { return m_levels[std::size_t(cy) * m_columns + cx]; };
        return (v(x0, y0) * (1 - tx) + v(x1, y0) * tx) * (1 - ty) +
               (v(x0, y1) * (1 - tx) + v(x1, y1) * tx) * ty;
    }

private:
    int m_cell = 8, m_columns = 0, m_rows = 0;
    std::vector<int> m_levels;
};

// Solid dark blobs of a square's shape anywhere on the page, the largest first.
std::vector<Candidate> findSquareCandidates(const QImage& grey) {
    const int side = std::max(grey.width(), grey.height());
    const double scale = side > kCandidateSide ? double(kCandidateSide) / side : 1.0;
    const QImage small = scale < 1 ? grey.scaled(std::max(1, int(grey.width() * scale)),
                                                 std::max(1, int(grey.height() * scale)),
                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   : grey;
    const int w = small.width();
    const int h = small.height();
    const PaperLevel paper(small);
    std::vector<std::uint8_t> dark(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* line = small.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double level = paper.at(x, y);
            dark[std::size_t(y) * w + x] =
                line[x] < level * kCandidateInk && level - line[x] >= kCandidateMinContrast;
        }
    }
    std::vector<std::pair<int, Candidate>> found;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (dark[std::size_t(start)] != 1) continue;
        dark[std::size_t(start)] = 2;
        stack.push_back(start);
        double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        bool edge = false;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % w, py = p / w;
            n += 1;
            sx += px;
            sy += py;
            sxx += double(px) * px;
            syy += double(py) * py;
            sxy += double(px) * py;
            if (px == 0 || py == 0 || px == w - 1 || py == h - 1) edge = true;
            for (const int q : {p - 1, p + 1, p - w, p + w}) {
                if (q < 0 || q >= w * h) continue;
                if ((q == p - 1 && px == 0) || (q == p + 1 && px == w - 1)) continue;
                if (dark[std::size_t(q)] != 1) continue;
                dark[std::size_t(q)] = 2;
                stack.push_back(q);
            }
        }
        if (edge || n < kMinCandidateArea) continue;
        const double mx = sx / n, my = sy / n;
        const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
        const double det = cxx * cyy - cxy * cxy;
        if (det <= 0) continue;
        const double solidity = n / (12 * std::sqrt(det));
        const double mean = (cxx + cyy) / 2;
        const double root = std::sqrt(std::max(0.0, mean * mean - det));
        const double anisotropy = (mean + root) / std::max(mean - root, 1e-9);
        if (solidity < kMinSolidity || solidity > kMaxSolidity ||
            anisotropy > kMaxAnisotropy * kMaxAnisotropy)
            continue;
        found.push_back({int(n), Candidate{QPointF((mx + 0.5) / scale, (my + 0.5) / scale),
                                           std::sqrt(n) / scale}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < found.size() && i < kMaxCandidates; ++i)
        candidates.push_back(found[i].second);
    return candidates;
}

// Whether the fit bends the paper no more than a photo does.
bool plausibleBend(const QTransform& fit, const QSizeF& paper) {
    double least = std::numeric_limits<double>::max(), most = 0;
    for (const QPointF& p : {QPointF(0, 0), QPointF(paper.width(), 0),
                             QPointF(paper.width(), paper.height()), QPointF(0, paper.height())}) {
        const double s = PixelsPerMillimetreAt(fit, p);
        least = std::min(least, s);
        most = std::max(most, s);
    }
    if (!(least > 0) || most / least > kMaxScaleSpread) return false;
    const QPointF centre(paper.width() / 2, paper.height() / 2);
    const QPointF at = fit.map(centre);
    const QPointF dx = fit.map(centre + QPointF(1, 0)) - at;
    const QPointF dy = fit.map(centre + QPointF(0, 1)) - at;
    const double lx = std::hypot(dx.x(), dx.y()), ly = std::hypot(dy.x(), dy.y());
    // The paper is never seen mirrored: x turns to y the same way round on paper and in the image.
    if (dx.x() * dy.y() - dx.y() * dy.x() <= 0) return false;
    return std::max(lx, ly) / std::min(lx, ly) <= kMaxStretch;
}

// The share of dark samples over a region of the paper (millimetres), dark against the paper
// level of the page around it.
double darkShare(const QImage& grey, const QTransform& fit, const std::vector<QPointF>& samples,
                 int paper) {
    int dark = 0, seen = 0;
    for (const QPointF& p : samples) {
        const QPoint at = fit.map(p).toPoint();
        if (!grey.rect().contains(at)) continue;
        ++seen;
        if (grey.constScanLine(at.y())[at.x()] < paper * kCandidateInk) ++dark;
    }
    return seen ? double(dark) / seen : 1.0;
}

// Whether the layout's code place holds a code-like pattern with white paper around it.
bool codeInPlace(const QImage& grey, const QTransform& fit, const QRectF& code) {
    if (code.isEmpty()) return true;
    std::vector<QPointF> inside, ring;
    for (int i = 0; i < kCodeSamples; ++i)
        for (int j = 0; j < kCodeSamples; ++j)
            inside.push_back(code.topLeft() + QPointF(code.width() * (i + 0.5) / kCodeSamples,
                                                      code.height() * (j + 0.5) / kCodeSamples));
    const QRectF outer = code.adjusted(-kQuietRing, -kQuietRing, kQuietRing, kQuietRing);
    for (int i = 0; i <= kCodeSamples; ++i) {
        const double t = double(i) / kCodeSamples;
        for (const double inset : {kQuietRing * 0.3, kQuietRing * 0.7}) {
            const QRectF r = outer.adjusted(inset, inset, -inset, -inset);
            ring.push_back({r.left() + r.width() * t, r.top()});
            ring.push_back({r.left() + r.width() * t, r.bottom()});
            ring.push_back({r.left(), r.top() + r.height() * t});
            ring.push_back({r.right(), r.top() + r.height() * t});
        }
    }
    // The paper's level near the code: the lightest of its ring, less its few darkest samples.
    std::vector<int> levels;
    for (const QPointF& p : ring) {
        const QPoint at = fit.map(p).toPoint();
        if (grey.rect().contains(at)) levels.push_back(grey.constScanLine(at.y())[at.x()]);
    }
    if (levels.size() < ring.size() / 2) return false;
    std::sort(levels.begin(), levels.end());
    const int paper = levels[levels.size() * 3 / 4];
    const double ink = darkShare(grey, fit, inside, paper);
    return ink >= kMinCodeInk && ink <= kMaxCodeInk &&
           darkShare(grey, fit, ring, paper) <= kMaxQuietInk;
}

// The root-mean-square distance (millimetres) of the points' least-squares affine fit: how far
// the points are from lying as the layout's would under some affine map.
double affineResidual(const std::vector<QPointF>& onPaper, const std::vector<QPointF>& inImage) {
    const std::optional<QTransform> affine = FitAffine(onPaper, inImage);
    if (!affine) return std::numeric_limits<double>::max();
    const double perMm = PixelsPerMillimetre(*affine);
    double sum = 0;
    for (std::size_t i = 0; i < onPaper.size(); ++i) {
        const QPointF d = affine->map(onPaper[i]) - inImage[i];
        sum += d.x() * d.x() + d.y() * d.y();
    }
    return std::sqrt(sum / double(onPaper.size())) / perMm;
}

std::optional<QTransform> fitSquares(const std::vector<QPointF>& onPaper,
                                     const std::vector<QPointF>& inImage) {
    return onPaper.size() >= 4 ? FitProjective(onPaper, inImage) : FitAffine(onPaper, inImage);
}

// The quarter turn (0 … 3) by which the fit turns the paper's x direction in the image.
int quarterOf(const QTransform& fit, const QSizeF& paper) {
    const QPointF centre(paper.width() / 2, paper.height() / 2);
    const QPointF d = fit.map(centre + QPointF(1, 0)) - fit.map(centre);
    const double angle = std::atan2(d.y(), d.x());
    return (int(std::lround(angle / (std::numbers::pi / 2))) % 4 + 4) % 4;
}

}  // namespace

std::optional<QTransform> RegisterBySquares(const QImage& grey, const TSetPageLayout& layout) {
    const std::size_t n = layout.cornerSquares.size();
    if (grey.format() != QImage::Format_Grayscale8 || n < 3) return std::nullopt;
    const std::vector<Candidate> candidates = findSquareCandidates(grey);
    const std::size_t m = candidates.size();
    std::vector<QPointF> onPaper;
    for (const QRectF& square : layout.cornerSquares) onPaper.push_back(square.center());
    const auto squareSide = [&](std::size_t i) {
        const QRectF& s = layout.cornerSquares[i];
        return std::sqrt(s.width() * s.height());
    };

    struct Way {
        QTransform fit;
        double residual = std::numeric_limits<double>::max();
        std::vector<QPointF> inImage;
    };
    std::array<Way, 4> best;  // by quarter turn
    const auto sizeFits = [&](const QTransform& fit, std::size_t square, const Candidate& c) {
        const double predicted = squareSide(square) * PixelsPerMillimetreAt(fit, onPaper[square]);
        return c.side >= kMinSizeShare * predicted && c.side <= kMaxSizeShare * predicted;
    };
    // The first three squares take every ordered triple of candidates; the rest follow.
    for (std::size_t a = 0; a < m; ++a) {
        for (std::size_t b = 0; b < m; ++b) {
            if (b == a) continue;
            for (std::size_t c = 0; c < m; ++c) {
                if (c == a || c == b) continue;
                const std::vector<QPointF> three = {candidates[a].centre, candidates[b].centre,
                                                    candidates[c].centre};
                const std::optional<QTransform> start =
                    FitAffine({onPaper[0], onPaper[1], onPaper[2]}, three);
                if (!start || !sizeFits(*start, 0, candidates[a]) ||
                    !sizeFits(*start, 1, candidates[b]) || !sizeFits(*start, 2, candidates[c]))
                    continue;
                std::vector<QPointF> inImage = three;
                const double perMm = PixelsPerMillimetre(*start);
                bool all = true;
                for (std::size_t s = 3; s < n && all; ++s) {
                    double reach = std::numeric_limits<double>::max();
                    for (std::size_t k = 0; k < 3; ++k)
                        reach = std::min(reach, std::hypot(onPaper[s].x() - onPaper[k].x(),
                                                           onPaper[s].y() - onPaper[k].y()));
                    const double within = (kSquareSlack + kSquareReach * reach) * perMm;
                    const QPointF predicted = start->map(onPaper[s]);
                    const Candidate* nearest = nullptr;
                    double nearestDistance = within;
                    for (const Candidate& candidate : candidates) {
                        const double d = std::hypot(candidate.centre.x() - predicted.x(),
                                                    candidate.centre.y() - predicted.y());
                        if (d < nearestDistance && sizeFits(*start, s, candidate)) {
                            nearest = &candidate;
                            nearestDistance = d;
                        }
                    }
                    if (nearest)
                        inImage.push_back(nearest->centre);
                    else
                        all = false;
                }
                if (!all) continue;
                const std::optional<QTransform> fit = fitSquares(onPaper, inImage);
                if (!fit || !plausibleBend(*fit, layout.paper)) continue;
                const double residual = affineResidual(onPaper, inImage);
                Way& way = best[std::size_t(quarterOf(*fit, layout.paper))];
                if (residual >= way.residual) continue;
                if (!codeInPlace(grey, *fit, layout.qrCode)) continue;
                way = {*fit, residual, inImage};
            }
        }
    }
    std::array<const Way*, 4> ways{&best[0], &best[1], &best[2], &best[3]};
    std::sort(ways.begin(), ways.end(),
              [](const Way* x, const Way* y) { return x->residual < y->residual; });
    if (ways[0]->inImage.empty()) return std::nullopt;
    if (!ways[1]->inImage.empty() && ways[1]->residual - ways[0]->residual < kOrientationMargin)
        return std::nullopt;

    // The squares' centres to a fraction of a pixel, then the fit once more.
    QTransform fit = ways[0]->fit;
    std::vector<QPointF> refined;
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<QPointF> centre =
            FindSquareCentre(grey, fit, layout.cornerSquares[i], kRefineSearch);
        refined.push_back(centre ? *centre : ways[0]->inImage[i]);
    }
    if (const std::optional<QTransform> better = fitSquares(onPaper, refined)) fit = *better;
    return fit;
}
