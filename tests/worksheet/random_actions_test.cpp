// A teacher's random use of the window: thousands of clicks, spin-button presses, typed
// values, renews, resets and panel toggles from a fixed seed, with the window's rules checked
// after every one of them.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "settings_support.h"
#include "widget_points.h"
#include "worksheet/sheet_view.h"

namespace {

using settings_test::LookOf;
using settings_test::RulerLook;

// With the odds in act(), 3000 actions come to about 900 radio clicks, 720 typed entries, 240
// renews and 180 resets.
constexpr int kActions = 3000;
constexpr unsigned kActionSeed = 20240607;

// Drives one window through a long random session and judges it after each step. act() draws an
// action, sends it to the window and returns a description of it; broken() then recomputes from
// the controls what the rulers, the table and the settings line must show. Two things can't be
// read back from the controls and are carried between the two: m_marginsOn, the expected state of
// the ruler ends, and m_clickMissed. An action that changes either must update it in act(), or
// broken() will blame the window for a stale expectation.
class RandomUse : public testing::Test {
protected:
    // The window must be active before the first action, because simulated keys and focus changes
    // depend on it. The assertion ends the test here rather than letting later steps fail for that
    // reason.
    void SetUp() override {
        m_form.SetRandomSeed(8675309);
        m_form.show();
        m_form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_form));
    }

    // The list must not be empty: size() - 1 would wrap round to the largest size_t and the index
    // would run past the end.
    template <typename T>
    T pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(m_rng)];
    }
    // Both ends are included, so between(0, 99) has a hundred outcomes.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::vector<TRadioGroup*> radioGroups() const {
        return {m_form.RadioGroupLine,     m_form.RadioGroupBoardCharacter,
                m_form.RadioGroupUnit,     m_form.RadioGroupDivisionRandom,
                m_form.RadioGroupBarColor, m_form.RadioGroupBackGroundColor};
    }
    std::vector<TSpinEdit*> spinEdits() const {
        const auto edits = m_form.SpinEdits();
        return {edits.begin(), edits.end()};
    }

    // The settings are clicked as the teacher would: with the panel open.
    void openPanelIfClosed(std::ostringstream& what) {
        // isHidden() tells whether the panel itself was hidden, whatever the state of its parents.
        // The extra click is written into the description, so that the trail of a failure shows
        // it, but it does not count as an action of its own.
        if (!m_form.GroupBoxStart->isHidden()) return;
        QTest::mouseClick(m_form.ButtonStart, Qt::LeftButton);
        what << "open panel, ";
    }

    QString randomText() {
        // Entries that are no whole number, are unfinished, or lie far out of range. 99999999999
        // does not even fit a 32-bit int, whereas 99999999 does and is merely too large for a
        // field.
        static const std::vector<QString> odd = {QString(),
                                                 QStringLiteral("-"),
                                                 QStringLiteral("+"),
                                                 QStringLiteral("."),
                                                 QStringLiteral("1.5"),
                                                 QStringLiteral("--3"),
                                                 QStringLiteral("abc"),
                                                 QStringLiteral("-0"),
                                                 QStringLiteral("99999999"),
                                                 QStringLiteral("-99999999"),
                                                 QStringLiteral("99999999999"),
                                                 QStringLiteral("+-7")};
        // A quarter of the texts are odd ones, a quarter are numbers that may fall well outside a
        // field's range, and the remaining half are 0 to 210, near the scales in use, so that many
        // entries are accepted and change the settings.
        switch (between(0, 3)) {
            case 0:
                return pick(odd);
            case 1:
                return QString::number(between(-60, 1300));
            default:
                return QString::number(between(0, 210));
        }
    }

    std::string act() {
        std::ostringstream what;
        // One draw out of a hundred chooses the action: 30 radio clicks, 6 margin box clicks, 20
        // steps, 24 typed entries, 8 renews, 6 resets and 6 panel toggles. Each bound below is the
        // running total, so changing one share moves the next one too.
        const int kind = between(0, 99);
        if (kind < 30) {
            openPanelIfClosed(what);
            TRadioGroup* group = pick(radioGroups());
            const int item = between(0, group->Count() - 1);
            // Read before the click, since afterwards the old choice is gone and a click on the
            // item already chosen could not be told from a change.
            const int before = group->ItemIndex();
            const bool figures = group == m_form.RadioGroupBoardCharacter;
            QRadioButton* button = group->Button(item);
            // Aimed at the indicator, because a click without a position goes to the middle of the
            // widget.
            QTest::mouseClick(button, Qt::LeftButton, {},
                              indicatorCenter(button, QStyle::SE_RadioButtonIndicator));
            what << "click item " << item << " of " << group->title().toStdString();
            // This holds also for an item that was already chosen: a radio click must leave its
            // item selected.
            if (group->ItemIndex() != item) m_clickMissed = true;
            // Only a real change of the labelling rewrites the margins: items 0 to 4 turn them on,
            // 5 and 6 turn them off. Clicking the current item again leaves the last writer's
            // state, for example margins switched off by the box.
            if (figures && item != before) m_marginsOn = item < 5;
        } else if (kind < 36) {
            openPanelIfClosed(what);
            TCheckBox* box = m_form.CheckBoxMarginHorizontal;
            const bool before = box->Checked();
            QTest::mouseClick(box, Qt::LeftButton, {},
                              indicatorCenter(box, QStyle::SE_CheckBoxIndicator));
            what << "click margin box";
            // Unlike a radio item, a check box must change with each click, so an unchanged state
            // means that the click missed.
            if (box->Checked() == before) m_clickMissed = true;
            m_marginsOn = box->Checked();
        } else if (kind < 56) {
            openPanelIfClosed(what);
            TSpinEdit* edit = pick(spinEdits());
            what << "step field " << fieldIndex(edit) << " by ";
            // Cases 0 to 3 go through real key and mouse events; 4 and 5 share the direct call,
            // which can also step by several at once, backwards or by zero.
            switch (between(0, 5)) {
                case 0:
                    QTest::keyClick(edit, Qt::Key_Up);
                    what << "Up key";
                    break;
                case 1:
                    QTest::keyClick(edit, Qt::Key_Down);
                    what << "Down key";
                    break;
                case 2:
                    QTest::mouseClick(edit, Qt::LeftButton, {},
                                      spinButtonCenter(edit, QStyle::SC_SpinBoxUp));
                    what << "up button";
                    break;
                case 3:
                    QTest::mouseClick(edit, Qt::LeftButton, {},
                                      spinButtonCenter(edit, QStyle::SC_SpinBoxDown));
                    what << "down button";
                    break;
                default: {
                    const int steps = between(-3, 3);
                    edit->stepBy(steps);
                    what << "stepBy " << steps;
                }
            }
        } else if (kind < 80) {
            openPanelIfClosed(what);
            TSpinEdit* edit = pick(spinEdits());
            const QString text = randomText();
            settings_test::TypeInto(edit, text);
            what << "type \"" << text.toStdString() << "\" into field " << fieldIndex(edit);
            // One draw in five leaves the text uncommitted, one moves the focus to another field,
            // and three press Enter.
            switch (between(0, 4)) {
                case 0:
                    // Left as typed: moving the focus, a renew or a reset commits it later.
                    what << ", no commit";
                    break;
                case 1: {
                    TSpinEdit* other = pick(spinEdits());
                    if (other != edit) {
                        other->setFocus(Qt::TabFocusReason);
                        what << ", focus to field " << fieldIndex(other);
                        break;
                    }
                    // The second field drawn was the same one, so no focus would move; Enter
                    // commits the text instead.
                    [[fallthrough]];
                }
                default:
                    QTest::keyClick(edit, Qt::Key_Return);
                    what << ", Enter";
            }
        } else if (kind < 88) {
            QTest::mouseClick(m_form.ButtonNew, Qt::LeftButton);
            what << "renew";
        } else if (kind < 94) {
            // Both are read before the double click, because the reset itself changes them. If the
            // box was checked and the labelling was item 0, there is nothing for the reset to
            // rewrite and the expectation stays as it was.
            const bool boxWasChecked = m_form.CheckBoxMarginHorizontal->Checked();
            const int figuresWere = m_form.RadioGroupBoardCharacter->ItemIndex();
            QTest::mouseDClick(m_form.SheetView(), Qt::LeftButton, {}, QPoint(10, 300));
            what << "reset";
            if (!boxWasChecked || figuresWere != 0) m_marginsOn = true;
        } else {
            if (m_form.GroupBoxStart->isHidden()) {
                QTest::mouseClick(m_form.ButtonStart, Qt::LeftButton);
                what << "open panel";
            } else {
                QTest::mouseClick(m_form.ButtonRadioGroupStartClose, Qt::LeftButton);
                what << "close panel";
            }
        }
        return what.str();
    }

    int fieldIndex(const TSpinEdit* edit) const {
        // The position in SpinEdits() names the field in messages; a pointer that is not in the
        // list would give the number of fields.
        const auto edits = m_form.SpinEdits();
        return int(std::find(edits.begin(), edits.end(), edit) - edits.begin());
    }

    // Every rule of the window, as text; empty when all hold.
    std::string broken() const {
        // Violations are gathered rather than stopping at the first, since several together often
        // point to one cause.
        std::ostringstream out;
        const TFormOxtavel& f = m_form;
        if (m_clickMissed) out << "a click did not reach its control; ";

        // A field with text still being typed is judged by its last committed value.
        for (const TSpinEdit* edit : f.SpinEdits()) {
            if (edit->Value() < edit->MinValue() || edit->Value() > edit->MaxValue())
                out << "field " << fieldIndex(edit) << " holds " << edit->Value() << " outside "
                    << edit->MinValue() << ".." << edit->MaxValue() << "; ";
        }
        if (f.SpinEditMMMax->MaxValue() != f.SpinEditMeasureMax->Value())
            out << "longest bar's maximum " << f.SpinEditMMMax->MaxValue()
                << " is not the scale maximum; ";
        const int step = settings_test::kMillimetresByItem[f.RadioGroupDivisionRandom->ItemIndex()];
        if (f.DivisionStep() != step) out << "step " << f.DivisionStep() << " not " << step << "; ";
        for (const TSpinEdit* edit :
             {f.SpinEditMMMin, f.SpinEditMMMax, f.SpinEditStandard, f.SpinEditWidth}) {
            if (edit->Increment() != step)
                out << "field " << fieldIndex(edit) << " steps by " << edit->Increment() << "; ";
        }

        // The rulers: one look for all six, and the one the controls give.
        const auto rulers = f.Rulers();
        // All rulers are compared with the first, so checking the first against the controls below
        // covers all six.
        const RulerLook first = LookOf(*rulers[0]);
        for (const TMeasure* ruler : rulers)
            if (!(LookOf(*ruler) == first)) out << "rulers differ in their looks; ";
        // Starting from a copy means that only the members overwritten below are tested; anything
        // else in the look compares equal to itself.
        RulerLook expected = first;
        const TTypeCharacterCM figures[] = {
            TTypeCharacterCM::cm01Continue, TTypeCharacterCM::cm01New,
            TTypeCharacterCM::cm05Continue, TTypeCharacterCM::cm05New,
            TTypeCharacterCM::cm10,         TTypeCharacterCM::cmSign,
            TTypeCharacterCM::cmNone};
        const TTypeScaleInterval intervals[] = {TTypeScaleInterval::si01, TTypeScaleInterval::si02,
                                                TTypeScaleInterval::si05, TTypeScaleInterval::si10};
        // Items 1 and 2 share a unit kind on the ruler, so the table has to keep both entries to
        // stay aligned with the radio items.
        const TTypeUnitKind units[] = {TTypeUnitKind::ukJapanese, TTypeUnitKind::ukEnglish,
                                       TTypeUnitKind::ukEnglish, TTypeUnitKind::ukNone};
        const TColor bars[] = {clRed, clBlue, clSilver, clBlack, clGray};
        expected.figures = figures[f.RadioGroupBoardCharacter->ItemIndex()];
        expected.interval = intervals[f.RadioGroupLine->ItemIndex()];
        expected.unit = units[f.RadioGroupUnit->ItemIndex()];
        expected.barColor = bars[f.RadioGroupBarColor->ItemIndex()];
        expected.boardColor = f.RadioGroupBackGroundColor->ItemIndex() == 0 ? clBtnFace : clWhite;
        // The ends follow m_marginsOn and not the box, because the labelling choice writes them as
        // well and the later of the two wins.
        settings_test::SetEnds(expected, m_marginsOn);
        if (!(first == expected)) {
            std::ostringstream look;
            settings_test::PrintTo(first, &look);
            out << "rulers show " << look.str() << " against the controls; ";
        }

        // The problems: on the scale as far as the ruler allows, and in the table.
        const int farEnd = std::min(f.SpinEditMMMax->Value(), f.Measure1->ScaleMax());
        for (int c = 1; c <= 6; ++c) {
            const TMeasure& r = *rulers[c - 1];
            const int lo = r.ScaleMin();
            const int hi = r.ScaleMax();
            const int start = r.BarStartPoint();
            const int length = r.BarLength();
            if (lo >= hi) out << "ruler " << c << " scale " << lo << ".." << hi << "; ";
            if (length < lo || length > hi)
                out << "ruler " << c << " length " << length << " off " << lo << ".." << hi << "; ";
            // The smallest problem starts at lo and is lo long, so it ends at 2 * lo. With lo 40
            // and farEnd 200 it ends at 80 and fits; with lo 110 it would end at 220, and then the
            // only bar accepted is start 110, length 110.
            const bool fits = 2 * lo <= farEnd;
            if (fits && (start < lo || start + length > farEnd))
                out << "ruler " << c << " bar " << start << "+" << length << " off " << lo << ".."
                    << farEnd << "; ";
            if (!fits && (start != lo || length != lo))
                out << "ruler " << c << " bar " << start << "+" << length << " not the shortest at "
                    << lo << "; ";
            if (f.StringGrid1->Cells(c, 1) != QString::number(length) ||
                f.StringGrid1->Cells(c, 2) != QString::number(start))
                out << "table column " << c << " differs from its ruler; ";
        }

        if (f.GroupBoxStart->isHidden() && f.ButtonStart->isHidden())
            out << "neither the settings panel nor its button is shown; ";
        // The line is rebuilt from the controls' present state, so a handler that forgets to
        // refresh it shows up after the very action that made it stale.
        const QString line = settings_test::ExpectedSummary(f);
        if (f.LabelHyoudai1->Caption() != line)
            out << "line\n  " << f.LabelHyoudai1->Caption().toStdString() << "\nexpected\n  "
                << line.toStdString() << "\n";
        return out.str();
    }

    TFormOxtavel m_form;
    // Separate from the window's own seed, so the choice of actions does not depend on how many
    // numbers the window draws. Adding or removing a draw in act() changes every action after it.
    std::mt19937 m_rng{kActionSeed};
    bool m_marginsOn = true;  // which of the margin box and the labelling choice wrote last
    // Never cleared: one missed click is enough to end the run.
    bool m_clickMissed = false;
};

TEST_F(RandomUse, EveryRuleHoldsAfterEveryAction) {
    std::deque<std::string> recent;
    int typed = 0;
    for (int i = 0; i < kActions; ++i) {
        const std::string what = act();
        if (what.find("type") != std::string::npos) ++typed;
        recent.push_back(std::to_string(i) + ": " + what);
        // Twelve actions are enough context to replay by hand without flooding the message.
        if (recent.size() > 12) recent.pop_front();
        const std::string problems = broken();
        if (!problems.empty()) {
            std::string trail;
            for (const std::string& line : recent) trail += "\n  " + line;
            // FAIL returns from the test, so only the first broken state is reported and not its
            // consequences.
            FAIL() << "after action " << i << ": " << problems << "\nlast actions:" << trail;
        }
    }
    // Guards the test itself: about 720 typed entries are expected, and 300 or fewer would mean
    // that the odds had drifted and typing was hardly tried.
    EXPECT_GT(typed, kActions / 10);
}

}  // namespace
