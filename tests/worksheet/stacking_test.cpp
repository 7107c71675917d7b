// Stacking: where two components overlap by design, the later one is on top and takes the mouse;
// the window's own components lie in the designed order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "named_rows.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::focusName;
using form_test::FormFixture;
using form_test::FormTable;
using form_test::widgetNamed;

// One overlap to check. The three names are looked up with widgetNamed when the test runs, so a
// misspelt one fails its row there and not at compile time. The container must be an ancestor of
// both components, because the point is mapped from it into each.
struct StackingRow {
    std::string name;
    std::string container;
    QPoint point;  // in the container's pixels, inside both components
    std::string top;
    std::string covered;
    bool startButtonShown;  // close and reopen the panel first
};

class Stacking : public FormTable<StackingRow> {};

TEST_P(Stacking, LaterComponentLiesAbove) {
    const StackingRow& row = GetParam();
    // The start button's overlap with the panel needs both shown at once, so the panel is closed
    // and opened again, and the asserts end the row if either is still hidden.
    if (row.startButtonShown) {
        closePanel();
        openPanel();
        ASSERT_FALSE(form->ButtonStart->isHidden());
        ASSERT_FALSE(form->GroupBoxStart->isHidden());
    }
    QWidget* container = widgetNamed(*form, row.container);
    QWidget* top = widgetNamed(*form, row.top);
    QWidget* covered = widgetNamed(*form, row.covered);
    // These asserts leave the test before a null pointer is used below.
    ASSERT_NE(container, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(covered, nullptr);
    // Both really are there.
    ASSERT_TRUE(covered->isVisible());
    ASSERT_TRUE(top->isVisible());
    // The point is turned into each component's own pixels. Were it outside the covered one, the
    // hit test below could pass without any overlap being tested.
    ASSERT_TRUE(covered->rect().contains(covered->mapFrom(container, row.point)));
    ASSERT_TRUE(top->rect().contains(top->mapFrom(container, row.point)));

    // childAt goes down to the innermost visible child, so the hit may be a control inside the top
    // component. That counts as reaching it.
    QWidget* hit = container->childAt(row.point);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == top || top->isAncestorOf(hit))
        << "reached " << focusName(*form, hit) << " instead of " << row.top;
}

// Sheet rows give sheet pixels, the others pixels of their group box, so {64, 28} is a different
// place in each box. The panel is probed over the six measures at x 500, every 112 pixels down:
// 90, 202, 314 and so on to 650.
INSTANTIATE_TEST_SUITE_P(
    Table, Stacking,
    testing::Values(
        StackingRow{
            "PanelButtonsOverMeasure1", "Sheet", {200, 66}, "PanelButtons", "Measure1", false},
        StackingRow{"ButtonNewOverMeasure1", "Sheet", {296, 53}, "ButtonNew", "Measure1", false},
        StackingRow{"PanelOverMeasure1", "Sheet", {500, 90}, "GroupBoxStart", "Measure1", false},
        StackingRow{"PanelOverMeasure2", "Sheet", {500, 202}, "GroupBoxStart", "Measure2", false},
        StackingRow{"PanelOverMeasure3", "Sheet", {500, 314}, "GroupBoxStart", "Measure3", false},
        StackingRow{"PanelOverMeasure4", "Sheet", {500, 426}, "GroupBoxStart", "Measure4", false},
        StackingRow{"PanelOverMeasure5", "Sheet", {500, 538}, "GroupBoxStart", "Measure5", false},
        StackingRow{"PanelOverMeasure6", "Sheet", {500, 650}, "GroupBoxStart", "Measure6", false},
        StackingRow{
            "PanelOverButtonRow", "Sheet", {409, 66}, "GroupBoxStart", "PanelButtons", false},
        StackingRow{
            "PanelOverShownStartButton", "Sheet", {371, 53}, "GroupBoxStart", "ButtonStart", true},
        StackingRow{"ScaleMaxFieldOverItsLabel",
                    "GroupBoxMeasureRange",
                    {64, 28},
                    "SpinEditMeasureMax",
                    "LabelMeasureMax",
                    false},
        StackingRow{"ScaleMinFieldOverItsLabel",
                    "GroupBoxMeasureRange",
                    {64, 60},
                    "SpinEditMeasureMin",
                    "LabelMeasureMin",
                    false},
        StackingRow{"LengthMaxFieldOverItsLabel",
                    "GroupBoxMMRange",
                    {64, 28},
                    "SpinEditMMMax",
                    "LabelThermoMax",
                    false},
        StackingRow{"LengthMinFieldOverItsLabel",
                    "GroupBoxMMRange",
                    {64, 60},
                    "SpinEditMMMin",
                    "LabelThermoMIn",
                    false},
        StackingRow{"SpreadFieldOverItsLabel",
                    "GroupBoxStartPoint",
                    {100, 28},
                    "SpinEditWidth",
                    "LabelRange",
                    false}),
    rowName<StackingRow>);

TEST_F(FormFixture, WindowComponentsStackInDesignedOrder) {
    // Bottom first, as in the layout: Measure2 .. Measure6, Measure1, the button row, the panel.
    std::vector<std::string> order;
    // Qt keeps child widgets in stacking order, bottom first, and raise() or lower() moves a
    // widget within this list. Hidden ones are listed too.
    for (QObject* child : sheet()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        const std::string name = focusName(*form, w);
        // rfind from position 0 matches only at the start of the name. Such children are left out,
        // so they don't disturb the comparison.
        if (name.rfind("(unnamed", 0) != 0) order.push_back(name);
    }
    const std::vector<std::string> designed = {"Measure2",     "Measure3",     "Measure4",
                                               "Measure5",     "Measure6",     "Measure1",
                                               "PanelButtons", "GroupBoxStart"};
    // The vectors must match in length too, so a missing or additional named child fails as well
    // as a swapped pair.
    EXPECT_EQ(order, designed);
}

}  // namespace
