// The settings panel and its opening button: which of them shows after closing, opening and
// resetting, and which of them a click reaches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "named_rows.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::focusName;
using form_test::FormTable;

enum class Step { ClosePanel, OpenPanel, Reset };

struct VisibilityRow {
    std::string name;
    std::vector<Step> steps;
    bool panelShown;
    bool startButtonShown;
};

class PanelVisibility : public FormTable<VisibilityRow> {};

TEST_P(PanelVisibility, FollowsTheVisibilityTable) {
    const VisibilityRow& row = GetParam();
    for (Step step : row.steps) {
        switch (step) {
            case Step::ClosePanel:
                ASSERT_TRUE(form->ButtonRadioGroupStartClose->isVisible());
                closePanel();
                break;
            case Step::OpenPanel:
                ASSERT_TRUE(form->ButtonStart->isVisible());
                ASSERT_EQ(topAt(form->ButtonStart->geometry().center() + form->PanelButtons->pos()),
                          form->ButtonStart)
                    << "the opening button is covered";
                openPanel();
                break;
            case Step::Reset:
                resetByDoubleClick();
                break;
        }
    }
    EXPECT_EQ(form->GroupBoxStart->isVisible(), row.panelShown);
    EXPECT_EQ(form->ButtonStart->isVisible(), row.startButtonShown);
    EXPECT_TRUE(form->PanelButtons->isVisible());

    // Where the opening button lies, the click reaches the panel while it is open and the
    // button when the panel is closed and the button shown.
    QWidget* hit = topAt(form->ButtonStart->geometry().center() + form->PanelButtons->pos());
    if (row.panelShown) {
        EXPECT_TRUE(form->GroupBoxStart->isAncestorOf(hit)) << focusName(*form, hit);
    } else if (row.startButtonShown) {
        EXPECT_EQ(hit, form->ButtonStart) << focusName(*form, hit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PanelVisibility,
    testing::Values(
        VisibilityRow{"AfterStartUp", {}, true, false},
        VisibilityRow{"ClosingShowsTheOpeningButton", {Step::ClosePanel}, false, true},
        VisibilityRow{
            "OpeningLeavesTheButtonCovered", {Step::ClosePanel, Step::OpenPanel}, true, true},
        VisibilityRow{"ClosingAgainUncoversIt",
                      {Step::ClosePanel, Step::OpenPanel, Step::ClosePanel},
                      false,
                      true},
        VisibilityRow{"ResetWithThePanelOpen", {Step::Reset}, true, false},
        VisibilityRow{"ResetAfterReopeningHidesTheButton",
                      {Step::ClosePanel, Step::OpenPanel, Step::Reset},
                      true,
                      false},
        // The settings stay reachable: a reset hides the opening button only under the panel.
        VisibilityRow{
            "ResetWithThePanelClosedKeepsTheButton", {Step::ClosePanel, Step::Reset}, false, true}),
    rowName<VisibilityRow>);

}  // namespace
