// Colour values: 0x00BBGGRR for RGB colours, system colours resolved through the palette.
#include <gtest/gtest.h>

#include <QColor>
#include <QPalette>
#include <string>

#include "named_rows.h"
#include "ruler/color.h"

namespace {

using ::PrintTo;  // a failing row prints its name

struct ColorRow {
    std::string name;
    TColor colour;
    QColor expected;
};

// Every role a system colour may resolve to gets its own colour, so a wrong role shows.
QPalette DistinctPalette() {
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Window, QColor(10, 11, 12));
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(13, 14, 15));
    return palette;
}

class ResolveColorTest : public ::testing::TestWithParam<ColorRow> {};

TEST_P(ResolveColorTest, ResolvesToTheExpectedColour) {
    EXPECT_EQ(ResolveColor(GetParam().colour, DistinctPalette()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolveColorTest,
    ::testing::Values(ColorRow{"RedIsLowByte", clRed, QColor(255, 0, 0)},
                      ColorRow{"BlueIsHighByte", clBlue, QColor(0, 0, 255)},
                      ColorRow{"Black", clBlack, QColor(0, 0, 0)},
                      ColorRow{"Silver", clSilver, QColor(192, 192, 192)},
                      ColorRow{"MixedBytes", TColor(0x00336699), QColor(0x99, 0x66, 0x33)},
                      ColorRow{"WindowIsBase", clWindow, QColor(1, 2, 3)},
                      ColorRow{"WindowTextIsText", clWindowText, QColor(4, 5, 6)},
                      ColorRow{"BtnFaceIsButton", clBtnFace, QColor(7, 8, 9)}),
    rowName<ColorRow>);

}  // namespace
