// The ruler's pixel geometry as pure functions: rounding, scale-to-x mapping, tick
// columns, figure, caption and bar rectangles, and figure font sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "named_rows.h"
#include "ruler/geometry.h"

// Google Test looks PrintTo up through the namespace of its argument's type, so this overload
// stands outside the unnamed namespace. The order printed is left, top, right, bottom, the same as
// in the expected values of the rectangle tables, so a failing row can be compared side by side.
void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

using ::PrintTo;  // a failing row prints its name

// The worksheet's ruler: 830 pixels wide, both margins 15, scale 0 .. 200 mm.
constexpr ScaleMapping kDefault{};
// The fields run width, left margin, right margin, scale minimum, scale maximum. The usable width
// is 830 - 15 - 15 = 800 pixels in each of these four mappings. Here that gives 800 / 130, about
// 6.15 pixels a millimetre, so positions fall between columns and rounding matters.
constexpr ScaleMapping kRange0To130{830, 15, 15, 0, 130};
// 800 / 150 is about 5.33 pixels a millimetre, another scale whose ticks miss whole columns.
constexpr ScaleMapping kRange0To150{830, 15, 15, 0, 150};
// 16 pixels a millimetre on a scale that does not start at zero: a mapping that forgot to subtract
// the minimum would fail here.
constexpr ScaleMapping kRange100To150{830, 15, 15, 100, 150};
// Four pixels a millimetre as in kDefault, but with positions below zero.
constexpr ScaleMapping kNegative{830, 15, 15, -200, 0};
// B = MarginVertical 5 + BarWidth 10 + LengthScale100mm 30.
constexpr int kBaseY = 45;

// RoundToPixel ------------------------------------------------------------------------

struct RoundRow {
    std::string name;
    // Held as long double because that is what the mapping yields before rounding; a narrower type
    // could move a value across the half.
    long double x;
    std::int32_t expected;
};

class RoundToPixelTest : public ::testing::TestWithParam<RoundRow> {};

TEST_P(RoundToPixelTest, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(RoundToPixel(GetParam().x), GetParam().expected);
}

// The negative rows tell rounding away from zero from adding a half and flooring: -2.5 must give
// -3, where floor(-2.5 + 0.5) would give -2. The even halves 2.5, 14.5 and 18.5 rule out rounding
// to the nearest even number, which would give 2, 14 and 18.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundToPixelTest,
    ::testing::Values(RoundRow{"Zero", 0.0L, 0}, RoundRow{"PositiveHalf14", 14.5L, 15},
                      RoundRow{"PositiveHalf2", 2.5L, 3}, RoundRow{"PositiveHalf18", 18.5L, 19},
                      RoundRow{"JustBelowHalf", 0.4999L, 0}, RoundRow{"JustAboveHalf", 0.5001L, 1},
                      RoundRow{"NegativeHalf", -0.5L, -1}, RoundRow{"NegativeHalf2", -2.5L, -3},
                      RoundRow{"SmallNegative", -0.3L, 0},
                      RoundRow{"NegativeFraction", -14.6L, -15}, RoundRow{"Whole", 415.0L, 415},
                      // Only a zero-length scale, which the ruler never holds, gives NaN.
                      RoundRow{"NotANumberIsZero", std::numeric_limits<long double>::quiet_NaN(),
                               0}),
    rowName<RoundRow>);

// ScaleToX ----------------------------------------------------------------------------

struct ScaleRow {
    std::string name;
    ScaleMapping mapping;
    std::int32_t pos;
    // Not rounded: the fraction must survive so that callers can shift by half a pen before
    // rounding once.
    long double expected;
};

class ScaleToXTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(ScaleToXTest, MapsPositionToUnroundedX) {
    const ScaleRow& row = GetParam();
    // Google Test has no long double comparison, so both sides are narrowed to double and may
    // differ by at most 4 units in the last place. Quotients such as 800 / 130 have no exact
    // binary value.
    EXPECT_DOUBLE_EQ(double(ScaleToX(row.mapping, row.pos)), double(row.expected));
}

// x = left margin + usable width * (pos - min) / (max - min). Position 40 on the scale 100 .. 150
// gives 15 + 800 * (-60) / 50 = -945: positions off the scale are extrapolated, not clamped.
// UnequalMargins shows which margin is which: 0 + 760 * 100 / 200 = 380, where swapped margins
// would give 420.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleToXTest,
    ::testing::Values(ScaleRow{"MinAtLeftMargin", kDefault, 0, 15.0L},
                      ScaleRow{"OneMillimetreIsFourPixels", kDefault, 1, 19.0L},
                      ScaleRow{"MaxAtWidthLessRightMargin", kDefault, 200, 815.0L},
                      ScaleRow{"Range130OneMillimetre", kRange0To130, 1, 15.0L + 800.0L / 130.0L},
                      ScaleRow{"Range130SevenMillimetres", kRange0To130, 7,
                               15.0L + 5600.0L / 130.0L},
                      ScaleRow{"LeftOfScaleIsNegative", kRange100To150, 40, -945.0L},
                      ScaleRow{"NegativeScale", kNegative, -100, 415.0L},
                      ScaleRow{"UnequalMargins", ScaleMapping{800, 0, 40, 0, 200}, 100, 380.0L},
                      // 760 x 2e9 does not fit 32 bits; the product must not wrap.
                      ScaleRow{"HugeSpanDoesNotOverflow", ScaleMapping{790, 15, 15, 0, 2000000000},
                               2000000000, 775.0L}),
    rowName<ScaleRow>);

// TickX -------------------------------------------------------------------------------

struct TickRow {
    std::string name;
    ScaleMapping mapping;
    std::int32_t pos;
    // In pixels. It decides how far left of the mapped position the tick's column lies.
    int penWidth;
    std::int32_t expected;
};

class TickXTest : public ::testing::TestWithParam<TickRow> {};

TEST_P(TickXTest, ShiftsByHalfThePenAndRounds) {
    const TickRow& row = GetParam();
    EXPECT_EQ(TickX(row.mapping, row.pos, row.penWidth), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TickXTest,
                         ::testing::Values(TickRow{"ThinPenAtZero", kDefault, 0, 1, 15},
                                           TickRow{"ThinPenAt37", kDefault, 37, 1, 163},
                                           TickRow{"ThinPenAtMax", kDefault, 200, 1, 815},
                                           TickRow{"TwoPixelPenMovesLeft", kDefault, 10, 2, 54},
                                           TickRow{"TwoPixelPenAt200", kDefault, 200, 2, 814},
                                           TickRow{"ThreePixelPen", kDefault, 10, 3, 54},
                                           TickRow{"Range130At1", kRange0To130, 1, 1, 21},
                                           TickRow{"Range130At7", kRange0To130, 7, 1, 58},
                                           TickRow{"Range150At100", kRange0To150, 100, 1, 548},
                                           TickRow{"NegativeScale", kNegative, -130, 1, 295}),
                         rowName<TickRow>);

// FigureRect --------------------------------------------------------------------------

struct FigureRectRow {
    std::string name;
    std::int32_t pos;
    int fontSize;
    TRect expected;
};

class FigureRectTest : public ::testing::TestWithParam<FigureRectRow> {};

TEST_P(FigureRectTest, HangsBelowTheHundredMillimetreTicks) {
    const FigureRectRow& row = GetParam();
    EXPECT_EQ(FigureRect(kDefault, row.pos, row.fontSize, kBaseY), row.expected);
}

// The expected edges grow with the font size s around the mapped x: left x - s, right x + 7s/6,
// top base + s/3, bottom base + 3s, each rounded. For size 12 at 100 mm, x is 415 and the base 45,
// giving 403, 429, 49 and 81. For size 8 the top is 45 + 2.67, rounded to 48, and the right 415 +
// 9.33, rounded to 424. At position 0 the rectangle reaches left into the margin, to 15 - 12 = 3.
INSTANTIATE_TEST_SUITE_P(
    Table, FigureRectTest,
    ::testing::Values(FigureRectRow{"Size12At100", 100, 12, {403, 49, 429, 81}},
                      FigureRectRow{"Size12At0", 0, 12, {3, 49, 29, 81}},
                      FigureRectRow{"Size12At10", 10, 12, {43, 49, 69, 81}},
                      FigureRectRow{"Size12At200", 200, 12, {803, 49, 829, 81}},
                      // 415 + 10.5: the half rounds up.
                      FigureRectRow{"Size9At100", 100, 9, {406, 48, 426, 72}},
                      FigureRectRow{"Size8At100", 100, 8, {407, 48, 424, 69}}),
    rowName<FigureRectRow>);

// CaptionRect -------------------------------------------------------------------------

struct CaptionRow {
    std::string name;
    int width;
    int marginRight;
    int fontSize;
    // The y where the ticks begin. Together with length100mm it gives the bottom of the longest
    // ticks, 15 + 30 = 45 in these rows, the same height as kBaseY.
    int rulerTopY;
    int length100mm;
    TRect expected;
};

class CaptionRectTest : public ::testing::TestWithParam<CaptionRow> {};

TEST_P(CaptionRectTest, EndsAtTheScaleEnd) {
    const CaptionRow& row = GetParam();
    EXPECT_EQ(CaptionRect(row.width, row.marginRight, row.fontSize, row.rulerTopY, row.length100mm),
              row.expected);
}

// The right edge is width - marginRight, and the left edge lies 8 font sizes before it: 815 - 96 =
// 719 for size 12. Top and bottom lie 7/3 and 14/3 font sizes below the longest ticks: 45 + 28 =
// 73 and 45 + 56 = 101. Size 8 shows the rounding: 45 + 18.67 gives 64 and 45 + 37.33 gives 82.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionRectTest,
    ::testing::Values(CaptionRow{"SheetRulerSize12", 830, 15, 12, 15, 30, {719, 73, 815, 101}},
                      CaptionRow{"DefaultSize8", 830, 15, 8, 15, 30, {751, 64, 815, 82}},
                      CaptionRow{"Size9", 830, 15, 9, 15, 30, {743, 66, 815, 87}},
                      CaptionRow{"NarrowerWithMargin", 800, 0, 12, 15, 30, {704, 73, 800, 101}}),
    rowName<CaptionRow>);

// BarRect -----------------------------------------------------------------------------

struct BarRow {
    std::string name;
    ScaleMapping mapping;
    std::int32_t start;
    // In millimetres and counted from start, not from the scale's minimum: the bar ends at start +
    // length.
    std::int32_t length;
    TRect expected;
};

class BarRectTest : public ::testing::TestWithParam<BarRow> {};

TEST_P(BarRectTest, CoversStartToEndColumnInclusive) {
    const BarRow& row = GetParam();
    // The last two arguments are the bar's top and bottom edges, which come back unchanged as 5
    // and 15 in each expected rectangle.
    EXPECT_EQ(BarRect(row.mapping, row.start, row.length, 5, 15), row.expected);
}

// The right edge is one past the end's column, because drawing a rectangle leaves its right column
// out. Start 37 and length 58 end at 95 mm, x = 15 + 380 = 395, so Right is 396. The same extra
// pixel keeps a bar of length zero one column wide. Bars that leave the scale are not clipped: 150
// + 100 = 250 mm gives 1015 + 1 = 1016.
INSTANTIATE_TEST_SUITE_P(
    Table, BarRectTest,
    ::testing::Values(BarRow{"Start0Length100", kDefault, 0, 100, {15, 5, 416, 15}},
                      BarRow{"Start37Length58", kDefault, 37, 58, {163, 5, 396, 15}},
                      BarRow{"RunsPastScaleEnd", kDefault, 150, 100, {615, 5, 1016, 15}},
                      BarRow{"StartsLeftOfScale", kRange100To150, 40, 100, {-945, 5, 656, 15}},
                      BarRow{"ZeroLengthIsOneColumn", kDefault, 50, 0, {215, 5, 216, 15}}),
    rowName<BarRow>);

// The end, twice 2147483647, does not fit 32 bits, and neither does the start's x of 15 + 4 *
// 2147483647. The exact edges are left open; what must hold is their order, which a wrapped sum or
// coordinate could reverse. Being a plain TEST, it takes no row from the table above.
TEST(BarRectTest, ExtremeEndDoesNotWrapAround) {
    const TRect bar = BarRect(kDefault, std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::max(), 5, 15);
    EXPECT_GE(bar.Right, bar.Left);
}

// FigureFontSize ----------------------------------------------------------------------

struct FontSizeRow {
    std::string name;
    std::int32_t pos;
    // The size of an ordinary figure, which the position may enlarge.
    int base;
    int expected;
};

class FigureFontSizeTest : public ::testing::TestWithParam<FontSizeRow> {};

TEST_P(FigureFontSizeTest, EnlargesFiveAndTenCentimetres) {
    const FontSizeRow& row = GetParam();
    EXPECT_EQ(FigureFontSize(row.pos, row.base), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FigureFontSizeTest,
    ::testing::Values(FontSizeRow{"Size12Plain", 10, 12, 12}, FontSizeRow{"Size12At50", 50, 12, 15},
                      FontSizeRow{"Size12At100", 100, 12, 18}, FontSizeRow{"Size12At0", 0, 12, 18},
                      FontSizeRow{"Size12At150", 150, 12, 15},
                      FontSizeRow{"Size12NotTen", 7, 12, 12}, FontSizeRow{"Size8Plain", 30, 8, 8},
                      FontSizeRow{"Size8At50", 50, 8, 10}, FontSizeRow{"Size8At100", 100, 8, 12},
                      FontSizeRow{"Size10Plain", 20, 10, 10},
                      FontSizeRow{"Size10HalfRoundsUp", 50, 10, 13},
                      FontSizeRow{"Size10At100", 100, 10, 15}, FontSizeRow{"Size9Plain", 40, 9, 9},
                      FontSizeRow{"Size9At50", 250, 9, 11}, FontSizeRow{"Size9At100", 300, 9, 14},
                      FontSizeRow{"NegativeFiveCentimetres", -50, 12, 15},
                      FontSizeRow{"NegativeTenCentimetres", -100, 12, 18}),
    rowName<FontSizeRow>);

// PointsToPixels ----------------------------------------------------------------------

struct PointsRow {
    std::string name;
    int points;
    int expected;
};

class PointsToPixelsTest : public ::testing::TestWithParam<PointsRow> {};

TEST_P(PointsToPixelsTest, UsesNinetySixPixelsPerInch) {
    EXPECT_EQ(PointsToPixels(GetParam().points), GetParam().expected);
}

// A point is 1/72 inch, so the factor is 96 / 72 = 4/3, rounded to the nearest pixel: 8 points
// give 10.67, hence 11, and 10 points give 13.33, hence 13.
INSTANTIATE_TEST_SUITE_P(Table, PointsToPixelsTest,
                         ::testing::Values(PointsRow{"Eight", 8, 11}, PointsRow{"Nine", 9, 12},
                                           PointsRow{"Ten", 10, 13}, PointsRow{"Twelve", 12, 16},
                                           PointsRow{"Fifteen", 15, 20},
                                           PointsRow{"Eighteen", 18, 24}),
                         rowName<PointsRow>);

// XToScale ----------------------------------------------------------------------------

struct XToScaleRow {
    std::string name;
    ScaleMapping mapping;
    long double x;
    // A fractional position: the caller chooses how to round it, so x = 17 must give 0.5 and not a
    // whole millimetre.
    long double expected;
};

class XToScaleTest : public ::testing::TestWithParam<XToScaleRow> {};

TEST_P(XToScaleTest, InvertsScaleToX) {
    const XToScaleRow& row = GetParam();
    EXPECT_DOUBLE_EQ(double(XToScale(row.mapping, row.x)), double(row.expected));
}

// pos = min + (x - left margin) * (max - min) / usable width. With a width of 20 the usable width
// is 20 - 30 = -10, so x = 10 gives (-5) * 200 / (-10) = 100; the sign must be kept. In
// WholeRangeEnd the span max - min is 4294967295, too large for 32 signed bits, and the right end
// must still come back as exactly 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, XToScaleTest,
    ::testing::Values(
        XToScaleRow{"LeftMarginIsMin", kDefault, 15.0L, 0.0L},
        XToScaleRow{"FourPixelsAMillimetre", kDefault, 19.0L, 1.0L},
        XToScaleRow{"BetweenMillimetres", kDefault, 17.0L, 0.5L},
        XToScaleRow{"LeftOfTheScale", kRange100To150, -945.0L, 40.0L},
        XToScaleRow{"NegativeScale", kNegative, 415.0L, -100.0L},
        // Narrower than both margins: x falls as positions rise.
        XToScaleRow{"NarrowerThanMargins", ScaleMapping{20, 15, 15, 0, 200}, 10.0L, 100.0L},
        XToScaleRow{"WholeRangeEnd",
                    ScaleMapping{830, 15, 15, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()},
                    815.0L, 2147483647.0L}),
    rowName<XToScaleRow>);

}  // namespace
