// The numbers behind the problems: the step, the rulers' scale range, the bars' length
// range, start point and spread. Values are whole millimetres. Handlers read every value
// anew at each step, because a correcting write runs the written field's handler to
// completion before the outer handler goes on.
#include <cmath>

#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"
#include "worksheet/radio_group.h"
#include "worksheet/spin_edit.h"

namespace {
constexpr int kSteps[] = {1, 2, 5, 10};  // millimetres, by item of the step choice
const char16_t* const kStepTexts[] = {u"刻み:1mm, ", u"刻み:2mm, ", u"刻み:5mm, ", u"刻み:10mm, "};

// value / step in real arithmetic, truncated toward zero, times step.
int roundDownToStep(int value, int step) {
    return int(std::trunc(double(value) / double(step))) * step;
}
}  // namespace

QString TFormOxtavel::stepPiece() const {
    const int index = RadioGroupDivisionRandom->ItemIndex();
    return index >= 0 && index < int(std::size(kStepTexts)) ? QString::fromUtf16(kStepTexts[index])
                                                            : QString();
}

QString TFormOxtavel::scaleMinPiece() const {
    return QStringLiteral("目盛の範囲:") + QString::number(SpinEditMeasureMin->Value());
}
QString TFormOxtavel::scaleMaxPiece() const {
    return QStringLiteral("～") + QString::number(SpinEditMeasureMax->Value()) +
           QStringLiteral("mm, ");
}
QString TFormOxtavel::barMinPiece() const {
    return QStringLiteral("最小値:") + QString::number(SpinEditMMMin->Value()) +
           QStringLiteral(", ");
}
QString TFormOxtavel::barMaxPiece() const {
    return QStringLiteral("棒の長さの最大値:") + QString::number(SpinEditMMMax->Value()) +
           QStringLiteral(", ");
}
QString TFormOxtavel::startPiece() const {
    return QStringLiteral("棒の始点:") + QString::number(SpinEditStandard->Value());
}
QString TFormOxtavel::spreadPiece() const {
    return QStringLiteral("±") + QString::number(SpinEditWidth->Value()) + QStringLiteral("mm,");
}

void TFormOxtavel::RadioGroupDivisionRandomClick(QObject* sender) {
    const int index = RadioGroupDivisionRandom->ItemIndex();
    if (index < 0 || index >= int(std::size(kSteps))) {
        ReDisplay(sender);
        return;
    }
    m_divisionStep = kSteps[index];
    for (TSpinEdit* edit : {SpinEditMMMin, SpinEditMMMax, SpinEditStandard, SpinEditWidth})
        edit->SetIncrement(m_divisionStep);
    if (SpinEditMMMin->Value() > m_divisionStep) SpinEditMMMin->SetValue(0);
    SpinEditMMMin->SetValue(roundDownToStep(SpinEditMMMin->Value(), m_divisionStep));
    SpinEditMMMax->SetValue(roundDownToStep(SpinEditMMMax->Value(), m_divisionStep));
    m_summary.StepText = stepPiece();
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMeasureMaxChange(QObject* sender) {
    const int scaleMax = SpinEditMeasureMax->Value();
    for (TMeasure* ruler : Rulers()) ruler->SetScaleMax(scaleMax);
    SpinEditMMMax->SetMaxValue(scaleMax);
    // The longest bar follows a lowered scale maximum, so no bar can end past the scale.
    if (SpinEditMMMax->Value() > scaleMax) SpinEditMMMax->SetValue(scaleMax);
    m_summary.ScaleMaxText = scaleMaxPiece();
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMeasureMinChange(QObject* sender) {
    const int scaleMin = SpinEditMeasureMin->Value();
    for (TMeasure* ruler : Rulers()) ruler->SetScaleMin(scaleMin);
    m_summary.ScaleMinText = scaleMinPiece();
    ReDisplay(sender);
    // New problems, so that no bar keeps starting left of the new scale.
    Renew(sender);
}

void TFormOxtavel::SpinEditMMMinChange(QObject* sender) {
    if (SpinEditMMMin->Value() > SpinEditMMMin->MaxValue())
        SpinEditMMMin->SetValue(SpinEditMMMin->MaxValue());
    if (SpinEditMMMin->Value() < SpinEditMeasureMin->Value())
        SpinEditMMMin->SetValue(SpinEditMeasureMin->Value());
    // Keep the longest bar at least one step longer, but never by undoing the scale-minimum
    // correction above: the two would otherwise correct each other for ever.
    const int value = SpinEditMMMin->Value();
    if ((SpinEditMMMax->Value() - value) / double(m_divisionStep) < 1 &&
        value - m_divisionStep >= SpinEditMeasureMin->Value())
        SpinEditMMMin->SetValue(value - m_divisionStep);
    m_summary.BarMinText = barMinPiece();
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMMMaxChange(QObject* sender) {
    if (SpinEditMMMax->Value() > SpinEditMMMax->MaxValue())
        SpinEditMMMax->SetValue(SpinEditMMMax->MaxValue());
    if (SpinEditMMMax->Value() > SpinEditMeasureMax->Value())
        SpinEditMMMax->SetValue(SpinEditMeasureMax->Value());
    // The mirror image: never raise it past the limits just enforced.
    const int value = SpinEditMMMax->Value();
    const int raised = value + m_divisionStep;
    if ((value - SpinEditMMMin->Value()) / double(m_divisionStep) < 1 &&
        raised <= SpinEditMMMax->MaxValue() && raised <= SpinEditMeasureMax->Value())
        SpinEditMMMax->SetValue(raised);
    m_summary.BarMaxText = barMaxPiece();
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditStandardChange(QObject* sender) {
    m_summary.StartText = startPiece();
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditWidthChange(QObject* sender) {
    if (SpinEditWidth->Value() > SpinEditStandard->Value())
        SpinEditWidth->SetValue(SpinEditStandard->Value());
    m_summary.SpreadText = spreadPiece();
    ReDisplay(sender);
    Renew(sender);
}
