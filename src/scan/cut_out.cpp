#include "scan/cut_out.h"

#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/set_page_layout.h"

namespace {

constexpr int kWhite = 255;
// The paper's grey level is the level this share of the cut-out is at least as light as: an
// answer covers far less of its area than that.
constexpr double kPaperShare = 0.75;
// A cut-out whose paper is darker than this (grey level) is taken as paper of this level.
constexpr int kDarkestPaper = 96;
// Darkness, as a share of the paper's level (0 paper, 1 black). A pupil's pencil at 0.8 of the
// paper's level is 0.2 dark at its strokes' middle; an eraser's smudge and the ghost of rubbed-out
// digits stay near 0.1; show-through from the back of the sheet, scanner noise, JPEG's ringing
// and a photo's uneven light stay under kFaintDarkness once averaged over kFaintAverage.
constexpr double kInkDarkness = 0.14;
constexpr double kFaintDarkness = 0.06;
// Faint marks are judged on the cut-out averaged over squares this many pixels wide (0.5 mm):
// a scanner's noise is independent from one of its pixels to the next, a smudge is not.
constexpr int kFaintAverage = 5;
// Blobs smaller than this are dust and noise (square mm). A blob is writing when its core of
// ink (pixels at least kInkDarkness dark) reaches kCore; the cut-out is written when its writing
// reaches kMinInk, and unsure when it holds less writing than that but more than kSpeck, or faint
// blobs (no core of ink, each at least kFaintBlob) of kMinInk in all.
constexpr double kSpeck = 0.2;
constexpr double kCore = 0.2;
constexpr double kMinInk = 1.0;
constexpr double kFaintBlob = 1.0;
// JPEG rings beside a printed line up to a block's width away: within this much (mm) of the
// page's own print, only ink counts, never faint marks.
constexpr double kRingingMargin = 1.0;

int pixels(double millimetres) {
    return int(std::lround(millimetres / kCutOutPixel));
}
int squarePixels(double squareMm) {
    return int(std::lround(squareMm / (kCutOutPixel * kCutOutPixel)));
}

// Bilinear grey level at image point (x, y), pixel centres at half-integers; white off the image.
int sample(const std::uint8_t* bits, qsizetype bytesPerLine, int width, int height, double x,
           double y) {
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const int x0 = int(std::floor(fx));
    const int y0 = int(std::floor(fy));
    const double tx = fx - x0;
    const double ty = fy - y0;
    const auto at = [&](int px, int py) -> double {
        if (px < 0 || py < 0 || px >= width || py >= height) return kWhite;
        return bits[py * bytesPerLine + px];
    };
    const double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return int(top * (1 - ty) + bottom * ty + 0.5);
}

}  // namespace

QImage CutOutArea(const QImage& grey, const QTransform& paperToImage, const QRectF& areaMm) {
    const QRectF frame = areaMm.adjusted(-kWritingAreaClearance, -kWritingAreaClearance,
                                         kWritingAreaClearance, kWritingAreaClearance);
    const int width = pixels(frame.width());
    const int height = pixels(frame.height());
    if (width <= 0 || height <= 0 || grey.format() != QImage::Format_Grayscale8) return {};
    QImage cut(width, height, QImage::Format_Grayscale8);
    const std::uint8_t* bits = grey.constBits();
    const qsizetype bytesPerLine = grey.bytesPerLine();
    // Each cut-out pixel's centre mapped through the transform on its own: the map may be
    // projective (a photo), so the image's numerators and the homogeneous w step linearly along
    // a row and are divided per pixel.
    const QPointF first = frame.topLeft() + QPointF(kCutOutPixel / 2, kCutOutPixel / 2);
    const auto homogeneous = [&paperToImage](const QPointF& p) {
        return std::array<double, 3>{
            paperToImage.m11() * p.x() + paperToImage.m21() * p.y() + paperToImage.m31(),
            paperToImage.m12() * p.x() + paperToImage.m22() * p.y() + paperToImage.m32(),
            paperToImage.m13() * p.x() + paperToImage.m23() * p.y() + paperToImage.m33()};
    };
    const std::array<double, 3> step = {paperToImage.m11() * kCutOutPixel,
                                        paperToImage.m12() * kCutOutPixel,
                                        paperToImage.m13() * kCutOutPixel};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = cut.scanLine(y);
        std::array<double, 3> h = homogeneous(first + QPointF(0, kCutOutPixel * y));
        for (int x = 0; x < width; ++x) {
            row[x] = h[2] > 0 ? std::uint8_t(sample(bits, bytesPerLine, grey.width(), grey.height(),
                                                    h[0] / h[2], h[1] / h[2]))
                              : std::uint8_t(kWhite);
            for (int i = 0; i < 3; ++i) h[i] += step[i];
        }
    }
    return cut;
}

TInk JudgeInk(const QImage& cutOut, const QRectF& areaMm, const std::vector<QRectF>& printedMm) {
    if (cutOut.isNull() || cutOut.format() != QImage::Format_Grayscale8) return TInk::Empty;
    const int w = cutOut.width();
    const int h = cutOut.height();
    const std::size_t size = std::size_t(w) * std::size_t(h);

    // The page's own ink, in the cut-out's pixels: whatever pixel it covers in part is left out,
    // before the paper's level is judged too (a line or a word would darken it). Around it, a
    // margin where faint marks are the print's JPEG ringing.
    enum : std::uint8_t { kFree = 0, kNearPrint = 1, kPrinted = 2 };
    std::vector<std::uint8_t> place(size, kFree);
    const QPointF corner = areaMm.topLeft() - QPointF(kWritingAreaClearance, kWritingAreaClearance);
    const auto mark = [&](const QRectF& rectMm, std::uint8_t what) {
        const QRectF at((rectMm.topLeft() - corner) / kCutOutPixel, rectMm.size() / kCutOutPixel);
        const int left = std::max(0, int(std::floor(at.left())));
        const int top = std::max(0, int(std::floor(at.top())));
        const int right = std::min(w, int(std::ceil(at.right())));
        const int bottom = std::min(h, int(std::ceil(at.bottom())));
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                std::uint8_t& p = place[std::size_t(y) * w + x];
                p = std::max(p, what);
            }
    };
    for (const QRectF& rect : printedMm)
        mark(rect.adjusted(-kRingingMargin, -kRingingMargin, kRingingMargin, kRingingMargin),
             kNearPrint);
    for (const QRectF& rect : printedMm) mark(rect, kPrinted);

    std::array<int, 256> paperLevels{};
    int counted = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cutOut.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (place[std::size_t(y) * w + x] == kPrinted) continue;
            ++paperLevels[row[x]];
            ++counted;
        }
    }
    if (counted == 0) return TInk::Empty;
    // The paper: the level kPaperShare of the pixels are at least as light as.
    const int lighter = int(std::lround(double(counted) * kPaperShare));
    int paper = kWhite;
    for (int seen = 0; paper > 0; --paper) {
        seen += paperLevels[std::size_t(paper)];
        if (seen >= lighter) break;
    }
    paper = std::max(paper, kDarkestPaper);
    const double inkBelow = paper * (1 - kInkDarkness);
    const double faintBelow = paper * (1 - kFaintDarkness);

    // The cut-out's sums over rectangles from its top-left corner, for the averages.
    std::vector<std::uint32_t> sums(std::size_t(w + 1) * std::size_t(h + 1), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cutOut.constScanLine(y);
        std::uint32_t across = 0;
        for (int x = 0; x < w; ++x) {
            across += row[x];
            sums[std::size_t(y + 1) * (w + 1) + x + 1] =
                sums[std::size_t(y) * (w + 1) + x + 1] + across;
        }
    }
    const auto average = [&](int x, int y) {
        const int left = std::max(0, x - kFaintAverage / 2);
        const int top = std::max(0, y - kFaintAverage / 2);
        const int right = std::min(w, x + kFaintAverage / 2 + 1);
        const int bottom = std::min(h, y + kFaintAverage / 2 + 1);
        const auto at = [&](int xx, int yy) { return sums[std::size_t(yy) * (w + 1) + xx]; };
        const std::uint32_t sum =
            at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
        return double(sum) / double((right - left) * (bottom - top));
    };

    // Each pixel: 0 paper, 1 faint, 2 ink (a pixel at a level below the threshold).
    std::vector<std::uint8_t> dark(size, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cutOut.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (place[i] == kPrinted) continue;
            if (row[x] < inkBelow)
                dark[i] = 2;
            else if (place[i] == kFree && average(x, y) < faintBelow)
                dark[i] = 1;
        }
    }

    // Cores: 8-connected blobs of ink of at least kCore. Then blobs of faint and ink pixels
    // alike, so that a light stroke's rim belongs to its core: dust and noise do not count, a
    // blob without a core is faint (a smudge's few noisy pixels make no core).
    const int speck = squarePixels(kSpeck);
    const int faintBlob = squarePixels(kFaintBlob);
    std::vector<std::uint8_t> isCore(size, 0);
    std::vector<std::uint8_t> seen(size, 0);
    std::vector<int> blob;
    const auto collect = [&](int start, std::uint8_t least) {
        blob.assign(1, start);
        seen[std::size_t(start)] = least;
        for (std::size_t next = 0; next < blob.size(); ++next) {
            const int px = blob[next] % w;
            const int py = blob[next] / w;
            for (int qy = std::max(0, py - 1); qy <= std::min(h - 1, py + 1); ++qy)
                for (int qx = std::max(0, px - 1); qx <= std::min(w - 1, px + 1); ++qx) {
                    const std::size_t q = std::size_t(qy) * w + qx;
                    if (dark[q] < least || seen[q] >= least) continue;
                    seen[q] = least;
                    blob.push_back(int(q));
                }
        }
    };
    for (int start = 0; start < w * h; ++start) {
        if (dark[std::size_t(start)] != 2 || seen[std::size_t(start)] == 2) continue;
        collect(start, 2);
        if (int(blob.size()) >= squarePixels(kCore))
            for (int p : blob) isCore[std::size_t(p)] = 1;
    }
    std::fill(seen.begin(), seen.end(), std::uint8_t(0));
    int writing = 0;
    int faint = 0;
    for (int start = 0; start < w * h; ++start) {
        if (dark[std::size_t(start)] == 0 || seen[std::size_t(start)]) continue;
        collect(start, 1);
        const int area = int(blob.size());
        if (area < speck) continue;
        if (std::any_of(blob.begin(), blob.end(), [&](int p) { return isCore[std::size_t(p)]; }))
            writing += area;
        else if (area >= faintBlob)
            faint += area;
    }
    const int minInk = squarePixels(kMinInk);
    if (writing >= minInk) return TInk::Written;
    if (writing >= speck || faint >= minInk) return TInk::Unsure;
    return TInk::Empty;
}
