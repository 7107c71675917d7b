// Mnemonics: Alt with the underlined key presses a button, toggles the check box or moves the
// focus into a group.

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "form_fixture.h"
#include "named_rows.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using form_test::focusName;
using form_test::FormTable;
using form_test::kEventTimeoutMs;

// One case of the table: before, which may be null, prepares the form, and done is polled after
// the key. Both take the form as an argument because the table is filled before any form exists.
struct MnemonicRow {
    std::string name;
    Qt::Key key;
    std::function<void(TFormOxtavel&, const QString& dir)> before;
    std::function<bool(const TFormOxtavel&, const QString& dir)> done;
};

class Mnemonic : public FormTable<MnemonicRow> {};

TEST_P(Mnemonic, AltWithTheKeyActs) {
    const MnemonicRow& row = GetParam();
    // Shortcuts and QApplication::focusWidget() depend on an active window, so without one a row
    // would fail for reasons that have nothing to do with mnemonics.
    ASSERT_TRUE(windowActive) << "the platform does not activate the window";
    QTemporaryDir dir;
    if (row.before) row.before(*form, dir.path());
    // Start from a field that no mnemonic names.
    form->ButtonNew->setFocus(Qt::OtherFocusReason);
    // A condition that already holds would let the row pass even if the key did nothing.
    ASSERT_FALSE(row.done(*form, dir.path())) << "already done before the key";

    QTest::keyClick(form.get(), row.key, Qt::AltModifier);

    // qWaitFor runs the event loop while it polls, so work that the key only queues still gets
    // done; it returns as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.done(*form, dir.path()); }, kEventTimeoutMs))
        << "focus on " << focusName(*form, QApplication::focusWidget());
}

bool focusOn(const QWidget* w) {
    return QApplication::focusWidget() == w;
}

void markBarsUndrawn(TFormOxtavel& f, const QString&) {
    // An odd length: problems drawn on the 2 mm step are never odd.
    for (TMeasure* ruler : f.Rulers()) ruler->SetBarLength(1);
}

// One ruler still at the marker length is enough to fail, since 1 % 2 is 1; an even length such as
// 40 counts as redrawn.
bool newProblemsDrawn(const TFormOxtavel& f, const QString&) {
    for (TMeasure* ruler : f.Rulers())
        if (ruler->BarLength() % 2 != 0) return false;
    return true;
}

MnemonicRow focusRow(const std::string& name, Qt::Key key,
                     std::function<const QWidget*(const TFormOxtavel&)> target) {
    // The target is looked up in the form at each poll, and captured by value because the row
    // outlives this call.
    return {name, key, nullptr,
            [target](const TFormOxtavel& f, const QString&) { return focusOn(target(f)); }};
}

// Radio rows name the exact button that must take the focus: Button(1) for Alt+K and Button(3) for
// Alt+L, so focus that went to Button(0) regardless would fail them.
INSTANTIATE_TEST_SUITE_P(
    Table, Mnemonic,
    testing::Values(
        MnemonicRow{"AltNDrawsNewProblems", Qt::Key_N, markBarsUndrawn, newProblemsDrawn},
        MnemonicRow{"AltYTogglesTheEndMargins", Qt::Key_Y, nullptr,
                    [](const TFormOxtavel& f, const QString&) {
                        return !f.CheckBoxMarginHorizontal->Checked() &&
                               f.Measure1->MarginHorizontalLeft() == 0 &&
                               f.Measure6->MarginHorizontalLeft() == 0;
                    }},
        MnemonicRow{"AltXClosesThePanel", Qt::Key_X, nullptr,
                    [](const TFormOxtavel& f, const QString&) {
                        // isHidden() reads the widget's own state, so the answer does not depend
                        // on whether its parents are shown.
                        return f.GroupBoxStart->isHidden() && !f.ButtonStart->isHidden();
                    }},
        MnemonicRow{
            "AltSOpensTheClosedPanel", Qt::Key_S,
            [](TFormOxtavel& f, const QString&) {
                // Closes the panel through the handler directly; with the panel open the condition
                // would hold before the key.
                f.ButtonRadioGroupStartCloseClick(f.ButtonRadioGroupStartClose);
            },
            [](const TFormOxtavel& f, const QString&) { return !f.GroupBoxStart->isHidden(); }},
        MnemonicRow{"AltPPrintsAndDrawsNewProblems", Qt::Key_P,
                    [](TFormOxtavel& f, const QString& dir) {
                        // Printing into a PDF in the temporary folder needs no real printer and
                        // gives the row a file to look for.
                        f.Printer().setOutputFormat(QPrinter::PdfFormat);
                        f.Printer().setOutputFileName(dir + QStringLiteral("/sheet.pdf"));
                        markBarsUndrawn(f, dir);
                    },
                    [](const TFormOxtavel& f, const QString& dir) {
                        // A missing file has size 0, so this stays false until something has been
                        // printed.
                        return QFileInfo(dir + QStringLiteral("/sheet.pdf")).size() > 0 &&
                               newProblemsDrawn(f, dir);
                    }},
        focusRow("AltVEntersTheTickIntervalOnItsChoice", Qt::Key_V,
                 [](const TFormOxtavel& f) { return f.RadioGroupLine->Button(0); }),
        focusRow("AltGEntersTheFiguresOnItsChoice", Qt::Key_G,
                 [](const TFormOxtavel& f) { return f.RadioGroupBoardCharacter->Button(0); }),
        focusRow("AltREntersTheScaleRange", Qt::Key_R,
                 [](const TFormOxtavel& f) { return f.SpinEditMeasureMax; }),
        focusRow("AltCEntersTheBoardColourOnItsChoice", Qt::Key_C,
                 [](const TFormOxtavel& f) { return f.RadioGroupBackGroundColor->Button(0); }),
        focusRow("AltHEntersTheLengthRange", Qt::Key_H,
                 [](const TFormOxtavel& f) { return f.SpinEditMMMax; }),
        focusRow("AltKEntersTheStepOnItsChoice", Qt::Key_K,
                 [](const TFormOxtavel& f) { return f.RadioGroupDivisionRandom->Button(1); }),
        focusRow("AltTEntersTheStartPoint", Qt::Key_T,
                 [](const TFormOxtavel& f) { return f.SpinEditStandard; }),
        focusRow("AltLEntersTheBarColourOnItsChoice", Qt::Key_L,
                 [](const TFormOxtavel& f) { return f.RadioGroupBarColor->Button(3); }),
        focusRow("AltIEntersTheAnswerUnitOnItsChoice", Qt::Key_I,
                 [](const TFormOxtavel& f) { return f.RadioGroupUnit->Button(0); })),
    rowName<MnemonicRow>);

}  // namespace
