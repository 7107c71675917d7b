// The sheet's size in designed pixels: 1022 wide and 732 high, taller only by the lines a
// wrapped summary line adds. The window's client area and the printed scale both follow it.
#include <gtest/gtest.h>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include "named_rows.h"
#include "output/sheet_pages.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

namespace {

using ::PrintTo;  // a failing row prints its name

constexpr int kSheetWidth = 1022;
constexpr int kSheetHeight = 732;

struct SizeRow {
    std::string name;
    QString footLine;  // empty: the line the settings give
};

class SheetSize : public testing::TestWithParam<SizeRow> {};

TEST_P(SheetSize, IsTheDesignedRectangleAndTheWindowShowsExactlyIt) {
    TFormOxtavel form;
    if (!GetParam().footLine.isEmpty()) form.LabelHyoudai1->SetCaption(GetParam().footLine);
    const QRect foot = form.LabelHyoudai1->Bounds();
    const int height = qMax(kSheetHeight, foot.bottom() + 1);
    EXPECT_EQ(form.SheetRect(), QRect(0, 0, kSheetWidth, height));
    EXPECT_EQ(form.SheetView()->size(), QSize(kSheetWidth, height));

    form.resize(form.SheetRect().size() + QSize(0, form.MenuBar->sizeHint().height()));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Start-up sizes the client area to the sheet; a new line resizes the sheet with it.
    EXPECT_EQ(form.SheetView()->size(), form.SheetRect().size());
}

INSTANTIATE_TEST_SUITE_P(Table, SheetSize,
                         testing::Values(SizeRow{"OneLineFoot", QStringLiteral("短い表題")},
                                         SizeRow{"SettingsLine", QString()},
                                         SizeRow{"ThreeLineFoot",
                                                 QStringLiteral("長い表題, ").repeated(40)}),
                         rowName<SizeRow>);

TEST(SheetSize, TheClientAreaAtStartUpIsTheMenuBarAndTheSheet) {
    TFormOxtavel form;
    EXPECT_EQ(form.size(), form.SheetRect().size() + QSize(0, form.MenuBar->sizeHint().height()));
    EXPECT_EQ(form.size().width(), kSheetWidth);
}

// On a page exactly twice the sheet, the printed sheet is the sheet drawn at scale 2: every
// designed pixel becomes a 2 x 2 block, and the last designed row and column reach the page's
// edge, not a pixel less.
TEST(SheetSize, PrintedScaleIsThePageOverTheSheet) {
    TFormOxtavel form;
    form.LabelHyoudai1->SetCaption(QStringLiteral("短い表題"));
    const QSize page = form.SheetRect().size() * 2;
    ASSERT_EQ(page, QSize(2 * kSheetWidth, 2 * kSheetHeight));

    QImage printed(page, QImage::Format_RGB32);
    printed.fill(Qt::red);
    {
        QPainter painter(&printed);
        PaintSheetOnPage(form, painter, page);
    }
    QImage expected(page, QImage::Format_RGB32);
    expected.fill(Qt::red);
    {
        QPainter painter(&expected);
        painter.scale(2, 2);
        form.PaintSheet(painter);
    }
    EXPECT_TRUE(printed == expected) << "the sheet is not printed at exactly twice its size";
    EXPECT_NE(printed.pixel(page.width() - 1, page.height() - 1), QColor(Qt::red).rgb())
        << "the page's last pixel is not painted";
}

}  // namespace
