// The program's identity on the desktop, as SetUpApplication gives it: the desktop file name,
// which the desktop entry is named after so that the desktop groups the window under it, and
// the program's icon on the window and its dialogs.

#include <gtest/gtest.h>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <string>

#include "form_fixture.h"
#include "named_rows.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormFixture;

TEST(Identity, DesktopFileNameIsTheApplicationId) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(OXTAVEL_APP_ID));
}

TEST(Identity, IconComesAtTheSizesItWasDrawnFor) {
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size << " px";
}

// Points of the icon at 48 px, read off oxtavel.svg, which is drawn on a 48-pixel grid: the
// red bar (x 5 .. 29, y 8 .. 16), the first tick (column 5 from row 20), the board and the
// empty corner.
struct IconPoint {
    std::string name;
    QPoint at;
    bool (*holds)(QColor);
};

class IconAt48 : public testing::TestWithParam<IconPoint> {};

TEST_P(IconAt48, ShowsTheRulerWithItsBar) {
    const IconPoint& point = GetParam();
    const QImage icon = QApplication::windowIcon().pixmap(48).toImage();
    ASSERT_EQ(icon.size(), QSize(48, 48));
    const QColor colour = icon.pixelColor(point.at);
    EXPECT_TRUE(point.holds(colour)) << colour.name(QColor::HexArgb).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Points, IconAt48,
    testing::Values(
        IconPoint{"Bar",
                  {17, 13},
                  [](QColor c) { return c.alpha() == 255 && c.red() > 200 && c.green() < 100; }},
        IconPoint{"Tick", {5, 25}, [](QColor c) { return c.alpha() == 255 && c.lightness() < 64; }},
        IconPoint{
            "Board", {12, 30}, [](QColor c) { return c.alpha() == 255 && c.lightness() > 160; }},
        IconPoint{"Corner", {0, 0}, [](QColor c) { return c.alpha() == 0; }}),
    rowName<IconPoint>);

// The icon a shown window hands to the window system, as an image at 48 px.
QImage shownIcon(QWidget& widget) {
    return widget.windowHandle()->icon().pixmap(48).toImage();
}

using WindowIdentity = FormFixture;

TEST_F(WindowIdentity, TheWindowAndItsDialogsShowTheProgramsIcon) {
    const QImage programIcon = QApplication::windowIcon().pixmap(48).toImage();
    ASSERT_FALSE(programIcon.isNull());
    EXPECT_EQ(shownIcon(*form), programIcon);

    QMessageBox dialog(QMessageBox::Information, form->windowTitle(), QStringLiteral("テスト"),
                       QMessageBox::Ok, form.get());
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(shownIcon(dialog), programIcon);
    dialog.close();
}

}  // namespace
