// The program's icon as start-up gives it: read at the size asked for (scaled down from the next
// larger drawing, never up), and handed to the window system only after the first paint.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QTest>
#include <QWidget>

#include <string>

#include "named_rows.h"
#include "worksheet/app_setup.h"

namespace {

using ::PrintTo;  // a failing row prints its name

constexpr int kWaitMs = 5000;

struct IconSizeRow {
    std::string name;
    int asked;  // pixels, square
    int given;  // pixels, square
};

class IconSize : public testing::TestWithParam<IconSizeRow> {};

TEST_P(IconSize, PixmapHasTheSizeItsActualSizeSays) {
    const IconSizeRow& row = GetParam();
    const QIcon icon = QApplication::windowIcon();
    const QSize asked(row.asked, row.asked);
    EXPECT_EQ(icon.actualSize(asked), QSize(row.given, row.given));
    const QImage image = icon.pixmap(asked).toImage();
    EXPECT_EQ(image.size(), QSize(row.given, row.given));
    // Drawn, not empty: the ruler's board is opaque.
    bool opaque = false;
    for (int y = 0; y < image.height() && !opaque; ++y)
        for (int x = 0; x < image.width() && !opaque; ++x)
            opaque = image.pixelColor(x, y).alpha() == 255;
    EXPECT_TRUE(opaque);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconSize,
                         testing::Values(IconSizeRow{"Drawn16", 16, 16},
                                         IconSizeRow{"Drawn256", 256, 256},
                                         IconSizeRow{"Between32And48ScaledDown", 40, 40},
                                         IconSizeRow{"Between48And256ScaledDown", 100, 100},
                                         IconSizeRow{"LargerThanAnyKeptAt256", 512, 256}),
                         rowName<IconSizeRow>);

TEST(IconSize, DisabledIconIsGreyedNotTheNormalOne) {
    const QIcon icon = QApplication::windowIcon();
    const QImage normal = icon.pixmap(48, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(48, QIcon::Disabled).toImage();
    ASSERT_EQ(disabled.size(), QSize(48, 48));
    EXPECT_NE(disabled, normal);
}

// Puts the application's icon back whatever the test did.
class IconAfterFirstPaint : public testing::Test {
protected:
    void TearDown() override { QApplication::setWindowIcon(m_saved); }
    const QIcon m_saved = QApplication::windowIcon();
};

TEST_F(IconAfterFirstPaint, WindowHasNoIconBeforeItsFirstPaintAndTheProgramsIconAfter) {
    ASSERT_FALSE(m_saved.isNull());
    QWidget window;
    window.resize(200, 100);
    GiveIconAfterFirstPaint(window);
    EXPECT_TRUE(QApplication::windowIcon().isNull());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The icon comes back from the event loop, right after the paint.
    QDeadlineTimer deadline(kWaitMs);
    while (QApplication::windowIcon().isNull() && !deadline.hasExpired()) QTest::qWait(10);
    ASSERT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), m_saved.availableSizes());
    EXPECT_EQ(window.windowIcon().pixmap(48).toImage(), m_saved.pixmap(48).toImage());
}

}  // namespace
