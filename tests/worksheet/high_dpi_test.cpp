// The window at 200 % (QT_SCALE_FACTOR=2): the sheet is drawn at the screen's own resolution.
// A line one designed pixel wide covers exactly two device pixels with sharp edges, and text is
// drawn with the finer pixels instead of being drawn at 100 % and doubled.

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

#include "form_fixture.h"
#include "named_rows.h"
#include "ruler/geometry.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;
using form_test::FormTable;
using form_test::isDark;

// Qt reads the scale factor when the application is made; this program's main() makes it after
// the variables of every test file are set up.
[[maybe_unused]] const bool kAt200Percent = qputenv("QT_SCALE_FACTOR", "2");
constexpr int kScale = 2;

// What the screen shows of a widget, one pixel per device pixel.
QImage onScreen(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The ruler's own drawing at 100 %, one pixel per designed pixel.
QImage atDesignedPixels(TMeasure& ruler) {
    QImage image(ruler.Width(), ruler.Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    ruler.PaintTo(painter);
    return image;
}

// The sheet's own drawing at 100 %, rulers included.
QImage sheetAtDesignedPixels(const TFormOxtavel& form) {
    QImage image(form.SheetRect().size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    form.PaintSheet(painter);
    return image;
}

using HighDpi = FormFixture;

TEST_F(HighDpi, TheWindowHasTwoDevicePixelsPerDesignedPixel) {
    EXPECT_EQ(form->devicePixelRatio(), kScale);
    const QPixmap grabbed = form->Measure1->grab();
    EXPECT_EQ(grabbed.devicePixelRatio(), kScale);
    EXPECT_EQ(grabbed.size(), form->Measure1->size() * kScale);
}

// One tick of each class that is one designed pixel wide, a few millimetres after the scale's
// start: its column and the columns beside it, each shown as two device columns of the same
// colour as at 100 %, so the tick is black across exactly two device pixels and its edges are
// not blended into the board.
struct TickRow {
    std::string name;
    int millimetres;  // after the scale's start
    std::uint8_t (TMeasure::*width)() const;
    std::uint8_t (TMeasure::*length)() const;
};

class OnePixelTick : public FormTable<TickRow> {};

TEST_P(OnePixelTick, CoversExactlyTwoDevicePixels) {
    const TickRow& row = GetParam();
    TMeasure& ruler = *form->Measure1;
    ASSERT_EQ((ruler.*row.width)(), 1) << "the tick is meant to be one designed pixel wide";
    const int x = TickX(ruler.Mapping(), ruler.ScaleMin() + row.millimetres, 1);
    const int y = ruler.RulerTopY() + (ruler.*row.length)() / 2;

    const QImage designed = atDesignedPixels(ruler);
    const QImage screen = onScreen(&ruler);
    ASSERT_EQ(screen.size(), designed.size() * kScale);
    ASSERT_EQ(designed.pixel(x, y), QColor(Qt::black).rgb()) << "no tick at column " << x;
    ASSERT_NE(designed.pixel(x - 1, y), designed.pixel(x, y));
    ASSERT_NE(designed.pixel(x + 1, y), designed.pixel(x, y));
    for (int column = x - 1; column <= x + 1; ++column)
        for (int dx = 0; dx < kScale; ++dx)
            for (int dy = 0; dy < kScale; ++dy)
                EXPECT_EQ(screen.pixel(column * kScale + dx, y * kScale + dy),
                          designed.pixel(column, y))
                    << "device pixel (" << column * kScale + dx << ", " << y * kScale + dy << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Rulers, OnePixelTick,
    testing::Values(
        TickRow{"Millimetre", 1, &TMeasure::WidthScale001mm, &TMeasure::LengthScale001mm},
        TickRow{"FiveMillimetres", 5, &TMeasure::WidthScale005mm, &TMeasure::LengthScale005mm},
        TickRow{"Centimetre", 10, &TMeasure::WidthScale010mm, &TMeasure::LengthScale010mm},
        TickRow{"FiveCentimetres", 50, &TMeasure::WidthScale050mm, &TMeasure::LengthScale050mm}),
    rowName<TickRow>);

// The number of neighbouring pairs of device pixels, (2k, 2k+1) across and down, that differ in
// box. A picture drawn at 100 % and doubled has none: each designed pixel became a 2 x 2 block.
struct PairDifferences {
    int columns = 0;
    int rows = 0;
};

PairDifferences differingPairs(const QImage& image, const QRect& designedBox) {
    PairDifferences found;
    const QRect box(designedBox.topLeft() * kScale, designedBox.size() * kScale);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); x += kScale)
            if (image.pixel(x, y) != image.pixel(x + 1, y)) ++found.columns;
    for (int y = box.top(); y <= box.bottom(); y += kScale)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) != image.pixel(x, y + 1)) ++found.rows;
    return found;
}

// Texts of the sheet and of a ruler, in the coordinates of the widget that shows them.
struct TextRow {
    std::string name;
    std::function<QWidget*(const TFormOxtavel&)> widget;
    std::function<QRect(const TFormOxtavel&)> box;
    std::function<QImage(const TFormOxtavel&)> designed;  // at 100 %, same coordinates
};

class SharpText : public FormTable<TextRow> {};

TEST_P(SharpText, IsDrawnWithTheFinerPixels) {
    const TextRow& row = GetParam();
    // The panels stand over part of the sheet on screen; the sheet alone is compared.
    form->GroupBoxStart->hide();
    form->PanelButtons->hide();
    const QRect box = row.box(*form);
    const QImage designed = row.designed(*form);
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (isDark(designed.pixel(x, y))) ++ink;
    ASSERT_GT(ink, 0) << "no text in the box";

    // The measure sees a doubled picture for what it is.
    const QImage doubled =
        designed.scaled(designed.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const PairDifferences inDoubled = differingPairs(doubled, box);
    ASSERT_EQ(inDoubled.columns, 0);
    ASSERT_EQ(inDoubled.rows, 0);

    const QImage screen = onScreen(row.widget(*form));
    ASSERT_EQ(screen.size(), row.widget(*form)->size() * kScale);
    const PairDifferences onTheScreen = differingPairs(screen, box);
    EXPECT_GT(onTheScreen.columns, 0) << "every column pair alike: the text was doubled";
    EXPECT_GT(onTheScreen.rows, 0) << "every row pair alike: the text was doubled";
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, SharpText,
    testing::Values(
        TextRow{"Title", [](const TFormOxtavel& f) -> QWidget* { return f.SheetView(); },
                [](const TFormOxtavel& f) { return f.LabelHyoudai1->Bounds(); },
                sheetAtDesignedPixels},
        TextRow{"DateAndName", [](const TFormOxtavel& f) -> QWidget* { return f.SheetView(); },
                [](const TFormOxtavel& f) { return f.LabelGappiNamae->Bounds(); },
                sheetAtDesignedPixels},
        // The figures and the unit caption, below the longest ticks and above the board's foot.
        TextRow{"RulerFigures", [](const TFormOxtavel& f) -> QWidget* { return f.Measure1; },
                [](const TFormOxtavel& f) {
                    const TMeasure& r = *f.Measure1;
                    const int top = r.RulerTopY() + r.LengthScale100mm();
                    return QRect(0, top, r.Width(), r.Height() - r.MarginVertical() - 1 - top);
                },
                [](const TFormOxtavel& f) { return atDesignedPixels(*f.Measure1); }}),
    rowName<TextRow>);

}  // namespace
