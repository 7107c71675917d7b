#pragma once

// The worksheet window's tests share one fixture: a window per test, shown and active, and the
// window's components by their designed names.

#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/phrase_label.h"
#include "worksheet/sheet_label.h"
#include "worksheet/sheet_view.h"

namespace form_test {

// A button pressed by its mnemonic clicks 100 ms later; a modal dialog needs a moment to open.
inline constexpr int kEventTimeoutMs = 5000;

// ---------------------------------------------------------------------------------------------
// Components by their designed names. "Sheet" is the window's own drawing area, the parent of
// everything the window holds directly.

inline std::vector<std::pair<std::string, QWidget*>> namedWidgets(const TFormOxtavel& f) {
    return {
        {"Sheet", f.SheetView()},
        {"Measure1", f.Measure1},
        {"Measure2", f.Measure2},
        {"Measure3", f.Measure3},
        {"Measure4", f.Measure4},
        {"Measure5", f.Measure5},
        {"Measure6", f.Measure6},
        {"PanelButtons", f.PanelButtons},
        {"ButtonPrinterSetup", f.ButtonPrinterSetup},
        {"ButtonPrintOut", f.ButtonPrintOut},
        {"ButtonNew", f.ButtonNew},
        {"ButtonStart", f.ButtonStart},
        {"GroupBoxStart", f.GroupBoxStart},
        {"GroupBoxMeasure", f.GroupBoxMeasure},
        {"CheckBoxMarginHorizontal", f.CheckBoxMarginHorizontal},
        {"GroupBoxScale", f.GroupBoxScale},
        {"RadioGroupLine", f.RadioGroupLine},
        {"RadioGroupBoardCharacter", f.RadioGroupBoardCharacter},
        {"GroupBoxMeasureRange", f.GroupBoxMeasureRange},
        {"LabelMeasureMax", f.LabelMeasureMax},
        {"LabelMeasureMin", f.LabelMeasureMin},
        {"SpinEditMeasureMax", f.SpinEditMeasureMax},
        {"SpinEditMeasureMin", f.SpinEditMeasureMin},
        {"RadioGroupBackGroundColor", f.RadioGroupBackGroundColor},
        {"GroupBoxRandom", f.GroupBoxRandom},
        {"GroupBoxLength", f.GroupBoxLength},
        {"GroupBoxMMRange", f.GroupBoxMMRange},
        {"LabelThermoMax", f.LabelThermoMax},
        {"LabelThermoMIn", f.LabelThermoMIn},
        {"SpinEditMMMax", f.SpinEditMMMax},
        {"SpinEditMMMin", f.SpinEditMMMin},
        {"RadioGroupDivisionRandom", f.RadioGroupDivisionRandom},
        {"GroupBoxStartPoint", f.GroupBoxStartPoint},
        {"LabelRange", f.LabelRange},
        {"SpinEditStandard", f.SpinEditStandard},
        {"SpinEditWidth", f.SpinEditWidth},
        {"RadioGroupBarColor", f.RadioGroupBarColor},
        {"RadioGroupUnit", f.RadioGroupUnit},
        {"ButtonRadioGroupStartClose", f.ButtonRadioGroupStartClose},
    };
}

inline QWidget* widgetNamed(const TFormOxtavel& f, const std::string& name) {
    for (const auto& [n, w] : namedWidgets(f))
        if (n == name) return w;
    return nullptr;
}

template <typename T>
inline T* widgetNamedAs(const TFormOxtavel& f, const std::string& name) {
    return qobject_cast<T*>(widgetNamed(f, name));
}

inline std::vector<std::pair<std::string, TSheetLabel*>> namedSheetLabels(const TFormOxtavel& f) {
    return {
        {"Label00", f.Label00},
        {"LabelGappiNamae", f.LabelGappiNamae},
        {"Label001", f.Label001},
        {"LabelAnswer1", f.LabelAnswer1},
        {"LabelProjectName", f.LabelProjectName},
        {"LabelHyoudai1", f.LabelHyoudai1},
        {"LabelAnswer2", f.LabelAnswer2},
        {"LabelAnswer3", f.LabelAnswer3},
        {"LabelAnswer4", f.LabelAnswer4},
        {"LabelAnswer5", f.LabelAnswer5},
        {"LabelAnswer6", f.LabelAnswer6},
    };
}

inline TSheetLabel* sheetLabelNamed(const TFormOxtavel& f, const std::string& name) {
    for (const auto& [n, l] : namedSheetLabels(f))
        if (n == name) return l;
    return nullptr;
}

// The name of a widget that can hold the keyboard focus: a component, or a radio item as
// "Group[index]".
inline std::string focusName(const TFormOxtavel& f, const QWidget* w) {
    if (!w) return "(none)";
    for (const auto& [n, c] : namedWidgets(f)) {
        if (c == w) return n;
        if (auto* group = qobject_cast<TRadioGroup*>(c)) {
            for (int i = 0; i < group->Count(); ++i)
                if (group->Button(i) == w) return n + "[" + std::to_string(i) + "]";
        }
    }
    return std::string("(unnamed ") + w->metaObject()->className() + ")";
}

inline bool isDark(QRgb pixel) {
    return qGray(pixel) < 128;
}

// The smallest rectangle holding every dark pixel of the image (null if there is none).
inline QRect inkBounds(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isDark(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    return ink;
}

// A user's double click: press and release, then the second press that the window system
// reports as a double click, and its release.
inline void doubleClick(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Watches for a modal dialog of type Dialog: once it is open, hands it to act, which answers it
// (accepts, rejects or closes it). Gives up after timeoutMs, closing whatever modal window came
// instead, so that a test never hangs.
template <typename Dialog>
class ModalDialogWatcher {
public:
    explicit ModalDialogWatcher(std::function<void(Dialog&)> act, int timeoutMs = kEventTimeoutMs) {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, act, timeoutMs] {
            QWidget* active = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<Dialog*>(active)) {
                m_found = true;
                m_timer.stop();
                act(*dialog);
            } else if (++m_ticks > timeoutMs / kPollMs) {
                if (active) active->close();  // not the dialog expected: do not hang
                m_timer.stop();
            }
        });
        m_timer.start();
    }

    bool found() const { return m_found; }
    bool watching() const { return m_timer.isActive(); }
    void stop() { m_timer.stop(); }

private:
    static constexpr int kPollMs = 20;
    QTimer m_timer;
    bool m_found = false;
    int m_ticks = 0;
};

// ---------------------------------------------------------------------------------------------
// One window per test, shown and active, as a teacher sees it after start-up.

class FormFixture : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TFormOxtavel>();
        form->SetErrorReporter([this](const QString& message) { errors << message; });
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        windowActive = QTest::qWaitForWindowActive(form.get());
    }
    void TearDown() override { form.reset(); }

    QWidget* sheet() const { return form->SheetView(); }
    QScrollArea* scrollArea() const { return form->findChild<QScrollArea*>(); }
    // A point of the sheet with nothing on it: left of the rulers, between two answer blanks.
    static QPoint sheetBackground() { return {10, 300}; }

    void closePanel() { QTest::mouseClick(form->ButtonRadioGroupStartClose, Qt::LeftButton); }
    void openPanel() { QTest::mouseClick(form->ButtonStart, Qt::LeftButton); }
    void resetByDoubleClick() { doubleClick(sheet(), sheetBackground()); }

    // The component that a click at a point of the sheet reaches.
    QWidget* topAt(QPoint sheetPos) const { return sheet()->childAt(sheetPos); }

    std::unique_ptr<TFormOxtavel> form;
    bool windowActive = false;
    QStringList errors;
};

template <typename Row>
class FormTable : public FormFixture, public testing::WithParamInterface<Row> {};

}  // namespace form_test
