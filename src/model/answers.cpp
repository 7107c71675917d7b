#include "model/answers.h"

#include <cstdint>

namespace {

constexpr int kUnitCentimetresAndMillimetres = 2;
constexpr int kUnitNone = 3;

// A length split for writing: the sign apart, then whole centimetres and the millimetres left.
// 64 bits so that the magnitude of any int, and the sum of two, is exact.
struct Split {
    QString sign;
    std::int64_t centimetres;
    std::int64_t millimetres;
};

Split split(std::int64_t lengthMm) {
    const bool negative = lengthMm < 0;
    const std::int64_t magnitude = negative ? -lengthMm : lengthMm;
    return {negative ? QStringLiteral("-") : QString(), magnitude / 10, magnitude % 10};
}

// "12.4", "12", "0".
QString centimetreText(std::int64_t lengthMm) {
    const Split s = split(lengthMm);
    QString text = s.sign + QString::number(s.centimetres);
    if (s.millimetres != 0) text += u'.' + QString::number(s.millimetres);
    return text;
}

// "12cm4mm", "12cm" when whole, "4mm" under a centimetre, "0cm" for nothing.
QString readingText(std::int64_t lengthMm) {
    const Split s = split(lengthMm);
    if (s.centimetres == 0 && s.millimetres != 0)
        return s.sign + QString::number(s.millimetres) + QStringLiteral("mm");
    QString text = s.sign + QString::number(s.centimetres) + QStringLiteral("cm");
    if (s.millimetres != 0) text += QString::number(s.millimetres) + QStringLiteral("mm");
    return text;
}

}  // namespace

// Lengths on a sheet are never negative; should one be, it is written as its magnitude with a
// minus sign in front of the first text.
QStringList AnswerTexts(int lengthMm, int unitIndex) {
    switch (unitIndex) {
        case kUnitCentimetresAndMillimetres: {
            const Split s = split(lengthMm);
            return {s.sign + QString::number(s.centimetres), QString::number(s.millimetres)};
        }
        case kUnitNone:
            return {readingText(lengthMm)};
        default:
            return {centimetreText(lengthMm)};
    }
}

std::optional<QString> MistakeNote(int lengthMm, int startMm) {
    if (startMm == 0) return std::nullopt;
    // The pupil reads the scale at the bar's end and forgets to subtract its start.
    return QStringLiteral("まちがい例: ") + readingText(std::int64_t(startMm) + lengthMm);
}
