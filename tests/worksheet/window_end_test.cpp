// The window's end: closing, deleting or quitting while a field still holds typed text runs
// no handler on a window that is going away. (The sanitizer build reports any call into a
// destroyed window as an error, which is what these tests guard against.)
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

#include "controls/spin_edit.h"
#include "named_rows.h"
#include "ruler/measure.h"
#include "settings_support.h"
#include "worksheet/form_oxtavel.h"

namespace {

using ::PrintTo;  // a failing row prints its name

enum class EndBy { Delete, CloseThenDelete, DeleteLater };

struct EndRow {
    std::string name;
    TSpinEdit* TFormOxtavel::*field;
    EndBy endBy;
};

class WindowEnd : public testing::TestWithParam<EndRow> {};

TEST_P(WindowEnd, WithUncommittedTypingRunsNoHandler) {
    const EndRow& row = GetParam();
    auto* form = new TFormOxtavel;
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TSpinEdit* field = form->*row.field;
    settings_test::TypeInto(field, QStringLiteral("37"));
    ASSERT_TRUE(field->HasPendingText());
    ASSERT_TRUE(field->hasFocus());

    // The field's handler, had it run, would have written the rulers: count what reaches
    // them once the window starts to go. The counter lives in the test, not in the window.
    int writesAfterEnd = 0;
    bool ended = false;
    for (TMeasure* ruler : form->Rulers())
        ruler->SetOnChange([&](QObject*) { writesAfterEnd += ended ? 1 : 0; });

    switch (row.endBy) {
        case EndBy::Delete:
            ended = true;
            delete form;
            break;
        case EndBy::CloseThenDelete:
            form->close();
            ended = true;
            delete form;
            break;
        case EndBy::DeleteLater: {
            QPointer<TFormOxtavel> watched(form);
            ended = true;
            form->deleteLater();
            EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
            break;
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(writesAfterEnd, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowEnd,
                         testing::Values(EndRow{"DeletedWhileTypingTheScaleMaximum",
                                                &TFormOxtavel::SpinEditMeasureMax, EndBy::Delete},
                                         EndRow{"ClosedThenDeletedWhileTypingTheLongestBar",
                                                &TFormOxtavel::SpinEditMMMax,
                                                EndBy::CloseThenDelete},
                                         EndRow{"DeletedLaterWhileTypingTheSpread",
                                                &TFormOxtavel::SpinEditWidth, EndBy::DeleteLater}),
                         rowName<EndRow>);

}  // namespace
