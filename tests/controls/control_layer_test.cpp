// The control layer's firing rules: what the program's writes and the user's input fire, how
// often, and what the handler reads while it runs.

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "named_rows.h"
#include "widget_points.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// Four items, so valid indexes run from 0 to 3, and the tables below count on it: a write of 9
// ends on 3, and Down on item 3 wraps to 0. The leading spaces belong to the text and must come
// back from Item() unchanged.
const QStringList kLineItems = {QStringLiteral(" 1mm"), QStringLiteral(" 2mm"),
                                QStringLiteral(" 5mm"), QStringLiteral("10mm")};
// Long enough for the handlers of an animated click (a mnemonic presses after 100 ms).
constexpr int kAnimatedClickTimeoutMs = 2000;

// A shown, active top-level window, as keyboard focus and mnemonics need one. A push button
// comes first in the focus chain, so focus can be taken away from the control under test.
class ControlWindow {
public:
    // m_window is declared before m_other, so it already exists when the button takes it as
    // parent; swapping the two members would break this. The window owns the button, so nothing
    // here deletes it.
    ControlWindow() : m_other(new QPushButton(QStringLiteral("other"), &m_window)) {
        m_window.resize(400, 300);
        // The bottom right corner of the 400 by 300 window, clear of the controls that the tests
        // place further up.
        m_other->setGeometry(300, 260, 90, 25);
    }

    // Parent for the control under test. Tests create the control before calling show(), because
    // Qt shows existing children with their window but leaves later ones hidden. A control on the
    // stack must be declared after the ControlWindow, so that it is destroyed first and leaves its
    // parent before the window deletes its remaining children.
    QWidget* window() { return &m_window; }
    QPushButton* other() { return m_other; }

    // Shows the window and waits until it is active; false if the platform refuses.
    bool show() {
        m_window.show();
        m_window.activateWindow();
        // Runs the event loop until the window system has made the window active. Callers assert
        // the result, since setFocus() gives no real focus in an inactive window and the key tests
        // would then fail for the wrong reason.
        return QTest::qWaitForWindowActive(&m_window);
    }

private:
    QWidget m_window;
    QPushButton* m_other;
};

// Asks the buttons themselves rather than ItemIndex(), so a group whose index and buttons disagree
// is noticed. Returning a list also exposes two buttons checked at once.
std::vector<int> checkedButtons(const TRadioGroup& group) {
    std::vector<int> checked;
    for (int i = 0; i < group.Count(); ++i) {
        if (group.Button(i)->isChecked()) checked.push_back(i);
    }
    return checked;
}

// The list checkedButtons() should give for an index: -1 gives an empty list, 2 gives {2}.
std::vector<int> onlyIndex(int index) {
    return index < 0 ? std::vector<int>{} : std::vector<int>{index};
}

// ---------------------------------------------------------------------------------------------
// Radio group

TEST(RadioGroup, StartsWithItemsAndNoChoice) {
    TRadioGroup group(QStringLiteral("線の間隔(&V)"), kLineItems);
    EXPECT_EQ(group.Count(), 4);
    EXPECT_EQ(group.Item(0), QStringLiteral(" 1mm"));
    EXPECT_EQ(group.Item(3), QStringLiteral("10mm"));
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(checkedButtons(group), std::vector<int>{});
}

// One program write: start is set before the handler is attached, then write is made with the
// handler listening. expectedIndex is the index after limiting, so it can differ from write.
struct RadioWriteRow {
    std::string name;
    int start;
    int write;
    int expectedIndex;
    int expectedCalls;
};

class RadioGroupWrite : public testing::TestWithParam<RadioWriteRow> {};

TEST_P(RadioGroupWrite, FiresOnlyOnChangeWithTheNewIndexReadable) {
    const RadioWriteRow& row = GetParam();
    TRadioGroup group(QStringLiteral("線の間隔(&V)"), kLineItems);
    // Done before SetOnClick, so the call that a start other than -1 would cause is not counted.
    group.SetItemIndex(row.start);
    ASSERT_EQ(group.ItemIndex(), row.start);

    // True just while SetItemIndex runs. The handler records it, which proves that the call comes
    // from inside the write and not later from the event loop.
    bool writing = false;
    std::vector<int> seen;
    std::vector<bool> seenInsideWrite;
    group.SetOnClick([&](QObject* sender) {
        EXPECT_EQ(sender, &group);
        seen.push_back(group.ItemIndex());
        seenInsideWrite.push_back(writing);
        // Checked inside the handler as well as afterwards: the buttons must already match the new
        // index when the handler runs, because a handler may read either.
        EXPECT_EQ(checkedButtons(group), onlyIndex(group.ItemIndex()));
    });
    writing = true;
    group.SetItemIndex(row.write);
    writing = false;

    EXPECT_EQ(group.ItemIndex(), row.expectedIndex);
    EXPECT_EQ(checkedButtons(group), onlyIndex(row.expectedIndex));
    // Checks the number of calls and the value read in one comparison: one call with index 2
    // expects {2}, no calls expects an empty list. The parentheses pick the count-and-value
    // constructor; braces would be taken as a list of elements.
    EXPECT_EQ(seen, std::vector<int>(std::size_t(row.expectedCalls), row.expectedIndex));
    EXPECT_EQ(seenInsideWrite, std::vector<bool>(std::size_t(row.expectedCalls), true));
}

// The index is limited first and compared with the current one afterwards. So 9 written over 0
// becomes 3 and fires, while 9 written over 3 also becomes 3 and is no change. Likewise -7 becomes
// -1, which clears the choice.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioGroupWrite,
    testing::Values(RadioWriteRow{"SameIndexFiresNothing", 1, 1, 1, 0},
                    RadioWriteRow{"NewIndexFiresOnce", 1, 2, 2, 1},
                    RadioWriteRow{"FirstChoiceFiresOnce", -1, 0, 0, 1},
                    RadioWriteRow{"AboveRangeIsLimitedToTheLastItem", 0, 9, 3, 1},
                    RadioWriteRow{"AboveRangeOnTheLastItemFiresNothing", 3, 9, 3, 0},
                    RadioWriteRow{"MinusOneClearsTheChoice", 2, -1, -1, 1},
                    RadioWriteRow{"BelowRangeIsLimitedToNone", 2, -7, -1, 1},
                    RadioWriteRow{"NoneToNoneFiresNothing", -1, -1, -1, 0}),
    rowName<RadioWriteRow>);

TEST(RadioGroup, HandlerThatWritesItsOwnGroupCompletesInsideTheWrite) {
    TRadioGroup group(QStringLiteral("色(&L)"), kLineItems);
    std::vector<std::string> trace;
    group.SetOnClick([&](QObject*) {
        const int index = group.ItemIndex();
        trace.push_back("enter " + std::to_string(index));
        // The nested write fires the handler again before this call returns. The condition ends
        // the recursion, since the inner run sees index 0 and writes nothing.
        if (index == 3) group.SetItemIndex(0);
        trace.push_back("leave " + std::to_string(index) + " reads " +
                        std::to_string(group.ItemIndex()));
    });

    group.SetItemIndex(3);

    // The inner run lies wholly between the outer enter and leave. The outer run entered with 3
    // but reads 0 when it leaves, so a handler must read ItemIndex() again after writing to its
    // own group.
    const std::vector<std::string> expected = {"enter 3", "enter 0", "leave 0 reads 0",
                                               "leave 3 reads 0"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(checkedButtons(group), std::vector<int>{0});
}

TEST(RadioGroup, ItemsShareTheHeightBelowTheCaptionInOneColumn) {
    ControlWindow window;
    TRadioGroup group(QStringLiteral("数字・記号(&G)"),
                      {"1cmごと、連続", "1cmごと、更新", "5cmごと、連続", "5cmごと、更新",
                       "10cmごと", "記号", "なし"},
                      window.window());
    group.setGeometry(7, 16, 130, 105);
    ASSERT_TRUE(window.show());

    // Checks the layout for a given group height from the font height and fixed margins. With a
    // font 14 pixels high and a group of 105, the client area runs from 15 to 101. Those 86 pixels
    // give seven items 12 each, which uses 84 and leaves one pixel above and one below.
    const auto checkColumn = [&](int groupHeight) {
        const int captionBottom = group.fontMetrics().height() + 1;
        const int clientBottom = groupHeight - 4;
        const int itemHeight = group.Button(0)->height();
        EXPECT_GT(itemHeight, 0);
        for (int i = 0; i < group.Count(); ++i) {
            const QRect r = group.Button(i)->geometry();
            SCOPED_TRACE(i);
            EXPECT_EQ(r.x(), 8);
            EXPECT_EQ(r.width(), group.width() - 10);
            EXPECT_EQ(r.height(), itemHeight);
            // Items follow each other without gaps, so the whole remainder of the division ends up
            // above the first and below the last.
            EXPECT_EQ(r.y(), group.Button(0)->y() + i * itemHeight);
        }
        // The column fills the client area but for less than one item's height, split evenly
        // above and below it.
        const int above = group.Button(0)->y() - captionBottom;
        // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the extra 1 is
        // taken off to get the number of free pixels below the column.
        const int below = clientBottom - group.Button(group.Count() - 1)->geometry().bottom() - 1;
        EXPECT_GE(above, 0);
        EXPECT_GE(below, 0);
        // Seven or more pixels left over would have been enough to make each of the seven items
        // one pixel higher.
        EXPECT_LT(above + below, group.Count());
        // An odd remainder cannot be halved, so the two sides may differ by one pixel.
        EXPECT_LE(std::abs(above - below), 1);
    };
    checkColumn(105);
    const int shortItem = group.Button(0)->height();

    // The group is visible, so Qt delivers the resize event within this call and the new layout
    // can be checked at once. With the 14 pixel font, 182 pixels are now shared and each item is
    // 26 high.
    group.resize(130, 201);
    checkColumn(201);
    EXPECT_GT(group.Button(0)->height(), shortItem);
}

// One mouse click: start is the choice the program made beforehand, clicked the item the user then
// presses.
struct RadioClickRow {
    std::string name;
    int start;
    int clicked;
    int expectedIndex;
    int expectedCalls;
};

class RadioGroupClick : public testing::TestWithParam<RadioClickRow> {};

TEST_P(RadioGroupClick, ChoosesAnotherItemAndFiresOnceAfterItemIndexHoldsIt) {
    const RadioClickRow& row = GetParam();
    ControlWindow window;
    TRadioGroup group(QStringLiteral("解答欄の単位(&I)"), kLineItems, window.window());
    group.setGeometry(10, 10, 161, 105);
    group.SetItemIndex(row.start);
    ASSERT_TRUE(window.show());
    std::vector<int> seen;
    group.SetOnClick([&](QObject*) { seen.push_back(group.ItemIndex()); });

    QRadioButton* target = group.Button(row.clicked);
    // Aims at the indicator because the button is nearly as wide as the group, and its middle may
    // lie beyond the text, where a click need not count.
    QTest::mouseClick(target, Qt::LeftButton, {},
                      indicatorCenter(target, QStyle::SE_RadioButtonIndicator));

    EXPECT_EQ(group.ItemIndex(), row.expectedIndex);
    EXPECT_EQ(checkedButtons(group), onlyIndex(row.expectedIndex));
    EXPECT_EQ(seen, std::vector<int>(std::size_t(row.expectedCalls), row.expectedIndex));
}

// Clicking the chosen item must leave it checked and fire nothing, since Qt reports a click there
// although the choice has not changed.
INSTANTIATE_TEST_SUITE_P(Table, RadioGroupClick,
                         testing::Values(RadioClickRow{"AnotherItemFiresOnce", 0, 2, 2, 1},
                                         RadioClickRow{"ChosenItemFiresNothing", 2, 2, 2, 0},
                                         RadioClickRow{"FirstChoiceFiresOnce", -1, 1, 1, 1}),
                         rowName<RadioClickRow>);

// start and focused are separate because a program write moves the choice but not the keyboard
// focus, so the two can be on different items when a key arrives.
struct RadioKeyRow {
    std::string name;
    int start;
    int focused;
    Qt::Key key;
    int expectedIndex;
    int expectedCalls;
};

class RadioGroupKey : public testing::TestWithParam<RadioKeyRow> {};

TEST_P(RadioGroupKey, MovesTheChoiceWithTheFocusAndFiresOnce) {
    const RadioKeyRow& row = GetParam();
    ControlWindow window;
    TRadioGroup group(QStringLiteral("刻み(&K)"), kLineItems, window.window());
    group.setGeometry(10, 10, 129, 113);
    group.SetItemIndex(row.start);
    ASSERT_TRUE(window.show());
    // Focus alone must not choose an item. The row SpaceChoosesTheFocusedItem depends on it: item
    // 0 has the focus with nothing chosen, and Space must still fire once.
    group.Button(row.focused)->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(group.Button(row.focused)->hasFocus());
    std::vector<int> seen;
    group.SetOnClick([&](QObject*) { seen.push_back(group.ItemIndex()); });

    QTest::keyClick(group.Button(row.focused), row.key);

    EXPECT_EQ(group.ItemIndex(), row.expectedIndex);
    EXPECT_EQ(checkedButtons(group), onlyIndex(row.expectedIndex));
    EXPECT_EQ(seen, std::vector<int>(std::size_t(row.expectedCalls), row.expectedIndex));
    // The focus has to follow the choice, or the next arrow key would start from the wrong item.
    EXPECT_EQ(QApplication::focusWidget(), group.Button(row.expectedIndex));
}

// Arrows move from the focused item, not from the chosen one: with item 2 chosen and item 0
// focused, Down gives 1 and not 3. Both ends wrap around.
INSTANTIATE_TEST_SUITE_P(
    Table, RadioGroupKey,
    testing::Values(RadioKeyRow{"DownChoosesTheNextItem", 1, 1, Qt::Key_Down, 2, 1},
                    RadioKeyRow{"UpChoosesThePreviousItem", 1, 1, Qt::Key_Up, 0, 1},
                    RadioKeyRow{"RightChoosesTheNextItem", 1, 1, Qt::Key_Right, 2, 1},
                    RadioKeyRow{"DownOnTheLastItemWrapsToTheFirst", 3, 3, Qt::Key_Down, 0, 1},
                    RadioKeyRow{"UpOnTheFirstItemWrapsToTheLast", 0, 0, Qt::Key_Up, 3, 1},
                    // The program chose item 2 while item 0 kept the focus.
                    RadioKeyRow{"DownFromAFocusedUnchosenItem", 2, 0, Qt::Key_Down, 1, 1},
                    RadioKeyRow{"SpaceChoosesTheFocusedItem", -1, 0, Qt::Key_Space, 0, 1},
                    RadioKeyRow{"SpaceOnTheChosenItemFiresNothing", 1, 1, Qt::Key_Space, 1, 0}),
    rowName<RadioKeyRow>);

TEST(RadioGroup, MnemonicMovesTheFocusToTheChosenItemAndArrowsThenChoose) {
    ControlWindow window;
    TRadioGroup group(QStringLiteral("線の間隔(&V)"), kLineItems, window.window());
    group.setGeometry(10, 10, 130, 105);
    ASSERT_TRUE(window.show());
    int calls = 0;
    group.SetOnClick([&](QObject*) { ++calls; });

    // The user chose item 0 (so it was the group's last focused item), then the program chose
    // item 2 and the focus went elsewhere.
    QTest::mouseClick(group.Button(0), Qt::LeftButton, {},
                      indicatorCenter(group.Button(0), QStyle::SE_RadioButtonIndicator));
    // The program's write leaves the focus history alone, so item 0 is still the one that had the
    // focus last. This sets apart going to the chosen item from going back to the last focused
    // one.
    group.SetItemIndex(2);
    window.other()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(window.other()->hasFocus());
    // The click and the program's write have fired by now; from here the count covers just the
    // mnemonic and the arrow key.
    calls = 0;

    // Sent to the window, which does not have the focus itself, so that Qt's shortcut handling
    // finds the V marked in the caption. Moving the focus must neither change the choice nor fire.
    QTest::keyClick(window.window(), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), group.Button(2));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(group.ItemIndex(), 2);

    // Shows where the focus really is: Down from item 2 gives 3, while from the earlier item 0 it
    // would have given 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(group.ItemIndex(), 3);
    EXPECT_EQ(calls, 1);
}

TEST(RadioGroup, TabEntersTheGroupOnTheChosenItem) {
    ControlWindow window;
    auto* before = new QPushButton(QStringLiteral("before"), window.window());
    before->setGeometry(10, 10, 80, 25);
    TRadioGroup group(QStringLiteral("色(&C)"), kLineItems, window.window());
    group.setGeometry(10, 40, 145, 113);
    // Places the group right after this button in the focus chain, so that a single Tab goes from
    // the button into the group.
    QWidget::setTabOrder(before, &group);
    ASSERT_TRUE(window.show());
    group.Button(0)->setFocus(Qt::OtherFocusReason);  // item 0 is the last focused item
    // The choice moves to item 3 while the focus stays on item 0, so Tab has two candidates and
    // must take the chosen one.
    group.SetItemIndex(3);
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(before->hasFocus());

    QTest::keyClick(before, Qt::Key_Tab);

    EXPECT_EQ(QApplication::focusWidget(), group.Button(3));
}

// ---------------------------------------------------------------------------------------------
// Check box

struct CheckWriteRow {
    std::string name;
    bool start;
    bool write;
    // 1 where start and write differ, 0 where they are equal.
    int expectedCalls;
};

class CheckBoxWrite : public testing::TestWithParam<CheckWriteRow> {};

TEST_P(CheckBoxWrite, FiresOnlyOnChangeWithTheNewStateReadable) {
    const CheckWriteRow& row = GetParam();
    TCheckBox box(QStringLiteral("両端の余白(&Y)"));
    box.SetChecked(row.start);
    bool writing = false;
    std::vector<bool> seen;
    box.SetOnClick([&](QObject* sender) {
        EXPECT_EQ(sender, &box);
        // Fails if the handler runs outside SetChecked, for example when the call is queued.
        EXPECT_TRUE(writing);
        seen.push_back(box.Checked());
    });

    writing = true;
    box.SetChecked(row.write);
    writing = false;

    EXPECT_EQ(box.Checked(), row.write);
    // Reads Qt's own state beside Checked(), so that the two cannot drift apart unnoticed.
    EXPECT_EQ(box.isChecked(), row.write);
    EXPECT_EQ(seen, std::vector<bool>(std::size_t(row.expectedCalls), row.write));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckBoxWrite,
    testing::Values(CheckWriteRow{"UncheckedToUncheckedFiresNothing", false, false, 0},
                    CheckWriteRow{"CheckedToCheckedFiresNothing", true, true, 0},
                    CheckWriteRow{"CheckingFiresOnce", false, true, 1},
                    CheckWriteRow{"UncheckingFiresOnce", true, false, 1}),
    rowName<CheckWriteRow>);

TEST(CheckBox, HandlerThatWritesItsOwnBoxCompletesInsideTheWrite) {
    TCheckBox box(QStringLiteral("両端の余白(&Y)"));
    std::vector<std::string> trace;
    box.SetOnClick([&](QObject*) {
        const bool checked = box.Checked();
        trace.push_back(checked ? "enter on" : "enter off");
        // Fires the handler again at once with the box off; that inner run writes nothing, so the
        // nesting ends after one level and the trace reads on, off, off, on.
        if (checked) box.SetChecked(false);
        trace.push_back(checked ? "leave on" : "leave off");
    });

    box.SetChecked(true);

    const std::vector<std::string> expected = {"enter on", "enter off", "leave off", "leave on"};
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(box.Checked());
}

// The three ways a user can toggle the box. Each must end in the same state with the same single
// call.
enum class UserToggle { MouseClick, SpaceKey, Mnemonic };

struct CheckUserRow {
    std::string name;
    bool start;
    UserToggle how;
};

class CheckBoxUser : public testing::TestWithParam<CheckUserRow> {};

TEST_P(CheckBoxUser, TogglesAndFiresOnceAfterTheNewState) {
    const CheckUserRow& row = GetParam();
    ControlWindow window;
    TCheckBox box(QStringLiteral("両端の余白(&Y)"), window.window());
    box.setGeometry(8, 16, 97, 17);
    box.SetChecked(row.start);
    ASSERT_TRUE(window.show());
    // Takes the focus off the box first, so that the mnemonic case can show that it brings the
    // focus there. The Space case sets the focus itself.
    window.other()->setFocus(Qt::OtherFocusReason);
    std::vector<bool> seen;
    box.SetOnClick([&](QObject*) { seen.push_back(box.Checked()); });

    switch (row.how) {
        case UserToggle::MouseClick:
            QTest::mouseClick(&box, Qt::LeftButton, {},
                              indicatorCenter(&box, QStyle::SE_CheckBoxIndicator));
            break;
        case UserToggle::SpaceKey:
            box.setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&box, Qt::Key_Space);
            break;
        case UserToggle::Mnemonic:
            QTest::keyClick(window.window(), Qt::Key_Y, Qt::AltModifier);
            // The mnemonic presses the box visibly, so the click lands a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, kAnimatedClickTimeoutMs));
            EXPECT_EQ(QApplication::focusWidget(), &box);
            break;
    }
    // Nothing else may arrive after the first run.
    QTest::qWait(50);

    EXPECT_EQ(box.Checked(), !row.start);
    // The braces make a list of one element, so this demands exactly one call, and that call must
    // already have read the toggled state.
    EXPECT_EQ(seen, std::vector<bool>{!row.start});
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckBoxUser,
    testing::Values(CheckUserRow{"ClickChecks", false, UserToggle::MouseClick},
                    CheckUserRow{"ClickUnchecks", true, UserToggle::MouseClick},
                    CheckUserRow{"SpaceChecks", false, UserToggle::SpaceKey},
                    CheckUserRow{"SpaceUnchecks", true, UserToggle::SpaceKey},
                    CheckUserRow{"AltMnemonicChecks", false, UserToggle::Mnemonic},
                    CheckUserRow{"AltMnemonicUnchecks", true, UserToggle::Mnemonic}),
    rowName<CheckUserRow>);

// ---------------------------------------------------------------------------------------------
// Spin edit: the program's writes

struct SpinWriteRow {
    std::string name;
    int minValue;
    int maxValue;
    int start;
    int write;
    // The value after clamping. The test also uses it as the expected text of the field.
    int expectedValue;
    int expectedCalls;
};

class SpinEditWrite : public testing::TestWithParam<SpinWriteRow> {};

TEST_P(SpinEditWrite, ClampsAndFiresOnlyWhenTheTextChanges) {
    const SpinWriteRow& row = GetParam();
    TSpinEdit spin;
    // The limits go in before the start value because SetValue clamps against the limits in force
    // at that moment, and a later change of limits does not touch the value.
    spin.SetMinValue(row.minValue);
    spin.SetMaxValue(row.maxValue);
    spin.SetValue(row.start);
    ASSERT_EQ(spin.Value(), row.start);
    bool writing = false;
    std::vector<int> seen;
    spin.SetOnChange([&](QObject* sender) {
        EXPECT_EQ(sender, &spin);
        EXPECT_TRUE(writing);
        // Text() and Value() must agree while the handler runs, not just after the write.
        EXPECT_EQ(spin.Text(), QString::number(spin.Value()));
        seen.push_back(spin.Value());
    });

    writing = true;
    spin.SetValue(row.write);
    writing = false;

    EXPECT_EQ(spin.Value(), row.expectedValue);
    EXPECT_EQ(spin.Text(), QString::number(row.expectedValue));
    EXPECT_EQ(spin.text(), QString::number(row.expectedValue));  // what the field shows
    EXPECT_FALSE(spin.HasPendingText());
    EXPECT_EQ(seen, std::vector<int>(std::size_t(row.expectedCalls), row.expectedValue));
}

// Clamping comes before the comparison with the shown text: 999 over 200 becomes 200 again and
// fires nothing. Equal limits mean no limits for program writes, so 250 stands with 0 and 0, and
// -7 stands with 5 and 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditWrite,
    testing::Values(SpinWriteRow{"NewValueFiresOnce", 0, 200, 0, 150, 150, 1},
                    SpinWriteRow{"SameTextFiresNothing", 0, 200, 150, 150, 150, 0},
                    SpinWriteRow{"AboveMaxClamps", 0, 200, 0, 250, 200, 1},
                    SpinWriteRow{"BelowMinClamps", 10, 200, 50, -5, 10, 1},
                    SpinWriteRow{"ClampedToTheShownTextFiresNothing", 0, 200, 200, 999, 200, 0},
                    SpinWriteRow{"LargestIntClamps", 0, 1000, 0, INT_MAX, 1000, 1},
                    SpinWriteRow{"SmallestIntClamps", 0, 1000, 500, INT_MIN, 0, 1},
                    SpinWriteRow{"EqualLimitsDoNotClampAbove", 0, 0, 0, 250, 250, 1},
                    SpinWriteRow{"EqualLimitsDoNotClampBelow", 5, 5, 5, -7, -7, 1},
                    SpinWriteRow{"NegativeWithinLimits", -50, 50, 0, -20, -20, 1}),
    rowName<SpinWriteRow>);

TEST(SpinEdit, LimitAndIncrementWritesNeitherClampNorFire) {
    TSpinEdit spin;
    spin.SetMaxValue(200);
    spin.SetValue(150);
    int calls = 0;
    spin.SetOnChange([&](QObject*) { ++calls; });

    spin.SetMaxValue(100);
    spin.SetIncrement(7);
    // The minimum is now above the maximum and the value 150 lies outside both, yet each is kept
    // as given. So the limits can be set in either order without a handler running on a
    // half-finished range.
    spin.SetMinValue(160);

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(spin.Value(), 150);
    EXPECT_EQ(spin.text(), QStringLiteral("150"));
    EXPECT_EQ(spin.MaxValue(), 100);
    EXPECT_EQ(spin.MinValue(), 160);
    EXPECT_EQ(spin.Increment(), 7);
}

TEST(SpinEdit, HandlerThatWritesItsOwnSpinEditCompletesInsideTheWrite) {
    TSpinEdit spin;
    spin.SetMaxValue(200);
    std::vector<std::string> trace;
    spin.SetOnChange([&](QObject*) {
        const int value = spin.Value();
        trace.push_back("enter " + std::to_string(value));
        // 100 is not above 100, so the inner run does not write again. The outer run then reads
        // the corrected 100 although it entered with 150.
        if (value > 100) spin.SetValue(100);
        trace.push_back("leave " + std::to_string(value) + " reads " +
                        std::to_string(spin.Value()));
    });

    spin.SetValue(150);

    const std::vector<std::string> expected = {"enter 150", "enter 100", "leave 100 reads 100",
                                               "leave 150 reads 100"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(spin.Value(), 100);
    EXPECT_EQ(spin.text(), QStringLiteral("100"));
}

TEST(SpinEdit, CommitWithNothingTypedDoesNothing) {
    TSpinEdit spin;
    spin.SetMaxValue(200);
    spin.SetValue(42);
    int calls = 0;
    spin.SetOnChange([&](QObject*) { ++calls; });

    // With no pending text, Commit() must not write the value again or fire, so it can be called
    // at any time before reading the value.
    spin.Commit();

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(spin.Value(), 42);
    EXPECT_FALSE(spin.HasPendingText());
}

struct ValidateRow {
    std::string name;
    QString input;
    QValidator::State expected;
};

class SpinEditValidate : public testing::TestWithParam<ValidateRow> {};

TEST_P(SpinEditValidate, AdmitsDigitsSignsAndTheDecimalPointOnly) {
    const ValidateRow& row = GetParam();
    TSpinEdit spin;
    // validate() takes its text by reference and could change it, hence a copy to compare with the
    // row afterwards.
    QString input = row.input;
    int pos = int(input.size());
    EXPECT_EQ(spin.validate(input, pos), row.expected);
    EXPECT_EQ(input, row.input);  // never rewritten, so Qt never reverts what was typed
}

// Acceptable is at most one leading sign followed by digits, whatever the size: 99999999999 passes
// here and is clamped at the commit. Intermediate is made of admitted characters but is not a
// whole number. Invalid holds a refused character, and Qt's line edit drops a key that leads to
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditValidate,
    testing::Values(ValidateRow{"Number", "120", QValidator::Acceptable},
                    ValidateRow{"SignedNumber", "-12", QValidator::Acceptable},
                    ValidateRow{"PlusSign", "+7", QValidator::Acceptable},
                    ValidateRow{"HugeNumber", "99999999999", QValidator::Acceptable},
                    ValidateRow{"Empty", "", QValidator::Intermediate},
                    ValidateRow{"LoneMinus", "-", QValidator::Intermediate},
                    ValidateRow{"LoneDecimalPoint", ".", QValidator::Intermediate},
                    ValidateRow{"Decimal", "1.5", QValidator::Intermediate},
                    ValidateRow{"TwoSigns", "+-3", QValidator::Intermediate},
                    ValidateRow{"TrailingSign", "3-", QValidator::Intermediate},
                    ValidateRow{"Letter", "1a", QValidator::Invalid},
                    ValidateRow{"Space", "1 2", QValidator::Invalid},
                    ValidateRow{"FullWidthDigit", QStringLiteral("１２"), QValidator::Invalid}),
    rowName<ValidateRow>);

// ---------------------------------------------------------------------------------------------
// Spin edit: the user's typing, committed on Enter, on leaving the field, or by Commit()

class SpinEditWindow : public testing::Test {
protected:
    void SetUp() override {
        // The window is the parent and deletes the spin edit, so the fixture keeps a plain
        // pointer.
        m_spin = new TSpinEdit(m_window.window());
        m_spin->setGeometry(40, 16, 49, 21);
        m_spin->SetMinValue(10);
        m_spin->SetMaxValue(200);
        m_spin->SetIncrement(10);
        // Written before the handler is attached, so m_seen starts empty. The tests below count on
        // this state: value 50, limits 10 and 200, steps of 10.
        m_spin->SetValue(50);
        m_spin->SetOnChange([this](QObject*) { m_seen.push_back(m_spin->Value()); });
        ASSERT_TRUE(m_window.show());
        m_spin->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(m_spin->hasFocus());
    }

    // Replaces the field's text by what the keys type; the validator drops refused keys.
    void type(const QString& keys) {
        m_spin->selectAll();
        // Empties the field, which the validator allows because empty text is Intermediate. The
        // keys then arrive one by one, each checked against the text so far.
        QTest::keyClick(m_spin, Qt::Key_Delete);
        QTest::keyClicks(m_spin, keys);
    }

    ControlWindow m_window;
    TSpinEdit* m_spin = nullptr;
    std::vector<int> m_seen;
};

TEST_F(SpinEditWindow, TypingFiresNothingUntilEnterThenFiresOnce) {
    type(QStringLiteral("15"));

    EXPECT_EQ(m_spin->text(), QStringLiteral("15"));
    EXPECT_TRUE(m_spin->HasPendingText());
    EXPECT_EQ(m_spin->Value(), 50);  // the committed text, not the display
    EXPECT_EQ(m_spin->Text(), QStringLiteral("50"));
    EXPECT_EQ(m_seen, std::vector<int>{});

    QTest::keyClick(m_spin, Qt::Key_Return);

    EXPECT_EQ(m_seen, std::vector<int>{15});
    EXPECT_EQ(m_spin->Value(), 15);
    EXPECT_FALSE(m_spin->HasPendingText());

    // The keypad's Enter is a different key code from Return. Both commit, and a second commit
    // with nothing typed in between fires nothing.
    QTest::keyClick(m_spin, Qt::Key_Enter);  // nothing typed since
    EXPECT_EQ(m_seen, std::vector<int>{15});
}

// The order must match the names in typedRowName(), which uses these values as array indexes.
enum class CommitBy { EnterKey, FocusLeaves, CommitCall };

struct TypedRow {
    std::string name;
    QString keys;
    QString display;  // what the field shows before the commit
    int expectedValue;
};

using TypedCase = std::tuple<TypedRow, CommitBy>;

// SpinEditWindow already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SpinEditTyped : public SpinEditWindow, public testing::WithParamInterface<TypedCase> {};

std::string typedRowName(const testing::TestParamInfo<TypedCase>& info) {
    static const char* const kBy[] = {"Enter", "FocusOut", "Commit"};
    // Gives names such as InRange_FocusOut. GoogleTest wants them unique and made of letters,
    // digits and underscores.
    return std::get<0>(info.param).name + "_" + kBy[int(std::get<1>(info.param))];
}

TEST_P(SpinEditTyped, CommitReadsClampsAndWritesThroughSetValue) {
    const auto& [row, commitBy] = GetParam();
    type(row.keys);
    // Checks what the validator let through before the commit: the keys a1b2 leave 12 in the
    // field.
    ASSERT_EQ(m_spin->text(), row.display);
    ASSERT_EQ(m_seen, std::vector<int>{});

    switch (commitBy) {
        case CommitBy::EnterKey:
            QTest::keyClick(m_spin, Qt::Key_Return);
            break;
        case CommitBy::FocusLeaves:
            m_window.other()->setFocus(Qt::TabFocusReason);
            ASSERT_FALSE(m_spin->hasFocus());
            break;
        case CommitBy::CommitCall:
            m_spin->Commit();
            break;
    }

    // 50 is the value SetUp() committed, so a row that ends on 50 must not fire.
    const bool changes = row.expectedValue != 50;
    EXPECT_EQ(m_seen, changes ? std::vector<int>{row.expectedValue} : std::vector<int>{});
    EXPECT_EQ(m_spin->Value(), row.expectedValue);
    // Holds even where nothing fires: 050 is shown as 50 again, and a dropped text such as 1.5
    // gives way to the committed 50.
    EXPECT_EQ(m_spin->text(), QString::number(row.expectedValue));
    EXPECT_FALSE(m_spin->HasPendingText());
}

// Sixteen texts, each committed in three ways, make 48 tests. Empty text reads as the minimum 10,
// while text that is no whole number is dropped. Numbers too large for an int still clamp by their
// sign, to 200 or 10.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditTyped,
    testing::Combine(
        testing::Values(TypedRow{"InRange", "120", "120", 120},
                        TypedRow{"PlusSign", "+120", "+120", 120},
                        TypedRow{"LeadingZeros", "0075", "0075", 75},
                        TypedRow{"SameNumberFiresNothing", "050", "050", 50},
                        TypedRow{"EmptyReadsAsMinValue", "", "", 10},
                        // No whole number: the committed 50 stands and nothing fires.
                        TypedRow{"LoneMinusIsDropped", "-", "-", 50},
                        TypedRow{"LonePlusIsDropped", "+", "+", 50},
                        TypedRow{"LoneDecimalPointIsDropped", ".", ".", 50},
                        TypedRow{"DecimalIsDropped", "1.5", "1.5", 50},
                        TypedRow{"TrailingPointIsDropped", "150.", "150.", 50},
                        TypedRow{"DoubleSignIsDropped", "--3", "--3", 50},
                        TypedRow{"LettersAreRefused", "a1b2", "12", 12},
                        TypedRow{"NegativeClampsToMin", "-5", "-5", 10},
                        TypedRow{"AboveMaxClamps", "250", "250", 200},
                        TypedRow{"HugeNumberClamps", "99999999999", "99999999999", 200},
                        TypedRow{"HugeNegativeClamps", "-99999999999", "-99999999999", 10}),
        testing::Values(CommitBy::EnterKey, CommitBy::FocusLeaves, CommitBy::CommitCall)),
    typedRowName);

TEST_F(SpinEditWindow, EqualLimitsStillClampWhatIsTyped) {
    // Equal limits switch off the clamping of program writes, not of typed input.
    m_spin->SetMinValue(5);
    m_spin->SetMaxValue(5);
    type(QStringLiteral("99999999999"));
    QTest::keyClick(m_spin, Qt::Key_Return);
    EXPECT_EQ(m_spin->Value(), 5);
    EXPECT_EQ(m_seen, std::vector<int>{5});
}

TEST_F(SpinEditWindow, HandlerCorrectingTheCommittedValueIsShown) {
    // Replaces the fixture's handler, so it has to record the value itself.
    m_spin->SetOnChange([this](QObject*) {
        m_seen.push_back(m_spin->Value());
        if (m_spin->Value() > 100) m_spin->SetValue(100);
    });
    type(QStringLiteral("150"));
    QTest::keyClick(m_spin, Qt::Key_Return);

    // The typed 150 is committed and reported first; the handler's own write then reports 100. The
    // field must end on the correction and not on the value that the commit began with.
    EXPECT_EQ(m_seen, (std::vector<int>{150, 100}));
    EXPECT_EQ(m_spin->Value(), 100);
    EXPECT_EQ(m_spin->text(), QStringLiteral("100"));
    EXPECT_FALSE(m_spin->HasPendingText());
}

TEST_F(SpinEditWindow, ProgramWriteReplacesUncommittedText) {
    type(QStringLiteral("77"));
    // 120 differs from the committed 50, so it fires once. The pending 77 is thrown away without
    // ever being reported.
    m_spin->SetValue(120);

    EXPECT_EQ(m_seen, std::vector<int>{120});
    EXPECT_EQ(m_spin->text(), QStringLiteral("120"));
    EXPECT_FALSE(m_spin->HasPendingText());

    QTest::keyClick(m_spin, Qt::Key_Return);  // the typed 77 is gone, nothing to commit
    EXPECT_EQ(m_seen, std::vector<int>{120});
    EXPECT_EQ(m_spin->Value(), 120);
}

enum class StepInput { UpKey, DownKey, UpButton, DownButton, WheelUp, WheelDown };

struct StepRow {
    std::string name;
    int start;
    StepInput input;
    int expectedValue;
    int expectedCalls;
};

class SpinEditStep : public SpinEditWindow, public testing::WithParamInterface<StepRow> {};

TEST_P(SpinEditStep, StepsByIncrementAndFiresAtOnce) {
    const StepRow& row = GetParam();
    // Fires when the start differs from 50, hence the clear() that follows.
    m_spin->SetValue(row.start);
    m_seen.clear();

    switch (row.input) {
        case StepInput::UpKey:
            QTest::keyClick(m_spin, Qt::Key_Up);
            break;
        case StepInput::DownKey:
            QTest::keyClick(m_spin, Qt::Key_Down);
            break;
        case StepInput::UpButton:
            QTest::mouseClick(m_spin, Qt::LeftButton, {},
                              spinButtonCenter(m_spin, QStyle::SC_SpinBoxUp));
            break;
        case StepInput::DownButton:
            QTest::mouseClick(m_spin, Qt::LeftButton, {},
                              spinButtonCenter(m_spin, QStyle::SC_SpinBoxDown));
            break;
        case StepInput::WheelUp:
        case StepInput::WheelDown: {
            const QPoint at = m_spin->rect().center();
            // 120 is Qt's unit for one notch of a wheel, so each wheel row makes a single step.
            const int delta = row.input == StepInput::WheelUp ? 120 : -120;
            QWheelEvent wheel(at, m_spin->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent straight to the spin edit, so the result does not depend on where the mouse
            // pointer is.
            QApplication::sendEvent(m_spin, &wheel);
            break;
        }
    }

    EXPECT_EQ(m_spin->Value(), row.expectedValue);
    EXPECT_EQ(m_seen, std::vector<int>(std::size_t(row.expectedCalls), row.expectedValue));
}

// A step that passes a limit stops on it: 195 + 10 gives 200 and 15 - 10 gives 10, each with one
// call. A step from the limit itself leaves the text as it was and fires nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinEditStep,
    testing::Values(StepRow{"UpKeyAddsIncrement", 50, StepInput::UpKey, 60, 1},
                    StepRow{"DownKeySubtractsIncrement", 50, StepInput::DownKey, 40, 1},
                    StepRow{"UpButtonAddsIncrement", 50, StepInput::UpButton, 60, 1},
                    StepRow{"DownButtonSubtractsIncrement", 50, StepInput::DownButton, 40, 1},
                    StepRow{"WheelUpAddsIncrement", 50, StepInput::WheelUp, 60, 1},
                    StepRow{"WheelDownSubtractsIncrement", 50, StepInput::WheelDown, 40, 1},
                    StepRow{"UpNearMaxClamps", 195, StepInput::UpKey, 200, 1},
                    StepRow{"UpAtMaxFiresNothing", 200, StepInput::UpKey, 200, 0},
                    StepRow{"DownNearMinClamps", 15, StepInput::DownButton, 10, 1},
                    StepRow{"DownAtMinFiresNothing", 10, StepInput::DownKey, 10, 0}),
    rowName<StepRow>);

TEST_F(SpinEditWindow, StepCommitsTypedTextFirst) {
    type(QStringLiteral("70"));
    QTest::keyClick(m_spin, Qt::Key_Up);

    // The step starts from the typed number: 70 is committed and reported, then 70 + 10 gives 80.
    // Starting from the old committed 50 would have given 60.
    EXPECT_EQ(m_seen, (std::vector<int>{70, 80}));
    EXPECT_EQ(m_spin->Value(), 80);
    EXPECT_EQ(m_spin->text(), QStringLiteral("80"));
}

TEST_F(SpinEditWindow, StepFromUnclampedValueWithEqualLimitsDoesNotOverflow) {
    // Equal limits switch off the clamping of program writes, which lets the value reach INT_MAX
    // and leaves the ends of the int range as the sole bounds for a step.
    m_spin->SetMinValue(0);
    m_spin->SetMaxValue(0);
    m_spin->SetValue(INT_MAX);
    m_spin->SetIncrement(INT_MAX);
    m_seen.clear();

    QTest::keyClick(m_spin, Qt::Key_Up);  // already the largest int: the text stays
    EXPECT_EQ(m_spin->Value(), INT_MAX);
    EXPECT_EQ(m_seen, std::vector<int>{});

    // 2147483647 less three times 2147483647 is -4294967294, below the smallest int, so the result
    // must stop at INT_MIN instead of wrapping round. All three increments count as one change
    // with one call.
    m_spin->stepBy(-3);  // three increments down saturates at the smallest int
    EXPECT_EQ(m_spin->Value(), INT_MIN);
    EXPECT_EQ(m_seen, std::vector<int>{INT_MIN});
}

}  // namespace
