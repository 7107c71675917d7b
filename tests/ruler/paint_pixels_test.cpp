// The ruler's picture, pixel by pixel, rendered with PaintTo into an RGB32 image at 1x:
// board and edge lines, ticks, the bar, the unit caption, figures and sign marks.
// Text-free pixels are compared exactly; text is checked by where its ink lies.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "named_rows.h"
#include "ruler_image.h"

namespace {

using namespace ruler_test;

using ::PrintTo;  // a failing row prints its name

using Arrange = std::function<void(TMeasure&)>;

// Rows where the board lies on the default ruler: the edge line at 15, the outline at
// 16 and 94, the fill in between. Below the 100 mm ticks (rows 15 .. 44) only text and
// sign marks are drawn.
constexpr int kTopEdgeRow = 15;
constexpr int kBottomEdgeRow = 94;
const QRect kBelowTicks(QPoint(2, 45), QPoint(827, 93));

// Board and edge lines ----------------------------------------------------------------

// One column from top to bottom, as runs of colours.
struct ColumnRun {
    int firstRow;
    int lastRow;
    QRgb colour;
};

void ExpectColumn(const QImage& image, int x, const std::vector<ColumnRun>& runs) {
    for (const ColumnRun& run : runs)
        for (int y = run.firstRow; y <= run.lastRow; ++y)
            EXPECT_EQ(image.pixel(x, y), run.colour) << "column " << x << " row " << y;
}

void ExpectRow(const QImage& image, int y, int firstColumn, int lastColumn, QRgb colour) {
    for (int x = firstColumn; x <= lastColumn; ++x)
        EXPECT_EQ(image.pixel(x, y), colour) << "column " << x << " row " << y;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No text, so that the board's columns show nothing but board and edges.
        m_ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
        m_ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    }
    TMeasure m_ruler;
};

TEST_F(BoardTest, DefaultBoardAndEdgePath) {
    const QImage image = RenderRuler(m_ruler);
    const QRgb board = BoardRgb();
    const QRgb background = BackgroundRgb();
    // Left of the board, and the rows below it, show the background.
    ExpectColumn(image, 0, {{0, 99, background}});
    ExpectRow(image, 95, 0, 829, background);
    // The left edge is one pixel (column 1), the board's fill starts at column 2.
    ExpectColumn(image, 1, {{0, 14, background}, {15, 94, kBlack}, {95, 99, background}});
    ExpectColumn(image, 2,
                 {{0, 14, background},
                  {15, 16, kBlack},
                  {17, 93, board},
                  {94, 94, kBlack},
                  {95, 99, background}});
    // The right edge is two pixels: the edge path at 828 and the outline at 829, which
    // starts one row lower.
    ExpectColumn(image, 827,
                 {{0, 14, background},
                  {15, 16, kBlack},
                  {17, 93, board},
                  {94, 94, kBlack},
                  {95, 99, background}});
    ExpectColumn(image, 828, {{0, 14, background}, {15, 94, kBlack}, {95, 99, background}});
    ExpectColumn(image, 829, {{0, 15, background}, {16, 94, kBlack}, {95, 99, background}});
    // The top edge is two rows (edge path 15, outline 16), the bottom one row (94).
    ExpectRow(image, kTopEdgeRow, 1, 828, kBlack);
    ExpectRow(image, 16, 1, 829, kBlack);
    ExpectRow(image, kBottomEdgeRow, 1, 829, kBlack);
    ExpectRow(image, 93, 2, 827, board);
    EXPECT_EQ(image.pixel(0, kTopEdgeRow), background);
    EXPECT_EQ(image.pixel(829, kTopEdgeRow), background);
}

TEST_F(BoardTest, OutlineWidthZeroDrawsEdgePathOnly) {
    m_ruler.SetWidthOutline(0);
    const QImage image = RenderRuler(m_ruler);
    const QRgb background = BackgroundRgb();
    // No board: the inside shows the background; the edge path lies at x 0 and 828.
    ExpectColumn(image, 0, {{0, 14, background}, {15, 94, kBlack}, {95, 99, background}});
    ExpectColumn(image, 1,
                 {{0, 14, background},
                  {15, 15, kBlack},
                  {16, 93, background},
                  {94, 94, kBlack},
                  {95, 99, background}});
    ExpectColumn(image, 828, {{0, 14, background}, {15, 94, kBlack}, {95, 99, background}});
    ExpectColumn(image, 829, {{0, 99, background}});
    ExpectRow(image, kTopEdgeRow, 0, 828, kBlack);
    ExpectRow(image, 16, 1, 14, background);
    ExpectRow(image, kBottomEdgeRow, 0, 828, kBlack);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(1, 16), QPoint(827, 93)), Is(BoardRgb())), 0);
}

TEST_F(BoardTest, BoardColourFillsTheBoard) {
    m_ruler.SetBoardColor(clBlue);
    const QImage image = RenderRuler(m_ruler);
    ExpectColumn(image, 2, {{17, 93, kBlue}});
    // Column 828 is the right edge line, drawn over the fill.
    EXPECT_EQ(Bounds(image, image.rect(), Is(kBlue)), QRect(QPoint(2, 17), QPoint(827, 93)));
}

// What the board leaves uncovered shows the control's background: its own Color, or the
// parent's window colour while ParentColor is true.
TEST(BackgroundTest, OwnColourWithoutParent) {
    TMeasure ruler;
    EXPECT_EQ(RenderRuler(ruler).pixel(0, 0), BackgroundRgb());
    ruler.SetColor(clRed);
    EXPECT_FALSE(ruler.ParentColor());
    EXPECT_EQ(RenderRuler(ruler).pixel(0, 0), kRed);
}

TEST(BackgroundTest, ParentColourWhileParentColorIsSet) {
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    parent.setPalette(palette);
    auto* ruler = new TMeasure(&parent);
    const QImage image = RenderRuler(*ruler);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(image.pixel(829, 99), qRgb(0x12, 0x34, 0x56));
}

// Ticks -------------------------------------------------------------------------------

// The length of the tick in column x, 0 when there is none. Every column of the board
// is dark in rows 15 and 16 (edge path and outline), so a run of 2 means no tick.
int TickLengthAt(const QImage& image, int x) {
    const int run = RunDown(image, x, kTopEdgeRow, Is(kBlack));
    return run <= 2 ? 0 : run;
}

TEST(TickSweepTest, DefaultScaleHasATickEveryFourPixels) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    const QImage image = RenderRuler(ruler);
    for (int pos = 0; pos <= 200; ++pos) {
        const int length = pos % 100 == 0  ? 30
                           : pos % 50 == 0 ? 21
                           : pos % 10 == 0 ? 14
                           : pos % 5 == 0  ? 9
                                           : 6;
        const int x = 15 + 4 * pos;
        EXPECT_EQ(TickLengthAt(image, x), length) << "position " << pos;
        // Row RulerTopY + length is board again.
        EXPECT_EQ(image.pixel(x, kTopEdgeRow + length), BoardRgb()) << "position " << pos;
        if (pos == 200) continue;
        for (int gap = x + 1; gap < x + 4; ++gap)
            EXPECT_EQ(TickLengthAt(image, gap), 0) << "column " << gap;
    }
}

struct TickCase {
    int pos;
    int column;
    int length;  // 0: no tick in that column
};

struct TickRow {
    std::string name;
    Arrange arrange;
    std::vector<TickCase> ticks;
};

class TickColumnTest : public ::testing::TestWithParam<TickRow> {};

TEST_P(TickColumnTest, TicksStandInTheirColumns) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    GetParam().arrange(ruler);
    const QImage image = RenderRuler(ruler);
    for (const TickCase& tick : GetParam().ticks)
        EXPECT_EQ(TickLengthAt(image, tick.column), tick.length)
            << "position " << tick.pos << ", column " << tick.column;
}

// Sets the scale in the order that keeps ScaleMin < ScaleMax at every step.
void SetRange(TMeasure& m, int min, int max) {
    if (min < m.ScaleMax()) {
        m.SetScaleMin(min);
        m.SetScaleMax(max);
    } else {
        m.SetScaleMax(max);
        m.SetScaleMin(min);
    }
}

Arrange Range(int min, int max) {
    return [min, max](TMeasure& m) { SetRange(m, min, max); };
}

Arrange Interval(TTypeScaleInterval interval) {
    return [interval](TMeasure& m) { m.SetTypeScaleInterval(interval); };
}

Arrange Ends(TTypeScaleBothEnds ends, int max) {
    return [ends, max](TMeasure& m) {
        m.SetScaleMax(max);
        m.SetTypeScaleBothEnds(ends);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, TickColumnTest,
    ::testing::Values(
        // A 2-pixel pen is centred on x = 14 + 4 pos: columns 13 + 4 pos and 14 + 4 pos.
        TickRow{"TenMillimetrePenTwoMovesLeft",
                [](TMeasure& m) { m.SetWidthScale010mm(2); },
                {{10, 53, 14},
                 {10, 54, 14},
                 {10, 55, 0},
                 {190, 773, 14},
                 {190, 774, 14},
                 {190, 775, 0},
                 {50, 215, 21},
                 {100, 415, 30},
                 {11, 59, 6}}},
        TickRow{"Range130",
                Range(0, 130),
                {{1, 21, 6}, {1, 20, 0}, {1, 22, 0}, {7, 58, 6}, {7, 57, 0}, {7, 59, 0}}},
        TickRow{"TwoMillimetreInterval",
                Interval(TTypeScaleInterval::si02),
                {{1, 19, 0},
                 {2, 23, 6},
                 {3, 27, 0},
                 {4, 31, 6},
                 {5, 35, 0},
                 {6, 39, 6},
                 {8, 47, 6},
                 {10, 55, 14},
                 {12, 63, 6},
                 {15, 75, 0},
                 {20, 95, 14},
                 {25, 115, 0},
                 {50, 215, 21},
                 {100, 415, 30},
                 {198, 807, 6}}},
        TickRow{"FiveMillimetreInterval",
                Interval(TTypeScaleInterval::si05),
                {{1, 19, 0}, {2, 23, 0}, {5, 35, 9}, {10, 55, 14}, {15, 75, 9}, {16, 79, 0}}},
        TickRow{"TenMillimetreInterval",
                Interval(TTypeScaleInterval::si10),
                {{2, 23, 0},
                 {5, 35, 0},
                 {10, 55, 14},
                 {15, 75, 0},
                 {50, 215, 21},
                 {100, 415, 30},
                 {200, 815, 30}}},
        TickRow{"EndsNone",
                Ends(TTypeScaleBothEnds::sbeNone, 200),
                {{0, 15, 0}, {100, 415, 30}, {200, 815, 0}, {1, 19, 6}, {199, 811, 6}}},
        TickRow{"EndsRightOnly",
                Ends(TTypeScaleBothEnds::sbeRightOnly, 200),
                {{0, 15, 0}, {100, 415, 30}, {200, 815, 30}}},
        TickRow{"EndsExist",
                Ends(TTypeScaleBothEnds::sbeExist, 200),
                {{0, 15, 30}, {100, 415, 30}, {200, 815, 30}}},
        // The ends rule concerns the 100 mm class only: 150 keeps its 50 mm tick.
        TickRow{"EndsNoneRange150",
                Ends(TTypeScaleBothEnds::sbeNone, 150),
                {{0, 15, 0}, {100, 548, 30}, {150, 815, 21}}},
        TickRow{"EndsRightOnlyRange150",
                Ends(TTypeScaleBothEnds::sbeRightOnly, 150),
                {{0, 15, 0}, {100, 548, 30}, {150, 815, 21}}},
        // Remainders of negative positions behave like positive ones.
        TickRow{"NegativeScale",
                Range(-200, 0),
                {{-200, 15, 30},
                 {-150, 215, 21},
                 {-130, 295, 14},
                 {-105, 395, 9},
                 {-101, 411, 6},
                 {-100, 415, 30},
                 {0, 815, 30}}}),
    rowName<TickRow>);

// The bar -----------------------------------------------------------------------------

struct BarRow {
    std::string name;
    Arrange arrange;
    int start;
    int length;
    int firstColumn;
    int lastColumn;  // inclusive; clipped by the control
};

class BarPixelsTest : public ::testing::TestWithParam<BarRow> {};

TEST_P(BarPixelsTest, CoversItsColumnsAboveTheTopEdge) {
    const BarRow& row = GetParam();
    TMeasure ruler;
    ruler.SetBarColor(clBlue);
    row.arrange(ruler);
    ruler.SetBarStartPoint(row.start);
    ruler.SetBarLength(row.length);
    const QImage image = RenderRuler(ruler);
    // Rows 5 .. 14 (MarginVertical .. RulerTopY - 1), nothing else.
    EXPECT_EQ(Bounds(image, image.rect(), Is(kBlue)),
              QRect(QPoint(row.firstColumn, 5), QPoint(row.lastColumn, 14)));
    EXPECT_EQ(CountPixels(image, image.rect(), Is(kBlue)),
              (row.lastColumn - row.firstColumn + 1) * 10);
    // The top edge line below it stays black.
    ExpectRow(image, kTopEdgeRow, std::max(row.firstColumn, 1), std::min(row.lastColumn, 828),
              kBlack);
}

const Arrange kDefaultScale = [](TMeasure&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, BarPixelsTest,
    ::testing::Values(BarRow{"Start0Length100", kDefaultScale, 0, 100, 15, 415},
                      BarRow{"Start37Length58", kDefaultScale, 37, 58, 163, 395},
                      BarRow{"PastScaleEndUpToControlEdge", kDefaultScale, 150, 200, 615, 829},
                      // A range change leaves the start at 40, left of the scale 100 .. 150.
                      BarRow{"StartLeftOfScale",
                             [](TMeasure& m) {
                                 m.SetBarStartPoint(40);
                                 m.SetScaleMax(150);
                                 m.SetScaleMin(100);
                             },
                             40, 100, 0, 655}),
    rowName<BarRow>);

TEST(BarPixelsTest, DefaultBarIsBlack) {
    TMeasure ruler;
    const QImage image = RenderRuler(ruler);
    EXPECT_EQ(Bounds(image, QRect(0, 0, 830, 15), Is(kBlack)),
              QRect(QPoint(15, 5), QPoint(415, 14)));
}

TEST(BarPixelsTest, DrawnOverTheWideTopEdgeLine) {
    // A 6-pixel edge line centred on row 15 reaches up into the bar's rows 12 .. 14.
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    ruler.SetWidthOutline(6);
    ruler.SetBarColor(clBlue);
    const QImage image = RenderRuler(ruler);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(15, 5), QPoint(415, 14)), Is(kBlue)), 401 * 10);
    // Right of the bar, the edge line shows in those rows.
    EXPECT_EQ(CountPixels(image, QRect(416, 12, 1, 3), Is(kBlack)), 3);
    EXPECT_EQ(image.pixel(416, 11), BackgroundRgb());
}

// Unit caption ------------------------------------------------------------------------

struct CaptionRow {
    std::string name;
    int fontSize;
    TTypeUnitKind kind;
    TRect rect;
    QString text;
};

class CaptionTest : public ::testing::TestWithParam<CaptionRow> {};

TEST_P(CaptionTest, DrawnRightAlignedInItsRectangle) {
    const CaptionRow& row = GetParam();
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    ruler.SetFontSizeCM(row.fontSize);
    ruler.SetTypeUnitKind(row.kind);
    const QImage image = RenderRuler(ruler);

    EXPECT_EQ(ruler.TextRect(), row.rect);
    EXPECT_EQ(ruler.DrawnText(), row.text);
    const QRect ink = Bounds(image, kBelowTicks, IsNot(BoardRgb()));
    if (row.kind == TTypeUnitKind::ukNone) {
        EXPECT_TRUE(ink.isEmpty());
        return;
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(CountPixels(image, Pixels(row.rect), IsDark), 0);
    EXPECT_TRUE(Pixels(row.rect).contains(ink));
    // Right-aligned against x 815, the scale's end.
    EXPECT_GE(ink.right(), row.rect.Right - 4);
}

INSTANTIATE_TEST_SUITE_P(Table, CaptionTest,
                         ::testing::Values(CaptionRow{"EnglishSize12",
                                                      12,
                                                      TTypeUnitKind::ukEnglish,
                                                      {719, 73, 815, 101},
                                                      QStringLiteral("cm")},
                                           CaptionRow{"EnglishSize8",
                                                      8,
                                                      TTypeUnitKind::ukEnglish,
                                                      {751, 64, 815, 82},
                                                      QStringLiteral("cm")},
                                           CaptionRow{"JapaneseSize8",
                                                      8,
                                                      TTypeUnitKind::ukJapanese,
                                                      {751, 64, 815, 82},
                                                      QStringLiteral("センチメートル")},
                                           CaptionRow{"NoneStoredButNotDrawn",
                                                      12,
                                                      TTypeUnitKind::ukNone,
                                                      {719, 73, 815, 101},
                                                      QStringLiteral("cm")}),
                         rowName<CaptionRow>);

TEST(CaptionTest, UsesTheWindowTextColourNotTheBarColour) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    ruler.SetBarColor(clBlue);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukEnglish);
    const QImage image = RenderRuler(ruler);
    EXPECT_GT(CountPixels(image, kBelowTicks, IsDark), 0);
    EXPECT_EQ(CountPixels(image, kBelowTicks, [](QRgb p) { return qBlue(p) > qRed(p) + 16; }), 0);
}

// A text wider than its rectangle is condensed to fit, never cut through a glyph: all ink
// inside the rectangle, with the rectangle's outermost columns left blank.
void ExpectCondensedInto(const QImage& image, const QRect& search, const TRect& rect) {
    const QRect ink = Bounds(image, search, IsNot(BoardRgb()));
    ASSERT_FALSE(ink.isEmpty());
    const QRect box = Pixels(rect);
    EXPECT_TRUE(box.contains(ink)) << "ink " << ink.left() << ".." << ink.right() << " x "
                                   << ink.top() << ".." << ink.bottom();
    EXPECT_GT(ink.left(), box.left());
    EXPECT_LE(ink.left(), box.left() + 3);
    EXPECT_LT(ink.right(), box.right());
    EXPECT_GE(ink.right(), box.right() - 3);
}

TEST(CondensedTextTest, JapaneseCaptionAtSize12FitsItsRectangle) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    ruler.SetFontSizeCM(12);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukJapanese);
    const QImage image = RenderRuler(ruler);
    ASSERT_EQ(ruler.TextRect(), (TRect{719, 73, 815, 101}));
    ExpectCondensedInto(image, kBelowTicks, ruler.TextRect());
}

TEST(CondensedTextTest, EighteenPointFigureTwentyFitsItsRectangle) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cm10);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    ruler.SetFontSizeCM(12);
    // Move 200 mm in from the board's right edge, to x 790.
    ruler.SetMarginHorizontalRight(40);
    const QImage image = RenderRuler(ruler);
    ExpectCondensedInto(image, QRect(QPoint(700, 45), QPoint(827, 93)), TRect{778, 49, 804, 81});
}

// Figures -----------------------------------------------------------------------------

using Figures = std::vector<std::pair<int, QString>>;

// Figures on consecutive multiples of step from first, with the given texts.
Figures Sequence(int first, int step, std::initializer_list<const char*> texts) {
    Figures figures;
    int pos = first;
    for (const char* text : texts) {
        figures.emplace_back(pos, QString::fromUtf8(text));
        pos += step;
    }
    return figures;
}

struct FigureRow {
    std::string name;
    TTypeCharacterCM mode;
    TTypeFigureBothEnds ends;
    int scaleMin;
    int scaleMax;
    Figures figures;
};

class FigureTest : public ::testing::TestWithParam<FigureRow> {
protected:
    static constexpr int kFontSize = 12;

    void arrange(TMeasure& ruler, TTypeCharacterCM mode) const {
        const FigureRow& row = GetParam();
        ruler.SetFontSizeCM(kFontSize);
        ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
        SetRange(ruler, row.scaleMin, row.scaleMax);
        ruler.SetTypeFigureBothEnds(row.ends);
        ruler.SetTypeCharacterCM(mode);
    }
};

// The ruler with figures equals the same ruler without them, with exactly the expected
// texts drawn centred into their rectangles at their font sizes.
TEST_P(FigureTest, DrawsExactlyTheExpectedTexts) {
    const FigureRow& row = GetParam();
    TMeasure ruler;
    arrange(ruler, row.mode);
    const QImage actual = RenderRuler(ruler);

    TMeasure bare;
    arrange(bare, TTypeCharacterCM::cmNone);
    QImage expected = RenderRuler(bare);
    {
        ImageCanvas surface(expected);
        const int base = bare.RulerTopY() + bare.LengthScale100mm();
        for (const auto& [pos, text] : row.figures) {
            surface.canvas.SetFontSize(FigureFontSize(pos, kFontSize));
            surface.canvas.DrawTextInRect(FigureRect(bare.Mapping(), pos, kFontSize, base), text,
                                          TTextAlign::Center);
        }
    }
    EXPECT_EQ(DescribeDifference(actual, expected), "");
}

// Every multiple of 10 mm either has ink in its rectangle or none, as listed.
TEST_P(FigureTest, InkOnlyInTheRectanglesOfListedPositions) {
    const FigureRow& row = GetParam();
    TMeasure ruler;
    arrange(ruler, row.mode);
    const QImage image = RenderRuler(ruler);
    const int base = ruler.RulerTopY() + ruler.LengthScale100mm();
    QRegion figures;
    for (const auto& [pos, text] : row.figures) {
        const QRect box = Pixels(FigureRect(ruler.Mapping(), pos, kFontSize, base));
        EXPECT_GT(CountPixels(image, box, IsDark), 0) << "position " << pos;
        figures += box;
    }
    for (int pos = row.scaleMin; pos <= row.scaleMax; ++pos) {
        if (pos % 10 != 0) continue;
        const QRect box = Pixels(FigureRect(ruler.Mapping(), pos, kFontSize, base)) & kBelowTicks;
        const QRegion free = QRegion(box) - figures;
        for (const QRect& part : free)
            EXPECT_EQ(CountPixels(image, part, IsNot(BoardRgb())), 0) << "position " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FigureTest,
    ::testing::Values(
        FigureRow{"Continue01", TTypeCharacterCM::cm01Continue, TTypeFigureBothEnds::fbeExist, 0,
                  200,
                  Sequence(0, 10, {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
                                   "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"})},
        FigureRow{"New01", TTypeCharacterCM::cm01New, TTypeFigureBothEnds::fbeExist, 0, 200,
                  Sequence(0, 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                   "1", "2", "3", "4", "5", "6", "7", "8", "9", "20"})},
        FigureRow{"Continue05", TTypeCharacterCM::cm05Continue, TTypeFigureBothEnds::fbeExist, 0,
                  200, Sequence(0, 50, {"0", "5", "10", "15", "20"})},
        FigureRow{"New05", TTypeCharacterCM::cm05New, TTypeFigureBothEnds::fbeExist, 0, 200,
                  Sequence(0, 50, {"0", "5", "10", "5", "20"})},
        FigureRow{"New05Range300", TTypeCharacterCM::cm05New, TTypeFigureBothEnds::fbeExist, 0, 300,
                  Sequence(0, 50, {"0", "5", "10", "5", "20", "5", "30"})},
        FigureRow{"Every10", TTypeCharacterCM::cm10, TTypeFigureBothEnds::fbeExist, 0, 200,
                  Sequence(0, 100, {"0", "10", "20"})},
        FigureRow{"NoneMode", TTypeCharacterCM::cmNone, TTypeFigureBothEnds::fbeExist, 0, 200, {}},
        FigureRow{"EndsNone", TTypeCharacterCM::cm01Continue, TTypeFigureBothEnds::fbeNone, 0, 200,
                  Sequence(10, 10,
                           {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                            "14", "15", "16", "17", "18", "19"})},
        FigureRow{"EndsRightOnly", TTypeCharacterCM::cm01Continue,
                  TTypeFigureBothEnds::fbeRightOnly, 0, 200,
                  Sequence(10, 10, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"})},
        FigureRow{"Every10EndsNone", TTypeCharacterCM::cm10, TTypeFigureBothEnds::fbeNone, 0, 200,
                  Sequence(100, 100, {"10"})},
        // Ends that are not multiples of 10 mm never carry a figure.
        FigureRow{"OffsetScaleEndsExist", TTypeCharacterCM::cm01Continue,
                  TTypeFigureBothEnds::fbeExist, 5, 205,
                  Sequence(10, 10, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"})},
        FigureRow{"OffsetScaleEndsNone", TTypeCharacterCM::cm01Continue,
                  TTypeFigureBothEnds::fbeNone, 5, 205,
                  Sequence(10, 10, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"})},
        // Division truncates toward zero: -130 mm is -3, -100 mm is -10.
        FigureRow{
            "New01Negative", TTypeCharacterCM::cm01New, TTypeFigureBothEnds::fbeExist, -200, 0,
            Sequence(-200, 10, {"-20", "-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "-10",
                                "-9",  "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0"})},
        FigureRow{"Continue05Negative", TTypeCharacterCM::cm05Continue,
                  TTypeFigureBothEnds::fbeExist, -200, 0,
                  Sequence(-200, 50, {"-20", "-15", "-10", "-5", "0"})}),
    rowName<FigureRow>);

TEST(FigureSizeTest, SheetRulerFigureRectanglesHoldTheirFigures) {
    // FontSizeCM 12 on the default scale: B = 45, so 100 mm has (403, 49, 429, 81),
    // 0 mm (3, 49, 29, 81) and 10 mm (43, 49, 69, 81).
    TMeasure ruler;
    ruler.SetFontSizeCM(12);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cm10);
    const QImage image = RenderRuler(ruler);
    const QRect at0(QPoint(3, 49), QPoint(28, 80));
    const QRect at100(QPoint(403, 49), QPoint(428, 80));
    EXPECT_GT(CountPixels(image, at0, IsDark), 0);
    EXPECT_GT(CountPixels(image, at100, IsDark), 0);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(43, 49), QPoint(68, 80)), IsNot(BoardRgb())), 0);
    // Outside the three figures, the board below the ticks is untouched.
    const QRegion outside =
        QRegion(kBelowTicks) - at0 - at100 - QRect(QPoint(803, 49), QPoint(828, 80));
    for (const QRect& part : outside) EXPECT_EQ(CountPixels(image, part, IsNot(BoardRgb())), 0);
}

TEST(FigureSizeTest, TenCentimetreFiguresAreTallerThanPlainOnes) {
    // 18-point "10" at 100 mm against 12-point "1" at 10 mm.
    TMeasure ruler;
    ruler.SetFontSizeCM(12);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    const QImage image = RenderRuler(ruler);
    const QRect plain = Bounds(image, QRect(QPoint(43, 49), QPoint(68, 80)), IsDark);
    const QRect large = Bounds(image, QRect(QPoint(403, 49), QPoint(428, 80)), IsDark);
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    // Glyph heights scale with the pixel sizes 16 and 24.
    EXPECT_NEAR(double(large.height()) / plain.height(), 1.5, 0.15);
}

// Sign marks --------------------------------------------------------------------------

// The 800-pixel ruler with no margins: x(m) = 4 m, B = 45, dots of radius 3, the
// 10 cm ring of radius 14.
class SignTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_ruler.SetWidth(800);
        m_ruler.SetMarginHorizontalLeft(0);
        m_ruler.SetMarginHorizontalRight(0);
        m_ruler.SetTypeCharacterCM(TTypeCharacterCM::cmSign);
    }
    // The pixels of DrawSignCircle(x, y, r): Ellipse(x - r, y - r, x + r, y + r).
    static QRect Circle(int x, int y, int r) {
        return QRect(QPoint(x - r, y - r), QPoint(x + r - 1, y + r - 1));
    }

    TMeasure m_ruler;
};

TEST_F(SignTest, RedOnlyWithinTheMarksShapes) {
    const QImage image = RenderRuler(m_ruler);
    const std::vector<QRect> dots = {
        Circle(200, 45, 3), Circle(600, 45, 3),                      // 50 and 150 mm
        Circle(400, 45, 3), Circle(400, 59, 3), Circle(400, 73, 3),  // 100 mm: column
        Circle(386, 59, 3), Circle(414, 59, 3),                      // 100 mm: sides
    };
    const QRect ring = Circle(400, 59, 14);
    const QRect verticalLine(QPoint(400, 45), QPoint(400, 72));
    const QRect horizontalLine(QPoint(387, 59), QPoint(414, 59));

    QRegion shapes = QRegion(ring) + verticalLine + horizontalLine;
    for (const QRect& dot : dots) shapes += dot;
    for (const QRect& part : QRegion(image.rect()) - shapes)
        EXPECT_EQ(CountPixels(image, part, Is(kRed)), 0)
            << "red outside the marks near " << part.left() << ", " << part.top();

    // Each dot reaches every side of its box.
    for (const QRect& dot : dots) {
        EXPECT_GT(CountPixels(image, QRect(dot.left(), dot.top(), 1, dot.height()), Is(kRed)), 0);
        EXPECT_GT(CountPixels(image, QRect(dot.right(), dot.top(), 1, dot.height()), Is(kRed)), 0);
        EXPECT_GT(CountPixels(image, QRect(dot.left(), dot.top(), dot.width(), 1), Is(kRed)), 0);
        EXPECT_GT(CountPixels(image, QRect(dot.left(), dot.bottom(), dot.width(), 1), Is(kRed)), 0);
        EXPECT_EQ(image.pixel(dot.center()), kRed);
    }
    // The cross: every pixel of both lines.
    EXPECT_EQ(CountPixels(image, verticalLine, Is(kRed)), verticalLine.height());
    EXPECT_EQ(CountPixels(image, horizontalLine, Is(kRed)), horizontalLine.width());
    // The ring is an outline: red on its diagonals, board inside it.
    EXPECT_GT(CountPixels(image, QRect(QPoint(388, 47), QPoint(392, 51)), Is(kRed)), 0);
    EXPECT_GT(CountPixels(image, QRect(QPoint(408, 67), QPoint(412, 71)), Is(kRed)), 0);
    EXPECT_EQ(image.pixel(393, 52), BoardRgb());
    EXPECT_EQ(image.pixel(407, 66), BoardRgb());
}

TEST_F(SignTest, NoMarkAtWholeTenCentimetreEnds) {
    const QImage image = RenderRuler(m_ruler);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(0, 30), QPoint(30, 93)), Is(kRed)), 0);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(770, 30), QPoint(799, 93)), Is(kRed)), 0);
}

TEST_F(SignTest, NoFiguresInSignMode) {
    m_ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    const QImage image = RenderRuler(m_ruler);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(2, 45), QPoint(797, 93)),
                          [](QRgb p) { return p != kRed && p != BoardRgb(); }),
              0);
}

TEST(SignEndTest, DotAtALeftEndOnFiveCentimetres) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmSign);
    ruler.SetScaleMin(50);
    const QImage image = RenderRuler(ruler);
    // x(50) - 0.5 = 14.5 rounds to 15: the dot's box is columns 12 .. 17, rows 42 .. 47.
    EXPECT_EQ(Bounds(image, QRect(0, 30, 40, 40), Is(kRed)), QRect(QPoint(12, 42), QPoint(17, 47)));
}

TEST_F(SignTest, TenCentimetreSignsInsideALongerScale) {
    m_ruler.SetScaleMax(300);
    const QImage image = RenderRuler(m_ruler);
    // x(m) = 8 m / 3 - 0.5: 100 mm at 266, 200 mm at 533; the cross centres at B + L = 59.
    for (const int x : {266, 533}) {
        EXPECT_EQ(CountPixels(image, QRect(x, 45, 1, 28), Is(kRed)), 28) << "x " << x;
        EXPECT_EQ(CountPixels(image, QRect(x - 13, 59, 28, 1), Is(kRed)), 28) << "x " << x;
    }
    // 300 mm is the end: no sign there.
    EXPECT_EQ(CountPixels(image, QRect(QPoint(770, 30), QPoint(799, 93)), Is(kRed)), 0);
}

TEST_F(SignTest, WiderPenShiftsSignsByHalfItsWidth) {
    m_ruler.SetWidthScale100mm(2);
    const QImage image = RenderRuler(m_ruler);
    // x(100) - 1 = 399 is the vertical line's path; a 2-pixel pen covers 398 and 399.
    // Between the top and centre dots (rows 48 .. 55) only the line is there.
    EXPECT_EQ(CountPixels(image, QRect(QPoint(398, 48), QPoint(399, 55)), Is(kRed)), 16);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(400, 48), QPoint(400, 55)), Is(kRed)), 0);
    EXPECT_EQ(CountPixels(image, QRect(QPoint(397, 48), QPoint(397, 55)), Is(kRed)), 0);
}

}  // namespace
