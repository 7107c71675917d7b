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
// Ink is darker than this share of the paper's level: a light pencil (grey 159, 0.62 of white)
// drawn thin and scanned at 150 dpi through JPEG keeps only about 0.75 of it at its strokes'
// middle once sampled at kCutOutPixel, while noise and JPEG's ringing stay above 0.85.
constexpr double kInkShare = 0.8;
// A cut-out whose paper is darker than this (grey level) is taken as paper of this level.
constexpr int kDarkestPaper = 160;
// Blobs smaller than this are dust and noise; writing is at least kMinInk in all. Square mm.
constexpr double kSpeck = 0.2;
constexpr double kMinInk = 1.0;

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

bool HoldsInk(const QImage& cutOut, const QRectF& areaMm, const std::vector<QRectF>& printedMm) {
    if (cutOut.isNull() || cutOut.format() != QImage::Format_Grayscale8) return false;
    const int w = cutOut.width();
    const int h = cutOut.height();

    // The page's own ink, in the cut-out's pixels: whatever pixel it covers in part is left out,
    // before the paper's level is judged too (a line or a word would darken it).
    std::vector<std::uint8_t> isPrinted(std::size_t(w) * h, 0);
    const QPointF corner = areaMm.topLeft() - QPointF(kWritingAreaClearance, kWritingAreaClearance);
    for (const QRectF& rect : printedMm) {
        const QRectF at((rect.topLeft() - corner) / kCutOutPixel, rect.size() / kCutOutPixel);
        const int left = std::max(0, int(std::floor(at.left())));
        const int top = std::max(0, int(std::floor(at.top())));
        const int right = std::min(w, int(std::ceil(at.right())));
        const int bottom = std::min(h, int(std::ceil(at.bottom())));
        for (int y = top; y < bottom; ++y)
            std::fill_n(isPrinted.begin() + std::ptrdiff_t(y) * w + left, std::max(0, right - left),
                        std::uint8_t(1));
    }

    std::array<int, 256> histogram{};
    int counted = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cutOut.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (isPrinted[std::size_t(y) * w + x]) continue;
            ++histogram[row[x]];
            ++counted;
        }
    }
    if (counted == 0) return false;
    // The paper: the level kPaperShare of the pixels are at least as light as.
    const int lighter = int(std::lround(double(counted) * kPaperShare));
    int paper = kWhite;
    for (int seen = 0; paper > 0; --paper) {
        seen += histogram[paper];
        if (seen >= lighter) break;
    }
    const int threshold = int(std::max(paper, kDarkestPaper) * kInkShare);

    std::vector<std::uint8_t> ink(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = cutOut.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            ink[i] = !isPrinted[i] && row[x] < threshold;
        }
    }

    // Then 8-connected blobs: dust and noise do not count.
    const int speck = squarePixels(kSpeck);
    int total = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (ink[std::size_t(start)] != 1) continue;
        ink[std::size_t(start)] = 2;
        stack.push_back(start);
        int area = 0;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            ++area;
            const int px = p % w;
            const int py = p / w;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = px + dx;
                    const int qy = py + dy;
                    if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                    std::uint8_t& q = ink[std::size_t(qy) * w + qx];
                    if (q != 1) continue;
                    q = 2;
                    stack.push_back(qy * w + qx);
                }
            }
        }
        if (area >= speck) total += area;
    }
    return total >= squarePixels(kMinInk);
}
