#pragma once

#include <cstdint>

// Pixel geometry of the ruler. All results are in the ruler's own pixels (96 per inch),
// measured from its top-left corner; scale positions are whole millimetres.

// A rectangle with exclusive right and bottom edges.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Rounds halves away from zero; every pixel formula ends with it, exactly once.
std::int32_t RoundToPixel(long double x);

// What maps scale positions onto the ruler's width.
struct ScaleMapping {
    std::int32_t width = 830;
    std::int32_t marginLeft = 15;
    std::int32_t marginRight = 15;
    std::int32_t scaleMin = 0;
    std::int32_t scaleMax = 200;
};

// Unrounded x of a scale position: ScaleMin lies at the left margin, ScaleMax at
// width - right margin. The product is taken in 64 bits.
long double ScaleToX(const ScaleMapping& m, std::int32_t pos);

// Unrounded scale position (millimetres) at x (pixels): the inverse of ScaleToX. Infinite
// or NaN when the width leaves no span between the margins.
long double XToScale(const ScaleMapping& m, long double x);

// Column of a tick line of the given pen width at a scale position.
std::int32_t TickX(const ScaleMapping& m, std::int32_t pos, int penWidth);

// Rectangle of the figure at position pos for the base font size fontSize (points),
// hanging below baseY (the line where the 100 mm ticks end).
TRect FigureRect(const ScaleMapping& m, std::int32_t pos, int fontSize, int baseY);

// Rectangle of the unit caption, right-aligned against the scale's end.
TRect CaptionRect(int width, int marginRight, int fontSize, int rulerTopY, int length100mm);

// Bar rectangle: columns from the start position up to and including the end position.
TRect BarRect(const ScaleMapping& m, std::int32_t start, std::int32_t length, int marginVertical,
              int rulerTopY);

// Font size in points of the figure at pos for the base size f: 1.5 f on whole
// 10 cm, 1.25 f on odd multiples of 5 cm, f elsewhere.
int FigureFontSize(std::int32_t pos, int f);

// Character height in pixels of a font size in points on the 96-dpi design grid.
int PointsToPixels(int points);
