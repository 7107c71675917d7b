// The drawing surface's pixel conventions, on a small image at 1x: line end points are not
// drawn, rectangles and ellipses leave out their right column and bottom row, a width of 0
// draws 1 pixel, a clear brush leaves interiors alone, and text stays inside its rectangle.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "named_rows.h"
#include "ruler_image.h"

namespace {

using namespace ruler_test;

using ::PrintTo;  // a failing row prints its name

// The alpha byte is set because pixels read from an RGB32 image come back opaque; without it no
// comparison would match.
constexpr QRgb kWhite = 0xFFFFFFFF;

// A new QImage has undefined contents, so it must be filled before anything is drawn or counted.
QImage WhiteImage() {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Lines -------------------------------------------------------------------------------

struct LineRow {
    std::string name;
    int width;
    QPoint from;
    QPoint to;
    QRect expected;  // exactly the pixels drawn
};

// Each row draws one red line on a white image and compares the pixels it leaves with a rectangle.
class LineToTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(LineToTest, DrawsAllButTheEndPoint) {
    const LineRow& row = GetParam();
    QImage image = WhiteImage();
    {
        // The block ends the canvas's life before the image is read; the other tests here do the
        // same.
        ImageCanvas surface(image);
        surface.canvas.SetPenColor(clRed);
        surface.canvas.SetPenWidth(row.width);
        surface.canvas.MoveTo(row.from.x(), row.from.y());
        surface.canvas.LineTo(row.to.x(), row.to.y());
    }
    // The bounds alone would accept a line with gaps. With the count equal to the rectangle's
    // area, every pixel inside it must be red: a line from x 10 to x 20 has bounds 10 wide and 1
    // high, and 10 red pixels.
    EXPECT_EQ(Bounds(image, image.rect(), Is(kRed)), row.expected);
    EXPECT_EQ(CountPixels(image, image.rect(), Is(kRed)),
              row.expected.width() * row.expected.height());
}

// The start is drawn and the end is not, whichever way the line runs: from x 20 to x 10 it covers
// 11 to 20. Wider pens spread across the path but do not lengthen it: width 2 at x 30 covers
// columns 29 and 30, width 3 at y 20 covers rows 19 to 21.
INSTANTIATE_TEST_SUITE_P(
    Table, LineToTest,
    ::testing::Values(
        LineRow{"RightwardsStopsBeforeEnd", 1, {10, 5}, {20, 5}, QRect(10, 5, 10, 1)},
        LineRow{"LeftwardsStopsBeforeEnd", 1, {20, 5}, {10, 5}, QRect(11, 5, 10, 1)},
        LineRow{"DownwardsStopsBeforeEnd", 1, {7, 3}, {7, 33}, QRect(7, 3, 1, 30)},
        LineRow{"UpwardsStopsBeforeEnd", 1, {7, 33}, {7, 3}, QRect(7, 4, 1, 30)},
        LineRow{"WidthZeroIsOnePixel", 0, {10, 5}, {20, 5}, QRect(10, 5, 10, 1)},
        LineRow{"TwoPixelsCentredOnVerticalPath", 2, {30, 3}, {30, 13}, QRect(29, 3, 2, 10)},
        LineRow{"ThreePixelsCentredOnHorizontalPath", 3, {10, 20}, {30, 20}, QRect(10, 19, 20, 3)}),
    rowName<LineRow>);

TEST(LineToTest, EndPointBecomesTheNextStart) {
    QImage image = WhiteImage();
    {
        ImageCanvas surface(image);
        surface.canvas.SetPenColor(clBlack);
        surface.canvas.SetPenWidth(1);
        surface.canvas.MoveTo(5, 5);
        surface.canvas.LineTo(15, 5);
        // No MoveTo comes between the two lines, so this one must start at (15, 5), where the
        // first ended. It covers y 5 to 9, a run of 5.
        surface.canvas.LineTo(15, 10);
    }
    // The corner is drawn once, by the second line.
    EXPECT_EQ(RunDown(image, 15, 5, Is(kBlack)), 5);
    // The last pixel of the first line, next to the corner, which shows there is no gap between
    // the lines.
    EXPECT_EQ(image.pixel(14, 5), kBlack);
    EXPECT_EQ(image.pixel(15, 10), kWhite);
}

// Rectangles --------------------------------------------------------------------------

TEST(RectangleTest, OutlinesAndFillsWithoutRightColumnAndBottomRow) {
    QImage image = WhiteImage();
    {
        ImageCanvas surface(image);
        surface.canvas.SetPenColor(clBlack);
        surface.canvas.SetPenWidth(1);
        surface.canvas.SetBrushColor(clBlue);
        surface.canvas.SetBrushStyle(TBrushStyle::bsSolid);
        // Right and bottom are exclusive: the box covers x 2 to 7 and y 3 to 6, 6 by 4 pixels.
        surface.canvas.Rectangle(2, 3, 8, 7);
    }
    EXPECT_EQ(Bounds(image, image.rect(), IsNot(kWhite)), QRect(QPoint(2, 3), QPoint(7, 6)));
    // Blue is left only inside the one-pixel outline, 4 by 2 pixels.
    EXPECT_EQ(Bounds(image, image.rect(), Is(kBlue)), QRect(QPoint(3, 4), QPoint(6, 5)));
    // Top and bottom rows of 6, and two sides of 2 between them so that corners count once: 16,
    // which is the 24 pixels of the box less the 8 of the fill.
    EXPECT_EQ(CountPixels(image, image.rect(), Is(kBlack)), 2 * 6 + 2 * 2);
}

TEST(RectangleTest, ClearBrushLeavesTheInside) {
    QImage image = WhiteImage();
    {
        ImageCanvas surface(image);
        surface.canvas.SetPenColor(clBlack);
        // Width 0 must still give a one-pixel outline, so the bounds below are the same as with
        // width 1.
        surface.canvas.SetPenWidth(0);
        surface.canvas.SetBrushStyle(TBrushStyle::bsClear);
        surface.canvas.Rectangle(2, 3, 8, 7);
    }
    EXPECT_EQ(Bounds(image, image.rect(), Is(kBlack)), QRect(QPoint(2, 3), QPoint(7, 6)));
    // All 4 by 2 inner pixels must still be white.
    EXPECT_EQ(CountPixels(image, QRect(QPoint(3, 4), QPoint(6, 5)), Is(kWhite)), 8);
}

// Ellipses ----------------------------------------------------------------------------

struct EllipseRow {
    std::string name;
    TBrushStyle brush;
    QRect box;  // the pixels of Ellipse(box.left, box.top, box.right + 1, box.bottom + 1)
    // A point well within the outline; its colour tells a filled ellipse from a clear one.
    QPoint inside;
    QRgb insideColour;
};

class EllipseTest : public ::testing::TestWithParam<EllipseRow> {};

TEST_P(EllipseTest, StaysInItsBoxAndTouchesEverySide) {
    const EllipseRow& row = GetParam();
    // Larger than WhiteImage, because the ring reaches down to row 53 and that image has only 40
    // rows.
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(kWhite);
    {
        ImageCanvas surface(image);
        surface.canvas.SetPenColor(clRed);
        surface.canvas.SetPenWidth(1);
        surface.canvas.SetBrushColor(clRed);
        surface.canvas.SetBrushStyle(row.brush);
        // QRect's right and bottom are the last pixels inside, while Ellipse takes the first ones
        // outside, hence the + 1.
        surface.canvas.Ellipse(row.box.left(), row.box.top(), row.box.right() + 1,
                               row.box.bottom() + 1);
    }
    // Equal bounds check both ways: no red lies outside the box, and red reaches each of its four
    // sides.
    EXPECT_EQ(Bounds(image, image.rect(), Is(kRed)), row.box);
    EXPECT_EQ(image.pixel(row.inside), row.insideColour);
}

// An ellipse of radius r about c covers c - r to c + r - 1: the dot at 20 covers 17 to 22, 6
// pixels, and the ring at 40 covers 26 to 53, 28 pixels.
INSTANTIATE_TEST_SUITE_P(
    Table, EllipseTest,
    ::testing::Values(
        // A sign dot of radius 3 at (20, 20).
        EllipseRow{"FilledDot", TBrushStyle::bsSolid, QRect(QPoint(17, 17), QPoint(22, 22)),
                   QPoint(20, 20), kRed},
        // The 10 cm ring of radius 14 at (40, 40): only its outline.
        EllipseRow{"ClearRing", TBrushStyle::bsClear, QRect(QPoint(26, 26), QPoint(53, 53)),
                   QPoint(40, 40), kWhite}),
    rowName<EllipseRow>);

// Text --------------------------------------------------------------------------------

struct TextRow {
    std::string name;
    QString text;
    int points;
    TRect rect;
    TTextAlign align;
};

class TextInRectTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(TextInRectTest, InkStaysInsideTheRectangle) {
    const TextRow& row = GetParam();
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(kWhite);
    {
        ImageCanvas surface(image);
        surface.canvas.SetFontSize(row.points);
        surface.canvas.DrawTextInRect(row.rect, row.text, row.align);
    }
    // Everything not pure white counts as ink, so the pale edge pixels of smoothed glyphs must
    // stay inside too.
    const QRect ink = Bounds(image, image.rect(), IsNot(kWhite));
    // Blank output must stop the row here, since the extent of no ink says nothing about where
    // text was placed.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(Pixels(row.rect).contains(ink)) << "ink " << ink.left() << ".." << ink.right()
                                                << " x " << ink.top() << ".." << ink.bottom();
}

// The rows cover text that fits, text too wide for its box under two alignments, and 18-point text
// in a box only 10 pixels high.
INSTANTIATE_TEST_SUITE_P(
    Table, TextInRectTest,
    ::testing::Values(
        TextRow{"FitsCentred", QStringLiteral("12"), 12, {20, 10, 80, 40}, TTextAlign::Center},
        TextRow{"TooWideCentred", QStringLiteral("20"), 18, {60, 10, 80, 50}, TTextAlign::Center},
        TextRow{"TooWideRightAligned",
                QStringLiteral("センチメートル"),
                12,
                {10, 10, 70, 40},
                TTextAlign::Right},
        TextRow{
            "TooLowIsClipped", QStringLiteral("8"), 18, {100, 10, 140, 20}, TTextAlign::Center}),
    rowName<TextRow>);

// The ink's horizontal extent in a rectangle far wider than the text.
QRect InkOf(const QString& text, TTextAlign align) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(kWhite);
    {
        ImageCanvas surface(image);
        surface.canvas.SetFontSize(12);
        // The box is 160 pixels wide, so short text is placed by its alignment alone and is not
        // squeezed to fit.
        surface.canvas.DrawTextInRect(TRect{20, 5, 180, 35}, text, align);
    }
    return Bounds(image, image.rect(), IsNot(kWhite));
}

TEST(TextAlignTest, CentredTextIsCentredOnTheRectangle) {
    // The ink's last column is inclusive, so 1 is added before halving to get the true middle.
    const QRect ink = InkOf(QStringLiteral("10"), TTextAlign::Center);
    // The rectangle's middle is x 100; glyph bearings allow a pixel or two.
    EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 100.0, 2.0);
}

TEST(TextAlignTest, RightAlignedTextEndsAtTheRightEdge) {
    const QRect ink = InkOf(QStringLiteral("cm"), TTextAlign::Right);
    // The box ends before x 180, so 179 is the last column allowed; the lower bound leaves three
    // pixels for the space beside the last glyph.
    EXPECT_LE(ink.right(), 179);
    EXPECT_GE(ink.right(), 176);
}

TEST(TextAlignTest, TextHangsFromTheRectanglesTop) {
    const QRect ink = InkOf(QStringLiteral("10"), TTextAlign::Center);
    // Digits of a 16-pixel font start a few pixels below the top of the line.
    EXPECT_GE(ink.top(), 5);
    // The upper bound rules out vertical centring: a 16-pixel line centred in the 30-pixel box
    // would start about 7 pixels down, near y 12.
    EXPECT_LE(ink.top(), 10);
}

}  // namespace
