// The numbers behind the problems: the step, the rulers' scale range, the bars' length
// range, start point and spread. Values are whole millimetres. Handlers read every value
// anew at each step, because a correcting write runs the written field's handler to
// completion before the outer handler goes on.
#include <algorithm>
#include <cmath>

#include "controls/radio_group.h"
#include "controls/spin_edit.h"
#include "model/choices.h"
#include "model/summary.h"
#include "ruler/measure.h"
#include "worksheet/form_oxtavel.h"

namespace {
// value / step in real arithmetic, truncated toward zero, times step.
int roundDownToStep(int value, int step) {
    return int(std::trunc(double(value) / double(step))) * step;
}
}  // namespace

void TFormOxtavel::RadioGroupDivisionRandomClick(QObject* sender) {
    const TStepChoice* step = ChoiceAt(kStepChoices, RadioGroupDivisionRandom->ItemIndex());
    if (!step) {
        ReDisplay(sender);
        return;
    }
    m_divisionStep = step->step;
    for (TSpinEdit* edit : {SpinEditMMMin, SpinEditMMMax, SpinEditStandard, SpinEditWidth})
        edit->SetIncrement(m_divisionStep);
    if (SpinEditMMMin->Value() > m_divisionStep) SpinEditMMMin->SetValue(0);
    SpinEditMMMin->SetValue(roundDownToStep(SpinEditMMMin->Value(), m_divisionStep));
    SpinEditMMMax->SetValue(roundDownToStep(SpinEditMMMax->Value(), m_divisionStep));
    UpdatePiece(m_summary, TSettingId::Step, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMeasureMaxChange(QObject* sender) {
    const int scaleMax = SpinEditMeasureMax->Value();
    for (TMeasure* ruler : Rulers()) ruler->SetScaleMax(scaleMax);
    SpinEditMMMax->SetMaxValue(scaleMax);
    // The longest bar follows a lowered scale maximum, so no bar can end past the scale.
    if (SpinEditMMMax->Value() > scaleMax) SpinEditMMMax->SetValue(scaleMax);
    UpdatePiece(m_summary, TSettingId::ScaleMax, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMeasureMinChange(QObject* sender) {
    const int scaleMin = SpinEditMeasureMin->Value();
    for (TMeasure* ruler : Rulers()) ruler->SetScaleMin(scaleMin);
    UpdatePiece(m_summary, TSettingId::ScaleMin, CurrentSettings());
    ReDisplay(sender);
    // New problems, so that no bar keeps starting left of the new scale.
    Renew(sender);
}

void TFormOxtavel::SpinEditMMMinChange(QObject* sender) {
    if (SpinEditMMMin->Value() > SpinEditMMMin->MaxValue())
        SpinEditMMMin->SetValue(SpinEditMMMin->MaxValue());
    if (SpinEditMMMin->Value() < SpinEditMeasureMin->Value())
        SpinEditMMMin->SetValue(SpinEditMeasureMin->Value());
    // Keep the longest bar at least one step longer. A step down that passes the scale
    // minimum is raised back to it by the nested run; only when the longest bar is less than a
    // step above a scale minimum that the step down can pass would the two corrections undo
    // each other for ever, and then the scale minimum's correction stands.
    const int value = SpinEditMMMin->Value();
    const int scaleMin = SpinEditMeasureMin->Value();
    const bool endless = scaleMin > SpinEditMMMin->MinValue() &&
                         (SpinEditMMMax->Value() - scaleMin) / double(m_divisionStep) < 1;
    if ((SpinEditMMMax->Value() - value) / double(m_divisionStep) < 1 && !endless)
        SpinEditMMMin->SetValue(value - m_divisionStep);
    UpdatePiece(m_summary, TSettingId::LengthMin, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditMMMaxChange(QObject* sender) {
    if (SpinEditMMMax->Value() > SpinEditMMMax->MaxValue())
        SpinEditMMMax->SetValue(SpinEditMMMax->MaxValue());
    if (SpinEditMMMax->Value() > SpinEditMeasureMax->Value())
        SpinEditMMMax->SetValue(SpinEditMeasureMax->Value());
    // Only reachable while equal limits switch the field's clamping off (the scale maximum at
    // 0): a typed value below them would otherwise be raised a step at a time.
    if (SpinEditMMMax->Value() < SpinEditMMMax->MinValue())
        SpinEditMMMax->SetValue(SpinEditMMMax->MinValue());
    // The mirror image. A step up that passes the field's maximum is limited to it and stays;
    // only when the ceiling is less than a step above the shortest bar and the write is not
    // limited to that ceiling would the corrections undo each other for ever.
    const int value = SpinEditMMMax->Value();
    const int ceiling = std::min(SpinEditMMMax->MaxValue(), SpinEditMeasureMax->Value());
    const bool limitedToCeiling = SpinEditMMMax->MinValue() != SpinEditMMMax->MaxValue() &&
                                  ceiling == SpinEditMMMax->MaxValue();
    const bool endless =
        (ceiling - SpinEditMMMin->Value()) / double(m_divisionStep) < 1 && !limitedToCeiling;
    if ((value - SpinEditMMMin->Value()) / double(m_divisionStep) < 1 && !endless)
        SpinEditMMMax->SetValue(value + m_divisionStep);
    UpdatePiece(m_summary, TSettingId::LengthMax, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditStandardChange(QObject* sender) {
    UpdatePiece(m_summary, TSettingId::Start, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}

void TFormOxtavel::SpinEditWidthChange(QObject* sender) {
    if (SpinEditWidth->Value() > SpinEditStandard->Value())
        SpinEditWidth->SetValue(SpinEditStandard->Value());
    UpdatePiece(m_summary, TSettingId::Spread, CurrentSettings());
    ReDisplay(sender);
    Renew(sender);
}
