#pragma once

// Helpers for pixel tests of the ruler: render at 1x into an RGB32 image and look at
// rows, columns and boxes of pixels. Coordinates are the ruler's own pixels.

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <functional>
#include <optional>
#include <string>

#include "ruler/canvas.h"
#include "ruler/fonts.h"
#include "ruler/geometry.h"
#include "ruler/measure.h"

namespace ruler_test {

inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kBlue = 0xFF0000FF;

// The board's clBtnFace and the control's background clWindow, from the sheet's palette.
inline QRgb BoardRgb() {
    return QApplication::palette().color(QPalette::Button).rgb();
}
inline QRgb BackgroundRgb() {
    return QApplication::palette().color(QPalette::Base).rgb();
}

// A text pixel is dark when it is nearer black than white (text is antialiased).
inline bool IsDark(QRgb p) {
    return qGray(p) < 128;
}

inline QImage RenderRuler(TMeasure& ruler) {
    QImage image(ruler.Width(), ruler.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);  // anything the ruler fails to cover stands out
    QPainter painter(&image);
    ruler.PaintTo(painter);
    painter.end();
    return image;
}

// The pixels a TRect covers (its right column and bottom row excluded).
inline QRect Pixels(const TRect& r) {
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

using PixelTest = std::function<bool(QRgb)>;

inline PixelTest Is(QRgb colour) {
    return [colour](QRgb p) { return p == colour; };
}
inline PixelTest IsNot(QRgb colour) {
    return [colour](QRgb p) { return p != colour; };
}

inline int CountPixels(const QImage& image, const QRect& box, const PixelTest& test) {
    const QRect clipped = box & image.rect();
    int n = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (test(image.pixel(x, y))) ++n;
    return n;
}

// Bounding box of the pixels in box that pass test; empty when none does.
inline QRect Bounds(const QImage& image, const QRect& box, const PixelTest& test) {
    const QRect clipped = box & image.rect();
    QRect found;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (test(image.pixel(x, y))) found |= QRect(x, y, 1, 1);
    return found;
}

// Number of consecutive pixels from (x, y) downwards that pass test.
inline int RunDown(const QImage& image, int x, int y, const PixelTest& test) {
    int n = 0;
    while (y + n < image.height() && test(image.pixel(x, y + n))) ++n;
    return n;
}

// Empty when the images are equal, else where and how they first differ.
inline std::string DescribeDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return "sizes differ";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + QString::number(actual.pixel(x, y), 16).toStdString() +
                       " instead of " + QString::number(expected.pixel(x, y), 16).toStdString();
    return {};
}

// A Canvas over image with the ruler's face and the sheet's palette, as PaintTo makes it.
struct ImageCanvas {
    explicit ImageCanvas(QImage& image)
        : painter(&image), canvas(painter, QApplication::palette(), QFont(kFacePGothic)) {}
    QPainter painter;
    Canvas canvas;
};

}  // namespace ruler_test
