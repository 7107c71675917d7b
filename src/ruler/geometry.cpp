#include "ruler/geometry.h"

#include <cmath>

std::int32_t RoundToPixel(long double x) {
    // Coordinates beyond the 32-bit range only occur for absurd property values;
    // saturate them instead of overflowing the conversion. A zero-length scale gives NaN.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0L) return INT32_MAX;
    if (x <= -2147483648.0L) return INT32_MIN;
    return x >= 0 ? std::int32_t(x + 0.5L) : std::int32_t(x - 0.5L);
}

long double ScaleToX(const ScaleMapping& m, std::int32_t pos) {
    // Both factors are whole numbers below 2^34; long double's 64-bit mantissa holds their
    // product exactly wherever it fits 64 bits, and no value can overflow.
    const std::int64_t span = std::int64_t(m.width) - m.marginLeft - m.marginRight;
    const long double n =
        static_cast<long double>(span) * static_cast<long double>(std::int64_t(pos) - m.scaleMin);
    const std::int64_t d = std::int64_t(m.scaleMax) - m.scaleMin;
    return n / static_cast<long double>(d) + m.marginLeft;
}

long double XToScale(const ScaleMapping& m, long double x) {
    const std::int64_t span = std::int64_t(m.width) - m.marginLeft - m.marginRight;
    const std::int64_t d = std::int64_t(m.scaleMax) - m.scaleMin;
    return (x - m.marginLeft) * static_cast<long double>(d) / static_cast<long double>(span) +
           m.scaleMin;
}

std::int32_t TickX(const ScaleMapping& m, std::int32_t pos, int penWidth) {
    return RoundToPixel(ScaleToX(m, pos) - penWidth / 2.0L);
}

TRect FigureRect(const ScaleMapping& m, std::int32_t pos, int fontSize, int baseY) {
    const long double x = ScaleToX(m, pos);
    const int f = fontSize;
    return TRect{
        RoundToPixel(x - (6 * f) / 6.0L),
        RoundToPixel(baseY - (2 * f) / 3.0L + (3 * f) / 3.0L),
        RoundToPixel(x + (7 * f) / 6.0L),
        RoundToPixel(baseY + (2 * f) / 3.0L + (7 * f) / 3.0L),
    };
}

TRect CaptionRect(int width, int marginRight, int fontSize, int rulerTopY, int length100mm) {
    const int f = fontSize;
    const int base = rulerTopY + length100mm;
    return TRect{
        RoundToPixel(static_cast<long double>(width - marginRight - 8 * f)),
        RoundToPixel(base - (2 * f) / 3.0L + (9 * f) / 3.0L),
        RoundToPixel(static_cast<long double>(width - marginRight)),
        RoundToPixel(base + (2 * f) / 3.0L + (12 * f) / 3.0L),
    };
}

TRect BarRect(const ScaleMapping& m, std::int32_t start, std::int32_t length, int marginVertical,
              int rulerTopY) {
    // The end position is summed in 64 bits and saturated, so extreme values cannot wrap.
    std::int64_t end = std::int64_t(start) + length;
    if (end > INT32_MAX) end = INT32_MAX;
    if (end < INT32_MIN) end = INT32_MIN;
    return TRect{RoundToPixel(ScaleToX(m, start)), marginVertical,
                 RoundToPixel(ScaleToX(m, std::int32_t(end)) + 1), rulerTopY};
}

int FigureFontSize(std::int32_t pos, int f) {
    int size = f;
    if (pos % 50 == 0) size = RoundToPixel(f * 1.25L);
    if (pos % 100 == 0) size = RoundToPixel(f * 1.5L);
    return size;
}

int PointsToPixels(int points) {
    return RoundToPixel(points * 96 / 72.0L);
}
