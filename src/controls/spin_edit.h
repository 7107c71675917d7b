#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include "controls/notify_event.h"

// An integer edit box with up and down buttons.
//
// - Value() parses the committed text as a decimal integer with an optional sign; a text
//   that is not one reads as MinValue. Reading never clamps.
// - SetValue(v) clamps v into MinValue .. MaxValue (not at all while the two are equal),
//   formats it in decimal and, only if that text differs from the committed text, takes it
//   and runs OnChange at once, inside the call. Writing the text already there does nothing.
// - SetMinValue, SetMaxValue and SetIncrement store the number and nothing else: the value
//   is neither clamped nor redrawn and no handler runs.
// - The up and down buttons, the Up and Down keys and the wheel write Value() +/- Increment
//   through SetValue, at once.
// - Typing changes only the field's display. The typed text is committed on Enter, when the
//   focus leaves the field, or by Commit(): it is read (empty as MinValue), clamped into
//   the limits and written through SetValue. Text that is no whole number ("150.", "1.5",
//   a lone sign) is dropped: the field shows its committed text again and nothing runs.
//   Typing admits digits, the signs and the decimal separator.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Value() const;
    void SetValue(int value);
    int MinValue() const { return m_minValue; }
    void SetMinValue(int v) { m_minValue = v; }
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int v) { m_maxValue = v; }
    int Increment() const { return m_increment; }
    void SetIncrement(int v) { m_increment = v; }

    // The committed text, which Value() reads.
    const QString& Text() const { return m_text; }
    // True while the field shows typed text that is not committed yet.
    bool HasPendingText() const;
    // Commits typed text, if any (see above).
    void Commit();

    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int clamp(long long v) const;
    void showCommittedText();

    int m_minValue = 0;
    int m_maxValue = 100;
    int m_increment = 1;
    QString m_text = QStringLiteral("0");
    TNotifyEvent m_onChange;
};
