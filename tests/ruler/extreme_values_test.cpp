// The ruler under any values its published properties accept: ticks drawn column by column
// match a brute-force walk over every millimetre, scales and bar positions near the ends of
// the 32-bit range paint a sane picture, and size limits cannot make the resize rule recurse.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "named_rows.h"
#include "ruler_image.h"

namespace {

using namespace ruler_test;
using ::PrintTo;  // a failing row prints its name

using Arrange = std::function<void(TMeasure&)>;

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// Sets the scale in the order that keeps ScaleMin < ScaleMax at every step.
void SetRange(TMeasure& m, std::int32_t min, std::int32_t max) {
    if (min < m.ScaleMax()) {
        m.SetScaleMin(min);
        m.SetScaleMax(max);
    } else {
        m.SetScaleMax(max);
        m.SetScaleMin(min);
    }
}

// Ticks against a brute-force reference ------------------------------------------------

// Draws every tick the way the ruler's rules describe it, one millimetre at a time:
// classes shortest first, each position of a class at its own column.
void DrawTicksOneByOne(const TMeasure& ruler, const std::array<int, 6>& lengths, QImage& image) {
    ImageCanvas surface(image);
    Canvas& c = surface.canvas;
    const auto interval = ruler.TypeScaleInterval();
    const auto ends = ruler.TypeScaleBothEnds();
    struct Class {
        bool runs;
        std::function<bool(std::int64_t)> marks;
        int length;
        int pen;
    };
    const Class classes[] = {
        {interval == TTypeScaleInterval::si01, [](std::int64_t p) { return p % 5 != 0; },
         lengths[0], ruler.WidthScale001mm()},
        {interval == TTypeScaleInterval::si02,
         [](std::int64_t p) { return p % 2 == 0 && p % 5 != 0; }, lengths[0],
         ruler.WidthScale001mm()},
        {interval == TTypeScaleInterval::si01 || interval == TTypeScaleInterval::si05,
         [](std::int64_t p) { return p % 5 == 0 && p % 10 != 0; }, lengths[2],
         ruler.WidthScale005mm()},
        {true, [](std::int64_t p) { return p % 10 == 0 && p % 50 != 0; }, lengths[3],
         ruler.WidthScale010mm()},
        {true, [](std::int64_t p) { return p % 50 == 0 && p % 100 != 0; }, lengths[4],
         ruler.WidthScale050mm()},
        {true, [](std::int64_t p) { return p % 100 == 0; }, lengths[5], ruler.WidthScale100mm()},
    };
    c.SetPenColor(clBlack);
    for (std::size_t k = 0; k < std::size(classes); ++k) {
        const Class& cls = classes[k];
        if (!cls.runs) continue;
        c.SetPenWidth(cls.pen);
        for (std::int64_t p = ruler.ScaleMin(); p <= ruler.ScaleMax(); ++p) {
            if (!cls.marks(p)) continue;
            if (k == 5 && p == ruler.ScaleMin() && ends != TTypeScaleBothEnds::sbeExist) continue;
            if (k == 5 && p == ruler.ScaleMax() && ends == TTypeScaleBothEnds::sbeNone) continue;
            const int x = TickX(ruler.Mapping(), std::int32_t(p), cls.pen);
            c.MoveTo(x, ruler.RulerTopY());
            c.LineTo(x, ruler.RulerTopY() + cls.length);
        }
    }
}

struct TickReferenceRow {
    std::string name;
    Arrange arrange;
};

class TickReferenceTest : public ::testing::TestWithParam<TickReferenceRow> {};

// The ruler without text equals the same ruler with zero-length ticks plus every tick drawn
// one millimetre at a time: not one pixel differs, however many millimetres share a column.
TEST_P(TickReferenceTest, MatchesEveryMillimetreDrawnOneByOne) {
    TMeasure ruler;
    ruler.SetTypeCharacterCM(TTypeCharacterCM::cmNone);
    ruler.SetTypeUnitKind(TTypeUnitKind::ukNone);
    GetParam().arrange(ruler);
    const QImage actual = RenderRuler(ruler);

    const std::array<int, 6> lengths = {ruler.LengthScale001mm(), ruler.LengthScale001mm(),
                                        ruler.LengthScale005mm(), ruler.LengthScale010mm(),
                                        ruler.LengthScale050mm(), ruler.LengthScale100mm()};
    // Without text, tick lengths change nothing but the ticks themselves.
    ruler.SetLengthScale001mm(0);
    ruler.SetLengthScale005mm(0);
    ruler.SetLengthScale010mm(0);
    ruler.SetLengthScale050mm(0);
    ruler.SetLengthScale100mm(0);
    QImage expected = RenderRuler(ruler);
    DrawTicksOneByOne(ruler, lengths, expected);
    EXPECT_EQ(DescribeDifference(actual, expected), "");
}

Arrange Scale(std::int32_t min, std::int32_t max, int width = 830) {
    return [=](TMeasure& m) {
        SetRange(m, min, max);
        m.SetWidth(width);
    };
}

Arrange WithPens(Arrange scale, TTypeScaleInterval interval, TTypeScaleBothEnds ends) {
    return [=](TMeasure& m) {
        scale(m);
        m.SetTypeScaleInterval(interval);
        m.SetTypeScaleBothEnds(ends);
        m.SetWidthScale001mm(2);
        m.SetWidthScale005mm(0);
        m.SetWidthScale010mm(3);
        m.SetWidthScale050mm(4);
        m.SetWidthScale100mm(5);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, TickReferenceTest,
    ::testing::Values(
        TickReferenceRow{"Default", Scale(0, 200)}, TickReferenceRow{"OneMillimetre", Scale(0, 1)},
        TickReferenceRow{"WorksheetLongest", Scale(0, 1000)},
        TickReferenceRow{"OffsetInsideWorksheetRange", Scale(137, 863)},
        // 2.7 mm per pixel: columns shared by several millimetres.
        TickReferenceRow{"NarrowWorksheetLongest", Scale(0, 1000, 400)},
        TickReferenceRow{
            "NarrowTwoMillimetreWidePens",
            WithPens(Scale(0, 1000, 400), TTypeScaleInterval::si02, TTypeScaleBothEnds::sbeNone)},
        TickReferenceRow{
            "FiveMillimetreWidePensRightEnd",
            WithPens(Scale(0, 700), TTypeScaleInterval::si05, TTypeScaleBothEnds::sbeRightOnly)},
        TickReferenceRow{
            "TenMillimetreNarrow",
            WithPens(Scale(0, 1000, 200), TTypeScaleInterval::si10, TTypeScaleBothEnds::sbeExist)},
        // Narrower than both margins: the scale runs from right to left.
        TickReferenceRow{"NarrowerThanMargins", Scale(0, 200, 20)},
        TickReferenceRow{"NarrowerThanMarginsLong", Scale(0, 1000, 3)},
        // Beyond the worksheet's range, ticks still match millimetre for millimetre.
        TickReferenceRow{
            "HundredThousandMillimetres",
            WithPens(Scale(-50000, 70000), TTypeScaleInterval::si01, TTypeScaleBothEnds::sbeNone)},
        TickReferenceRow{"TopOfTheRange", Scale(kHighest - 100003, kHighest)},
        TickReferenceRow{"BottomOfTheRange",
                         WithPens(Scale(kLowest, kLowest + 99999), TTypeScaleInterval::si02,
                                  TTypeScaleBothEnds::sbeRightOnly)}),
    rowName<TickReferenceRow>);

// Extreme property values --------------------------------------------------------------

void ExpectBoardRow(const QImage& image, int y, int firstColumn, int lastColumn) {
    if (lastColumn < firstColumn) return;
    EXPECT_EQ(
        CountPixels(image, QRect(QPoint(firstColumn, y), QPoint(lastColumn, y)), IsNot(BoardRgb())),
        0)
        << "row " << y;
}

// The pixels a bar rectangle covers on an image: Rectangle puts its corners in order and
// leaves out the right column; only the part on the image can show.
QRect BarPixels(const TRect& bar, const QImage& image) {
    const auto onImage = [&](std::int32_t x) { return std::clamp(x, -1, image.width() + 1); };
    const int left = onImage(std::min(bar.Left, bar.Right));
    const int right = onImage(std::max(bar.Left, bar.Right));
    if (left == right) return QRect();
    return QRect(QPoint(left, bar.Top), QPoint(right - 1, bar.Bottom - 1)) & image.rect();
}

struct ExtremeRow {
    std::string name;
    Arrange arrange;
    // The board's lowest fill row is free of ticks and text.
    bool boardRowFree;
    // Every column of the scale carries a 100 mm tick (many millimetres per column).
    bool tickInEveryColumn;
    // Some of the bar lies on the control.
    bool barShows;
};

class ExtremeValueTest : public ::testing::TestWithParam<ExtremeRow> {};

TEST_P(ExtremeValueTest, PaintsABoundedSanePicture) {
    const ExtremeRow& row = GetParam();
    TMeasure ruler;
    ruler.SetBarColor(clBlue);
    row.arrange(ruler);
    EXPECT_LT(ruler.ScaleMin(), ruler.ScaleMax());
    EXPECT_GE(ruler.BarLength(), ruler.ScaleMin());
    EXPECT_LE(ruler.BarLength(), ruler.ScaleMax());

    const QImage image = RenderRuler(ruler);
    // The background covers the whole control.
    EXPECT_EQ(CountPixels(image, image.rect(), Is(qRgb(255, 0, 255))), 0);

    // The bar is its rectangle clipped to the control, and nothing else is blue.
    const QRect bar = BarPixels(BarRect(ruler.Mapping(), ruler.BarStartPoint(), ruler.BarLength(),
                                        ruler.MarginVertical(), ruler.RulerTopY()),
                                image);
    EXPECT_EQ(Bounds(image, image.rect(), Is(kBlue)), bar);
    EXPECT_EQ(!bar.isEmpty(), row.barShows);

    if (row.boardRowFree)
        ExpectBoardRow(image, ruler.Height() - ruler.MarginVertical() - 2, 2, ruler.Width() - 3);
    if (row.tickInEveryColumn) {
        const int pen = ruler.WidthScale100mm();
        const int first = TickX(ruler.Mapping(), ruler.ScaleMin(), pen);
        const int end = TickX(ruler.Mapping(), ruler.ScaleMax(), pen);
        // The end's own column holds the scale's last millimetre alone.
        for (int x = first; x < end; ++x)
            EXPECT_EQ(RunDown(image, x, ruler.RulerTopY(), Is(kBlack)), ruler.LengthScale100mm())
                << "column " << x;
    }
}

Arrange WholeRange(Arrange more = [](TMeasure&) {}) {
    return [=](TMeasure& m) {
        SetRange(m, kLowest, kHighest);
        more(m);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtremeValueTest,
    ::testing::Values(
        ExtremeRow{"WholeThirtyTwoBitScale", WholeRange(), true, true, true},
        ExtremeRow{"WholeRangeSignMarks",
                   WholeRange([](TMeasure& m) { m.SetTypeCharacterCM(TTypeCharacterCM::cmSign); }),
                   true, false, true},
        ExtremeRow{"WholeRangeFiguresEveryTenCentimetres", WholeRange([](TMeasure& m) {
                       m.SetTypeCharacterCM(TTypeCharacterCM::cm10);
                       m.SetTypeFigureBothEnds(TTypeFigureBothEnds::fbeNone);
                       m.SetTypeScaleInterval(TTypeScaleInterval::si02);
                   }),
                   true, true, true},
        ExtremeRow{"TwoThousandKilometres",
                   [](TMeasure& m) {
                       m.SetScaleMax(2000000000);
                       m.SetFontSizeCM(12);
                       m.SetTypeUnitKind(TTypeUnitKind::ukNone);
                       m.SetTypeCharacterCM(TTypeCharacterCM::cm05New);
                   },
                   true, true, true},
        // A start left far outside the scale moved to the top end: the bar reaches from
        // beyond the control's left edge to the scale's first millimetre.
        ExtremeRow{"TopEndOneMillimetreBarFromFarLeft",
                   [](TMeasure& m) { SetRange(m, kHighest - 1, kHighest); }, true, false, true},
        // A start right far outside the scale moved to the bottom end: the bar runs from
        // beyond the control's right edge back to the scale's end.
        ExtremeRow{"BottomEndOneMillimetreBarFromFarRight",
                   [](TMeasure& m) { SetRange(m, kLowest, kLowest + 1); }, true, false, true},
        ExtremeRow{"BottomEndBarStartInRange",
                   [](TMeasure& m) {
                       SetRange(m, kLowest, kLowest + 1);
                       m.SetBarStartPoint(kLowest);
                   },
                   true, false, true},
        ExtremeRow{"StartFarLeftOfMovedScale", WholeRange([](TMeasure& m) {
                       m.SetBarStartPoint(kLowest);
                       m.SetBarLength(kHighest);
                       SetRange(m, 0, 200);
                   }),
                   true, false, false},
        ExtremeRow{"StartFarRightOfMovedScale",
                   [](TMeasure& m) {
                       m.SetScaleMax(kHighest);
                       m.SetBarStartPoint(kHighest);
                       m.SetScaleMax(200);
                   },
                   true, false, false},
        ExtremeRow{"InvertedWritesAtTheEnds",
                   [](TMeasure& m) {
                       m.SetScaleMax(kLowest);
                       m.SetScaleMin(kHighest);
                       m.SetBarStartPoint(kHighest);
                       m.SetBarLength(kLowest);
                   },
                   true, false, true},
        ExtremeRow{"WholeRangeThreePixelsWide", WholeRange([](TMeasure& m) { m.SetWidth(3); }),
                   false, false, true},
        ExtremeRow{"WholeRangeOnePixelWide", WholeRange([](TMeasure& m) { m.SetWidth(1); }), false,
                   false, true},
        ExtremeRow{"WholeRangeWidestPensLongestTicksWideMargins", WholeRange([](TMeasure& m) {
                       m.SetMarginHorizontalLeft(255);
                       m.SetMarginHorizontalRight(255);
                       m.SetFontSizeCM(72);
                       m.SetTypeCharacterCM(TTypeCharacterCM::cm01New);
                       m.SetWidthOutline(255);
                       m.SetWidthScale001mm(255);
                       m.SetWidthScale100mm(255);
                       m.SetLengthScale100mm(255);
                       m.SetLengthScale010mm(255);
                   }),
                   false, false, true},
        ExtremeRow{"WholeRangeSignsWidePens", WholeRange([](TMeasure& m) {
                       m.SetTypeCharacterCM(TTypeCharacterCM::cmSign);
                       m.SetWidthScale100mm(64);
                       m.SetLengthScale010mm(128);
                       m.SetLengthScale001mm(128);
                   }),
                   false, false, true},
        ExtremeRow{"MaximumHeightBelowMinimum", WholeRange([](TMeasure& m) {
                       m.setMaximumHeight(10);
                       m.SetHeight(60);
                       m.SetWidth(600);
                   }),
                   false, false, true}),
    rowName<ExtremeRow>);

// Size limits and the resize rule ------------------------------------------------------

struct ResizeLimitRow {
    std::string name;
    int maximumHeight;
    Arrange resize;
    int height;
    int notifications;
};

class ResizeLimitTest : public ::testing::TestWithParam<ResizeLimitRow> {};

// Raising the height to 100 stops where the size limits stop it: a resize the limits
// refuse is no resize, so it neither runs the rule again nor notifies.
TEST_P(ResizeLimitTest, RaiseStopsAtTheMaximumHeight) {
    const ResizeLimitRow& row = GetParam();
    TMeasure ruler;
    ruler.setMaximumHeight(row.maximumHeight);
    int notifications = 0;
    ruler.SetOnChange([&notifications](QObject*) { ++notifications; });
    row.resize(ruler);
    EXPECT_EQ(ruler.Height(), row.height);
    EXPECT_EQ(notifications, row.notifications);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResizeLimitTest,
    ::testing::Values(
        // The limit has already cut the height to 10; 60 is refused as well.
        ResizeLimitRow{"HeightRefusedBelowMinimum", 10, [](TMeasure& m) { m.SetHeight(60); }, 10,
                       0},
        ResizeLimitRow{"WidthChangeWithHeightBelowMinimum", 10,
                       [](TMeasure& m) { m.SetWidth(500); }, 10, 1},
        // 60 is taken, the raise to 100 stops at 80 and notifies from both runs.
        ResizeLimitRow{"RaiseStopsAtMaximumBetween", 80, [](TMeasure& m) { m.SetHeight(60); }, 80,
                       2}),
    rowName<ResizeLimitRow>);

}  // namespace
