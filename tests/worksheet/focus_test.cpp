// Focus order: within every container the designed Tab order; and Tab walks the whole window in
// reading order, entering each radio group on its chosen item.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <algorithm>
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

// One row names a container and the children whose relative Tab order is checked; children missing
// from the list are ignored, not reported.
struct TabOrderRow {
    std::string name;  // the container
    std::vector<std::string> children;
};

class TabOrder : public FormTable<TabOrderRow> {};

// Walks Qt's focus chain once round, starting after the container, and keeps the listed direct
// children in the order met. A misspelt child name becomes a null pointer that no chain member
// equals, so the collected order comes out shorter and the comparison fails.
TEST_P(TabOrder, FollowsTheDesignedOrderWithinItsContainer) {
    const TabOrderRow& row = GetParam();
    QWidget* container = widgetNamed(*form, row.name);
    ASSERT_NE(container, nullptr);
    std::vector<QWidget*> listed;
    for (const std::string& name : row.children) listed.push_back(widgetNamed(*form, name));

    // The listed children in the order the focus chain meets them.
    std::vector<std::string> order;
    // The focus chain is a ring through the whole window, so meeting the container again ends the
    // walk; the null test covers a broken chain.
    for (QWidget* w = container->nextInFocusChain(); w && w != container;
         w = w->nextInFocusChain()) {
        // Grandchildren share the same chain. Without this test the fields of an inner group would
        // be mixed into the outer container's order.
        if (w->parentWidget() != container) continue;
        if (std::find(listed.begin(), listed.end(), w) == listed.end()) continue;
        order.push_back(focusName(*form, w));
    }
    EXPECT_EQ(order, row.children);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TabOrder,
    testing::Values(
        TabOrderRow{"Sheet", {"PanelButtons", "GroupBoxStart"}},
        TabOrderRow{"PanelButtons",
                    {"ButtonPrinterSetup", "ButtonPrintOut", "ButtonNew", "ButtonStart"}},
        TabOrderRow{
            "GroupBoxStart",
            {"GroupBoxMeasure", "GroupBoxRandom", "RadioGroupUnit", "ButtonRadioGroupStartClose"}},
        TabOrderRow{"GroupBoxMeasure",
                    {"CheckBoxMarginHorizontal", "GroupBoxScale", "RadioGroupBackGroundColor"}},
        TabOrderRow{"GroupBoxScale",
                    {"RadioGroupLine", "RadioGroupBoardCharacter", "GroupBoxMeasureRange"}},
        TabOrderRow{"GroupBoxMeasureRange", {"SpinEditMeasureMax", "SpinEditMeasureMin"}},
        TabOrderRow{"GroupBoxRandom",
                    {"GroupBoxLength", "GroupBoxStartPoint", "RadioGroupBarColor"}},
        TabOrderRow{"GroupBoxLength", {"GroupBoxMMRange", "RadioGroupDivisionRandom"}},
        TabOrderRow{"GroupBoxMMRange", {"SpinEditMMMax", "SpinEditMMMin"}},
        TabOrderRow{"GroupBoxStartPoint", {"SpinEditStandard", "SpinEditWidth"}}),
    rowName<TabOrderRow>);

// The controls that Tab visits after start-up, from the first button round to it again.
const std::vector<std::string> kTabWalk = {
    "ButtonPrinterSetup",
    "ButtonPrintOut",
    "ButtonNew",
    // ButtonStart is hidden while the panel is open.
    "CheckBoxMarginHorizontal",
    "RadioGroupLine[0]",
    "RadioGroupBoardCharacter[0]",
    "SpinEditMeasureMax",
    "SpinEditMeasureMin",
    "RadioGroupBackGroundColor[0]",
    "SpinEditMMMax",
    "SpinEditMMMin",
    "RadioGroupDivisionRandom[1]",
    "SpinEditStandard",
    "SpinEditWidth",
    "RadioGroupBarColor[3]",
    "RadioGroupUnit[0]",
    "ButtonRadioGroupStartClose",
    "ButtonPrinterSetup",
};

// kTabWalk holds 18 entries and the first is set by hand, so 17 Tab presses must bring the focus
// back to ButtonPrinterSetup.
TEST_F(FormFixture, TabWalksTheWindowInReadingOrder) {
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    form->ButtonPrinterSetup->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walk = {focusName(*form, QApplication::focusWidget())};
    for (std::size_t i = 1; i < kTabWalk.size(); ++i) {
        // The focus widget is looked up again for each press, because the key has to go to the
        // control that the previous press reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk.push_back(focusName(*form, QApplication::focusWidget()));
    }
    EXPECT_EQ(walk, kTabWalk);
}

// Uses the same list as the forward walk. Since it begins and ends with ButtonPrinterSetup, its
// reverse is also a full round from that button: the second stop is ButtonRadioGroupStartClose,
// the last but one ButtonPrintOut.
TEST_F(FormFixture, ShiftTabWalksBackwards) {
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    form->ButtonPrinterSetup->setFocus(Qt::BacktabFocusReason);
    std::vector<std::string> walk = {focusName(*form, QApplication::focusWidget())};
    for (std::size_t i = 1; i < kTabWalk.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        walk.push_back(focusName(*form, QApplication::focusWidget()));
    }
    // Reversing kTabWalk keeps both directions tied to one list, so a new control needs only one
    // entry there.
    std::vector<std::string> expected(kTabWalk.rbegin(), kTabWalk.rend());
    EXPECT_EQ(walk, expected);
}

}  // namespace
