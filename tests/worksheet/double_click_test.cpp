// Double click: only the window's own background resets the settings, beyond the sheet too, and
// only with the left button. The bars are made red first; a reset makes them black again.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "named_rows.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::doubleClick;
using form_test::focusName;
using form_test::FormFixture;
using form_test::FormTable;
using form_test::sheetLabelNamed;
using form_test::widgetNamed;

// One colour per ruler in the order of Rulers(), so comparing the result with a vector of six
// equal colours also fails when the form has more or fewer than six rulers.
std::vector<TColor> barColors(const TFormOxtavel& f) {
    std::vector<TColor> colors;
    for (TMeasure* ruler : f.Rulers()) colors.push_back(ruler->BarColor());
    return colors;
}

// One double click and its outcome. The target is looked up among the sheet texts first and among
// the widgets only if no text has that name; for a text the point is not used.
struct DoubleClickRow {
    std::string name;
    std::string target;           // a component, or a sheet text (its box's centre)
    std::optional<QPoint> point;  // in the component's pixels; its centre if not given
    bool resets;
};

class DoubleClick : public FormTable<DoubleClickRow> {};

// Puts the bars in a state that a reset must change, finds the widget that would really receive
// the click, sends it there, then reads the setting and the bars.
TEST_P(DoubleClick, ResetsOnlyOnTheWindowBackground) {
    const DoubleClickRow& row = GetParam();
    form->RadioGroupBarColor->SetItemIndex(0);  // "赤"
    // Guards the rows that expect a reset: had the bars stayed black, the black they look for at
    // the end would prove nothing.
    ASSERT_EQ(barColors(*form), std::vector<TColor>(6, clRed));

    QWidget* target = nullptr;
    QPoint point;
    // A sheet text is clicked through the sheet widget, at the centre of its box, so these rows
    // check that the sheet itself tells its texts from its background.
    if (TSheetLabel* label = sheetLabelNamed(*form, row.target)) {
        target = sheet();
        point = label->Bounds().center();
        ASSERT_EQ(topAt(point), nullptr) << "a control covers the text";
    } else {
        QWidget* component = widgetNamed(*form, row.target);
        ASSERT_NE(component, nullptr);
        ASSERT_TRUE(component->isVisible());
        // The double click goes where the window system would send it: to the innermost
        // widget under the point, which must be the component or a part of it.
        const QPoint inWindow =
            component->mapTo(form.get(), row.point.value_or(component->rect().center()));
        // childAt gives the innermost visible child in the form's pixels, and null where no child
        // lies under the point, so the result may be an inner part of the named component.
        target = form->childAt(inWindow);
        ASSERT_NE(target, nullptr);
        // Stricter than the branch below: a background row must hit the sheet itself. A point that
        // landed on some child of the sheet would otherwise pass as part of it and test the wrong
        // thing.
        if (component == sheet()) {
            ASSERT_EQ(target, sheet()) << "the point reaches " << focusName(*form, target);
        } else {
            ASSERT_TRUE(target == component || component->isAncestorOf(target))
                << "the point reaches " << focusName(*form, target);
        }
        // The point was in the form's pixels for the lookup; the event needs those of the widget
        // that receives it, which may be a part of the component with an origin of its own.
        point = target->mapFrom(form.get(), inWindow);
    }

    doubleClick(target, point);

    // Checks the setting and the drawing separately: a reset must bring the radio group to item 3
    // and also reach the bars, and otherwise both must stay as set above.
    if (row.resets) {
        EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 3);
        EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clBlack));
    } else {
        EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 0);
        EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clRed));
    }
    // A double click never opens or closes the panel.
    EXPECT_TRUE(form->GroupBoxStart->isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

// Empty braces mean no point, hence the component's centre, not the pixel (0, 0). Given points
// count from the component's own top left corner, so (40, 60) in Measure1 lies inside that ruler
// wherever it stands on the sheet.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleClick,
    testing::Values(DoubleClickRow{"SheetLeftOfTheRulers", "Sheet", QPoint(10, 300), true},
                    DoubleClickRow{"SheetBetweenTwoRulers", "Sheet", QPoint(700, 146), true},
                    DoubleClickRow{"SheetBetweenTwoAnswerBlanks", "Sheet", QPoint(940, 300), true},
                    DoubleClickRow{"SheetBelowTheLastRuler", "Sheet", QPoint(600, 710), true},
                    DoubleClickRow{"Title", "Label00", {}, false},
                    DoubleClickRow{"ReadingAid", "Label001", {}, false},
                    DoubleClickRow{"DateAndName", "LabelGappiNamae", {}, false},
                    DoubleClickRow{"FirstAnswerBlank", "LabelAnswer1", {}, false},
                    DoubleClickRow{"LastAnswerBlank", "LabelAnswer6", {}, false},
                    DoubleClickRow{"ProjectName", "LabelProjectName", {}, false},
                    DoubleClickRow{"SummaryLine", "LabelHyoudai1", {}, false},
                    DoubleClickRow{"FirstRuler", "Measure1", QPoint(40, 60), false},
                    DoubleClickRow{"LastRuler", "Measure6", QPoint(780, 50), false},
                    DoubleClickRow{"RenewButton", "ButtonNew", {}, false},
                    DoubleClickRow{"ButtonRowBackground", "PanelButtons", QPoint(200, 27), false},
                    DoubleClickRow{"PanelBackground", "GroupBoxStart", QPoint(176, 300), false},
                    DoubleClickRow{"PanelCaption", "GroupBoxStart", QPoint(20, 5), false},
                    DoubleClickRow{"InnerGroupBackground", "GroupBoxScale", QPoint(70, 124), false},
                    DoubleClickRow{"RadioGroupCaption", "RadioGroupUnit", QPoint(30, 5), false},
                    DoubleClickRow{"RadioItem", "RadioGroupLine", QPoint(120, 30), false},
                    DoubleClickRow{"CheckBox", "CheckBoxMarginHorizontal", {}, false},
                    DoubleClickRow{"PhraseLabelWords", "LabelMeasureMax", QPoint(6, 6), false},
                    DoubleClickRow{"SpinEdit", "SpinEditStandard", QPoint(12, 10), false}),
    rowName<DoubleClickRow>);

TEST_F(FormFixture, DoubleClickBeyondTheSheetResets) {
    // A window larger than the sheet: its background there is the window's too.
    form->resize(form->SheetRect().width() + 200, form->SheetRect().height() + 100);
    // Lets the resize take effect before the viewport's size is read below.
    QApplication::processEvents();
    QWidget* viewport = scrollArea()->viewport();
    // Halfway into the 200 pixels added on the right: 100 past the sheet's edge.
    const QPoint beyond(form->SheetRect().width() + 100, 100);
    ASSERT_TRUE(viewport->rect().contains(beyond));
    // No child here means that the viewport itself gets the double click, not the sheet, so this
    // is a different way to the reset from that of the table's rows.
    ASSERT_EQ(viewport->childAt(beyond), nullptr);
    form->RadioGroupBarColor->SetItemIndex(0);

    doubleClick(viewport, beyond);

    EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 3);
    EXPECT_EQ(barColors(*form), std::vector<TColor>(6, clBlack));
}

// Sends the click, the double click and the last release with the right button; the colour must
// stay at item 0, where a reset would move it to item 3.
TEST_F(FormFixture, RightDoubleClickDoesNotReset) {
    form->RadioGroupBarColor->SetItemIndex(0);
    QTest::mouseClick(sheet(), Qt::RightButton, {}, sheetBackground());
    QTest::mouseDClick(sheet(), Qt::RightButton, {}, sheetBackground());
    QTest::mouseRelease(sheet(), Qt::RightButton, {}, sheetBackground());
    EXPECT_EQ(form->RadioGroupBarColor->ItemIndex(), 0);
}

}  // namespace
