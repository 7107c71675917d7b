// The QR writer: a mark's text becomes the smallest code that holds it, painted crisp — each
// module whole device pixels — and read back with the corners the reader registers pages by.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <optional>
#include <string>

#include "model/set_mark.h"
#include "named_rows.h"
#include "output/qr_code.h"
#include "scan/qr_reader.h"
#include "typical_mark.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// The longest text a printed page's mark can have: the largest set, the tallest sheet, and bars
// of seven characters (a bar ends on the largest scale, 1000 mm).
TSetMark longestMark() {
    TSetMark mark = typicalMark();
    mark.sheet = 100;
    mark.sheets = 100;
    mark.key = true;
    mark.sheetHeight = kMaxSheetDesignHeight;
    mark.problems.fill({500, 500});
    return mark;
}

// A finder pattern's 7 × 7 modules at (x, y): dark ring, light ring, dark 3 × 3 core.
void expectFinder(const TQrMatrix& code, int x0, int y0) {
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
            EXPECT_EQ(code.dark(x0 + x, y0 + y), ring != 2) << x0 + x << "," << y0 + y;
        }
}

TEST(MakeQrCode, MakesATypicalMarkAVersionFourCodeWithItsFinders) {
    const std::optional<TQrMatrix> code = MakeQrCode(SetMarkText(typicalMark()));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size(), 33);
    // No quiet zone: the finders sit in the matrix's corners.
    expectFinder(*code, 0, 0);
    expectFinder(*code, code->size() - 7, 0);
    expectFinder(*code, 0, code->size() - 7);
}

TEST(MakeQrCode, HoldsTheLongestMarkInAVersionFiveCode) {
    const QString text = SetMarkText(longestMark());
    ASSERT_FALSE(text.isEmpty());
    const std::optional<TQrMatrix> code = MakeQrCode(text);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size(), 37);
}

TEST(MakeQrCode, RefusesAnEmptyTextAndOneTooLongForAnyCode) {
    EXPECT_FALSE(MakeQrCode(QString()).has_value());
    EXPECT_FALSE(MakeQrCode(QString(8000, QChar(u'a'))).has_value());
}

// ---------------------------------------------------------------------------------------------
// Painting, and reading back

struct PaintRow {
    std::string name;
    double pixelRatio;  // the image's device pixels per painter unit before the painter's scale
    double scale;       // the painter's own scale
    QRectF target;      // painter units
};

class PaintQrCodeTable : public testing::TestWithParam<PaintRow> {};

TEST_P(PaintQrCodeTable, PaintsEveryModuleAsWholeDevicePixels) {
    const PaintRow& row = GetParam();
    const TQrMatrix code = *MakeQrCode(SetMarkText(typicalMark()));
    QImage image(600, 600, QImage::Format_RGB32);
    image.setDevicePixelRatio(row.pixelRatio);
    image.fill(Qt::white);
    QRectF painted;
    {
        QPainter painter(&image);
        painter.scale(row.scale, row.scale);
        painted = PaintQrCode(painter, row.target, code);
    }
    ASSERT_FALSE(painted.isEmpty());

    // The painted square in device pixels: whole pixels, the largest whole module that fits the
    // target, centred in it to the pixel.
    const double toDevice = row.pixelRatio * row.scale;
    const QRectF device(painted.topLeft() * toDevice, painted.size() * toDevice);
    const QRectF deviceTarget(row.target.topLeft() * toDevice, row.target.size() * toDevice);
    const int module = int(std::floor(std::min(deviceTarget.width(), deviceTarget.height()) / 33));
    EXPECT_NEAR(device.width(), module * 33, 1e-6);
    EXPECT_NEAR(device.height(), module * 33, 1e-6);
    EXPECT_NEAR(device.left(), std::round(device.left()), 1e-6);
    EXPECT_NEAR(device.top(), std::round(device.top()), 1e-6);
    EXPECT_NEAR(device.center().x(), deviceTarget.center().x(), 1.0);
    EXPECT_NEAR(device.center().y(), deviceTarget.center().y(), 1.0);

    // Every device pixel of a module has the module's colour, and nothing lies outside.
    const int left = int(std::round(device.left()));
    const int top = int(std::round(device.top()));
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int mx = (x - left) / module;
            const int my = (y - top) / module;
            const bool inside = x >= left && y >= top && mx < 33 && my < 33;
            const bool dark = inside && code.dark(mx, my);
            wrong += image.pixel(x, y) != (dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Painters, PaintQrCodeTable,
    testing::Values(PaintRow{"OnePixelPerUnit", 1, 1, {10.3, 7.6, 200.7, 200.7}},
                    PaintRow{"ScaledPainter", 1, 3.37, {3.1, 2.9, 51.3, 60.2}},
                    PaintRow{"HighDpiImage", 2, 1.5, {5.2, 4.4, 90.5, 88.8}},
                    PaintRow{"MillimetresAt200Dpi", 1, 200 / 25.4, {10, 12, 26, 26}},
                    PaintRow{"OneDevicePixelPerModule", 1, 1, {0.5, 0.5, 33.9, 40}}),
    rowName<PaintRow>);

TEST(PaintQrCode, PaintsNothingInLessThanAPixelPerModule) {
    const TQrMatrix code = *MakeQrCode(SetMarkText(typicalMark()));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(PaintQrCode(painter, QRectF(10, 10, 32, 32), code).isEmpty());
    painter.end();
    QImage white(100, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}

// What the reader gets back: the text, and the symbol's corners where they were painted, in the
// code's own order whichever way the page lies.
struct ReadBackRow {
    std::string name;
    double angle;  // degrees the painter is turned by
};

class QrReadBack : public testing::TestWithParam<ReadBackRow> {};

TEST_P(QrReadBack, GivesTheTextAndTheSymbolsCorners) {
    const QString text = SetMarkText(typicalMark());
    const TQrMatrix code = *MakeQrCode(text);
    QImage image(500, 500, QImage::Format_Grayscale8);
    image.fill(255);
    QTransform transform;
    transform.translate(250, 250);
    transform.rotate(GetParam().angle);
    transform.scale(5, 5);  // 5 pixels per module
    transform.translate(-16.5, -16.5);
    {
        QPainter painter(&image);
        painter.setTransform(transform);
        PaintQrCode(painter, QRectF(0, 0, 33, 33), code);
    }
    const std::vector<TFoundCode> found = FindQrCodes(image);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, text);
    ASSERT_EQ(found[0].corners.size(), 4);
    const QPointF corners[] = {{0, 0}, {33, 0}, {33, 33}, {0, 33}};
    for (int i = 0; i < 4; ++i) {
        const QPointF expected = transform.map(corners[i]);
        EXPECT_NEAR(found[0].corners[i].x(), expected.x(), 2.0) << "corner " << i;
        EXPECT_NEAR(found[0].corners[i].y(), expected.y(), 2.0) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, QrReadBack,
                         testing::Values(ReadBackRow{"Upright", 0},
                                         ReadBackRow{"TurnedASlightAngle", 3.5},
                                         ReadBackRow{"TurnedThirtyDegrees", 30},
                                         ReadBackRow{"Sideways", 90},
                                         ReadBackRow{"UpsideDown", 180}),
                         rowName<ReadBackRow>);

}  // namespace
