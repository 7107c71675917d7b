#pragma once

// Helpers shared by the tests of problems, settings, start-up and random use of the window:
// a snapshot of a ruler's looks, the settings line as the controls' state gives it (written
// here from the rules of each piece, not taken from the form), a counter of problem draws
// and typing into a spin edit.

#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <array>
#include <ostream>
#include <string>

#include "controls/check_box.h"
#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/sheet_label.h"
#include "worksheet/string_grid.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace settings_test {

// Everything the appearance settings write to a ruler, and its scale.
struct RulerLook {
    TTypeCharacterCM figures;
    TTypeScaleInterval interval;
    TTypeUnitKind unit;
    TTypeFigureBothEnds figureEnds;
    TTypeScaleBothEnds scaleEnds;
    int marginLeft;   // pixels
    int marginRight;  // pixels
    int left;         // window pixels
    int width;        // pixels
    TColor barColor;
    TColor boardColor;
    int scaleMin;  // millimetres
    int scaleMax;  // millimetres

    bool operator==(const RulerLook&) const = default;
};

inline RulerLook LookOf(const TMeasure& r) {
    return {r.TypeCharacterCM(),
            r.TypeScaleInterval(),
            r.TypeUnitKind(),
            r.TypeFigureBothEnds(),
            r.TypeScaleBothEnds(),
            r.MarginHorizontalLeft(),
            r.MarginHorizontalRight(),
            r.Left(),
            r.Width(),
            r.BarColor(),
            r.BoardColor(),
            r.ScaleMin(),
            r.ScaleMax()};
}

inline void PrintTo(const RulerLook& l, std::ostream* os) {
    *os << "{figures " << int(l.figures) << ", interval " << int(l.interval) << ", unit "
        << int(l.unit) << ", ends " << int(l.figureEnds) << "/" << int(l.scaleEnds) << ", margins "
        << l.marginLeft << "/" << l.marginRight << ", left " << l.left << ", width " << l.width
        << ", bar 0x" << std::hex << l.barColor << ", board 0x" << l.boardColor << std::dec
        << ", scale " << l.scaleMin << ".." << l.scaleMax << "}";
}

// Ends and margins: with margins the ruler is 830 wide at x 32 with 15-pixel margins and both
// end types on; without, 800 wide at x 47, no margins, no ends. The scale stays at 47 .. 847.
inline void SetEnds(RulerLook& look, bool withMargins) {
    look.figureEnds = withMargins ? TTypeFigureBothEnds::fbeExist : TTypeFigureBothEnds::fbeNone;
    look.scaleEnds = withMargins ? TTypeScaleBothEnds::sbeExist : TTypeScaleBothEnds::sbeNone;
    look.marginLeft = look.marginRight = withMargins ? 15 : 0;
    look.left = withMargins ? 32 : 47;
    look.width = withMargins ? 830 : 800;
}

// The look of every ruler after the first start: figures every centimetre, 1 mm ticks,
// Japanese unit caption, margins and ends on, black bars on button-face boards, 0 .. 200.
inline RulerLook DefaultLook() {
    RulerLook look{TTypeCharacterCM::cm01Continue,
                   TTypeScaleInterval::si01,
                   TTypeUnitKind::ukJapanese,
                   {},
                   {},
                   0,
                   0,
                   0,
                   0,
                   clBlack,
                   clBtnFace,
                   0,
                   200};
    SetEnds(look, true);
    return look;
}

struct Bar {
    int length;
    int start;
    bool operator==(const Bar&) const = default;
};

inline void PrintTo(const Bar& bar, std::ostream* os) {
    *os << "{length " << bar.length << ", start " << bar.start << "}";
}

inline std::array<Bar, 6> BarsOf(const TFormOxtavel& form) {
    std::array<Bar, 6> bars{};
    const auto rulers = form.Rulers();
    for (std::size_t i = 0; i < 6; ++i)
        bars[i] = {rulers[i]->BarLength(), rulers[i]->BarStartPoint()};
    return bars;
}

// Items of the panel's choices, as the teacher reads them.
inline const QStringList& FigureItems() {
    static const QStringList items = {
        QStringLiteral("1cmごと、連続"), QStringLiteral("1cmごと、更新"),
        QStringLiteral("5cmごと、連続"), QStringLiteral("5cmごと、更新"),
        QStringLiteral("10cmごと"),      QStringLiteral("記号"),
        QStringLiteral("なし")};
    return items;
}
constexpr int kMillimetresByItem[] = {1, 2, 5, 10};  // tick interval and step choices
inline const QStringList& BarColorNames() {
    static const QStringList names = {QStringLiteral("赤"), QStringLiteral("青"),
                                      QStringLiteral("銀"), QStringLiteral("黒"),
                                      QStringLiteral("灰")};
    return names;
}
inline const QStringList& UnitNames() {
    static const QStringList names = {QStringLiteral("センチメートル"), QStringLiteral("cm"),
                                      QStringLiteral("cm"), QStringLiteral("なし")};
    return names;
}

// The settings line that the controls' present state gives, each piece in the form its own
// handler writes, joined in the line's order.
inline QString ExpectedSummary(const TFormOxtavel& f) {
    const auto mm = [](int item) { return QString::number(kMillimetresByItem[item]); };
    QString line;
    line += f.CheckBoxMarginHorizontal->Checked() ? QStringLiteral("両端の余白:あり, ")
                                                  : QStringLiteral("両端の余白:なし, ");
    line += QStringLiteral("線:") + mm(f.RadioGroupLine->ItemIndex()) + QStringLiteral("mmごと, ");
    line += QStringLiteral("目盛の数字・記号:") +
            FigureItems().at(f.RadioGroupBoardCharacter->ItemIndex()) + QStringLiteral(", ");
    line += QStringLiteral("目盛の範囲:") + QString::number(f.SpinEditMeasureMin->Value());
    line += QStringLiteral("～") + QString::number(f.SpinEditMeasureMax->Value()) +
            QStringLiteral("mm, ");
    line += f.RadioGroupBackGroundColor->ItemIndex() == 0 ? QStringLiteral("盤の色:clBtnFace,")
                                                          : QStringLiteral("盤の色:clWhite,");
    line += QStringLiteral("最小値:") + QString::number(f.SpinEditMMMin->Value()) +
            QStringLiteral(", ");
    line += QStringLiteral("棒の長さの最大値:") + QString::number(f.SpinEditMMMax->Value()) +
            QStringLiteral(", ");
    line += QStringLiteral("刻み:") + mm(f.RadioGroupDivisionRandom->ItemIndex()) +
            QStringLiteral("mm, ");
    line += QStringLiteral("棒の始点:") + QString::number(f.SpinEditStandard->Value());
    line += QStringLiteral("±") + QString::number(f.SpinEditWidth->Value()) + QStringLiteral("mm,");
    line += QStringLiteral("棒の色:") + BarColorNames().at(f.RadioGroupBarColor->ItemIndex()) +
            QStringLiteral(", ");
    line += QStringLiteral("単位:") + UnitNames().at(f.RadioGroupUnit->ItemIndex());
    return line;
}

// The line after the first start, and after a reset with every control at its default.
inline QString DefaultSummary() {
    return QStringLiteral(
        "両端の余白:あり, 線:1mmごと, 目盛の数字・記号:1cmごと、連続, 目盛の範囲:0～200mm, "
        "盤の色:clBtnFace,最小値:0, 棒の長さの最大値:200, 刻み:2mm, 棒の始点:0±0mm,"
        "棒の色:黒, 単位:センチメートル");
}

// Counts the sets of problems drawn. Every draw writes the start point of Measure6 last; the
// probe parks that start on the scale's maximum, which no draw in these tests produces, so
// each draw changes it and notifies once. The parked start is not a drawn problem: tests that
// count compare the table with rulers 1 to 5 only.
class RenewCounter {
public:
    explicit RenewCounter(TMeasure* ruler) : m_ruler(ruler) {
        park();
        m_ruler->SetOnChange([this](QObject*) {
            if (m_parking || m_ruler->BarStartPoint() == m_parked) return;
            ++m_count;
            park();
        });
    }
    ~RenewCounter() { m_ruler->SetOnChange({}); }
    RenewCounter(const RenewCounter&) = delete;
    RenewCounter& operator=(const RenewCounter&) = delete;

    int Count() const { return m_count; }
    void Reset() { m_count = 0; }

private:
    void park() {
        m_parking = true;
        m_parked = m_ruler->ScaleMax();
        m_ruler->SetBarStartPoint(m_parked);
        m_parking = false;
    }

    TMeasure* m_ruler;
    int m_parked = 0;
    bool m_parking = false;
    int m_count = 0;
};

// Replaces the field's display by what the keys type, without committing; the field's
// validator drops keys it refuses, as it does for the teacher.
inline void TypeInto(TSpinEdit* edit, const QString& keys) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, keys);
}

inline std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace settings_test
