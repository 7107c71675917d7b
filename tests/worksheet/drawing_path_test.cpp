// One drawing path: with the panels hidden, the screen shows exactly what PaintSheet draws for
// the printer, pixel for pixel.

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <functional>
#include <ios>
#include <string>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "form_fixture.h"
#include "named_rows.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::FormTable;
using form_test::inkBounds;
using form_test::isDark;

// A named change of settings, made on a form before it is drawn. It may be empty, which leaves the
// form as it starts; calling an empty std::function throws, so both tests check it first.
struct DrawingRow {
    std::string name;
    std::function<void(TFormOxtavel&)> settings;
};

class OneDrawingPath : public FormTable<DrawingRow> {};

// Grabs the sheet widget as the screen shows it, lets PaintSheet draw into an image of the sheet's
// size, and compares the two.
TEST_P(OneDrawingPath, ScreenEqualsThePaintedSheet) {
    const DrawingRow& row = GetParam();
    if (row.settings) row.settings(*form);
    form->GroupBoxStart->hide();
    form->PanelButtons->hide();
    QApplication::processEvents();

    const QRect sheetRect = form->SheetRect();
    // Both images are brought to the same format, so that pixel() values differ only where the
    // colours do.
    const QImage screen = sheet()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage painted(sheetRect.size(), QImage::Format_RGB32);
    painted.fill(Qt::magenta);  // any pixel that PaintSheet leaves alone shows up
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&painted);
        form->PaintSheet(painter);
    }
    // Must hold before the loops, which use the screen's size to index both images.
    ASSERT_EQ(screen.size(), painted.size());

    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) != painted.pixel(x, y)) {
                // Rows are scanned from the top, so this keeps the topmost differing pixel, the
                // leftmost in its row. With no difference it stays (-1, -1), but the message that
                // reads pixels there is built only on failure.
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": screen "
                            << std::hex << screen.pixel(first) << ", painted "
                            << painted.pixel(first);

    // Not two blank pages: the rulers' boards, bars and the title are there.
    EXPECT_FALSE(inkBounds(painted.copy(form->Label00->Bounds())).isNull());
    int darkInRulers = 0;
    for (TMeasure* ruler : form->Rulers()) {
        const QImage r = painted.copy(ruler->geometry());
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) darkInRulers += isDark(r.pixel(x, y));
    }
    // A total over the rulers, 1200 dark pixels for six, not a minimum for each one.
    EXPECT_GT(darkInRulers, 6 * 200);
}

// A run that writes files and shows no window makes its form for files only: the same sheet and
// settings, pixel for pixel, whatever the settings.
TEST_P(OneDrawingPath, AFormForFilesPaintsTheWindowsSheet) {
    const DrawingRow& row = GetParam();
    TFormOxtavel files(nullptr, TFormOxtavel::TUse::FilesOnly);
    // Calls PaintSheet directly rather than grabbing the widget, so the panels need not be hidden
    // here.
    const auto paintedSheet = [](TFormOxtavel& f) {
        QImage image(f.SheetRect().size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        f.PaintSheet(painter);
        return image;
    };
    // The order matters: the seed is set after the settings, so random numbers drawn while they
    // change cannot put the two forms out of step. Renew then makes both forms' problems from the
    // same seed.
    for (TFormOxtavel* f : {form.get(), &files}) {
        if (row.settings) row.settings(*f);
        f->SetRandomSeed(20261217);
        f->Renew(f->ButtonNew);
    }
    EXPECT_EQ(files.SettingsSummary().Joined(), form->SettingsSummary().Joined());
    EXPECT_EQ(files.SheetRect(), form->SheetRect());
    const QImage window = paintedSheet(*form);
    // QImage's comparison covers the size as well as the pixels.
    EXPECT_TRUE(paintedSheet(files) == window);
    // Two blank sheets would be equal too, so the title's box must hold ink.
    EXPECT_FALSE(inkBounds(window.copy(form->Label00->Bounds())).isNull());
}

// Each row runs in both tests above, so its settings must work on a form for files as well as on
// the window.
INSTANTIATE_TEST_SUITE_P(
    Table, OneDrawingPath,
    testing::Values(DrawingRow{"AfterStartUp", nullptr},
                    DrawingRow{"SignsRedBarsWhiteBoardsCentimetresAndMillimetres",
                               [](TFormOxtavel& f) {
                                   f.RadioGroupBoardCharacter->SetItemIndex(5);
                                   f.RadioGroupBarColor->SetItemIndex(0);
                                   f.RadioGroupBackGroundColor->SetItemIndex(1);
                                   f.RadioGroupUnit->SetItemIndex(2);
                               }},
                    DrawingRow{"NoMarginsTenMillimetreTicksNoUnit",
                               [](TFormOxtavel& f) {
                                   f.CheckBoxMarginHorizontal->SetChecked(false);
                                   f.RadioGroupLine->SetItemIndex(3);
                                   f.RadioGroupUnit->SetItemIndex(3);
                               }}),
    rowName<DrawingRow>);

}  // namespace
