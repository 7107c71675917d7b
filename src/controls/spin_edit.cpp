#include "controls/spin_edit.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

bool isTypable(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Reads "[+|-]digits"; anything else is no number. Digits beyond the range of an int saturate,
// so a typed 99999999999 reads as the largest int and is then clamped like any other value.
std::optional<int> parseInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // |INT_MIN|; the magnitude never grows beyond it, so the arithmetic cannot overflow.
    constexpr long long kMagnitudeLimit = -static_cast<long long>(std::numeric_limits<int>::min());
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        magnitude = std::min(kMagnitudeLimit, magnitude * 10 + (c - u'0'));
    }
    const long long value = negative ? -magnitude : magnitude;
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    showCommittedText();
    // Enter and leaving the field both end the editing; the typed text counts only then.
    connect(this, &QAbstractSpinBox::editingFinished, this, &TSpinEdit::Commit);
}

int TSpinEdit::Value() const {
    return parseInteger(m_text).value_or(m_minValue);
}

void TSpinEdit::SetValue(int value) {
    const QString text = QString::number(clamp(value));
    if (text == m_text) return;
    m_text = text;
    showCommittedText();
    FireHandler(m_onChange, this);
}

bool TSpinEdit::HasPendingText() const {
    return lineEdit()->text() != m_text;
}

void TSpinEdit::Commit() {
    if (!HasPendingText()) return;
    const QString typed = lineEdit()->text();
    // The field shows the committed text again before the write, so that the write's handler,
    // or a focus change inside it, finds nothing left to commit; the write then shows its own
    // text if it changes anything.
    showCommittedText();
    // A typing slip that is no whole number ("150.", "1.5", a lone sign) is not taken: the
    // committed value stands and nothing fires. A cleared field reads as the minimum.
    const std::optional<int> number =
        typed.isEmpty() ? std::optional<int>(m_minValue) : parseInteger(typed);
    if (!number) return;
    // What the user typed always ends within the field's limits, even while equal limits
    // switch off the clamping of the program's own writes.
    const int typedValue = *number;
    SetValue(m_minValue <= m_maxValue ? std::clamp(typedValue, m_minValue, m_maxValue)
                                      : typedValue);
}

void TSpinEdit::stepBy(int steps) {
    Commit();
    SetValue(clamp(static_cast<long long>(Value()) + static_cast<long long>(steps) * m_increment));
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const {
    for (const QChar c : std::as_const(input)) {
        if (!isTypable(c)) return QValidator::Invalid;
    }
    // Partial input such as "-" or "." must stay Intermediate, never Invalid: Qt would
    // otherwise refuse or revert it, and it is Commit() that decides what it reads as.
    return parseInteger(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    // The buttons never grey out: a step beyond a limit is clamped by SetValue instead.
    if (isReadOnly()) return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

int TSpinEdit::clamp(long long v) const {
    // Equal limits switch clamping off; limits the wrong way round still clamp below first.
    if (m_minValue != m_maxValue) {
        if (v < m_minValue) {
            v = m_minValue;
        } else if (v > m_maxValue) {
            v = m_maxValue;
        }
    }
    return int(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TSpinEdit::showCommittedText() {
    lineEdit()->setText(m_text);
}
