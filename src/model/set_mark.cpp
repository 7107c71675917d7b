#include "model/set_mark.h"

#include <QList>
#include <iterator>

#include "model/choices.h"
#include "model/class_set.h"
#include "model/field_limits.h"
#include "model/set_code.h"

namespace {

constexpr QStringView kMagic = u"OX";
constexpr QChar kSeparator = u' ';
constexpr QChar kPupilLetter = u'P';
constexpr QChar kKeyLetter = u'K';
// Versions 1 and 2 have ten tokens: magic and version, code, k/N, kind and unit, six bars; and an
// eleventh, the sheet's height, before the bars when the sheet is taller than designed.
constexpr int kVersion1Tokens = 4 + kMarkProblems;
constexpr QChar kHeightLetter = u'H';
constexpr int kMaxSheetHeight = kMaxSheetDesignHeight;
// The largest bar start and length a mark holds (millimetres); a bar also ends there at the latest.
constexpr int kMaxMillimetres = kMarkScaleEnd;
// A number token has at most this many digits (1000 mm, 100 sheets, a version).
constexpr int kMaxDigits = 4;
constexpr int kMaxVersion = 9999;

// The unit digit names a row of kUnitChoices by its settings-file key, so that sheets already
// printed keep their meaning if the table's order ever changes.
constexpr QStringView kUnitKeys[] = {u"centimetre", u"cm", u"cm-mm", u"none"};
constexpr int kUnitDigits = int(std::size(kUnitKeys));

int unitDigit(int unitRow) {
    const TUnitChoice* row = ChoiceAt(kUnitChoices, unitRow);
    if (!row) return -1;
    for (int digit = 0; digit < kUnitDigits; ++digit)
        if (kUnitKeys[digit] == row->key) return digit;
    return -1;
}

int unitRow(int digit) {
    if (digit < 0 || digit >= kUnitDigits) return -1;
    for (int row = 0; row < int(std::size(kUnitChoices)); ++row)
        if (kUnitChoices[row].key == kUnitKeys[digit]) return row;
    return -1;
}

bool isCanonicalCode(const QString& code) {
    const std::optional<QString> parsed = ParseSetCode(code);
    return parsed && *parsed == code;
}

bool holds(const TSetMark& mark) {
    if (mark.version < kOldestSetMarkVersion || mark.version > kSetMarkVersion) return false;
    if (!isCanonicalCode(mark.code)) return false;
    if (mark.sheets < kMinSheets || mark.sheets > kMaxSheets) return false;
    if (mark.sheet < 1 || mark.sheet > mark.sheets) return false;
    if (unitDigit(mark.unit) < 0) return false;
    if (mark.sheetHeight < kSheetDesignSize.height() || mark.sheetHeight > kMaxSheetHeight)
        return false;
    for (const TMarkProblem& problem : mark.problems)
        if (!MarkBarOnTheLargestScale(problem)) return false;
    return true;
}

// A decimal number of plain ASCII digits, without a sign or leading zeros, at most max.
std::optional<int> number(QStringView token, int max) {
    if (token.isEmpty() || token.size() > kMaxDigits) return std::nullopt;
    if (token.size() > 1 && token.front() == u'0') return std::nullopt;
    int value = 0;
    for (const QChar c : token) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > max) return std::nullopt;
    return value;
}

// "a<sep>b" as two numbers, each at most its max.
std::optional<std::pair<int, int>> numberPair(QStringView token, QChar separator, int maxFirst,
                                              int maxSecond) {
    const qsizetype at = token.indexOf(separator);
    if (at < 0) return std::nullopt;
    const std::optional<int> first = number(token.left(at), maxFirst);
    const std::optional<int> second = number(token.mid(at + 1), maxSecond);
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

std::optional<TSetMark> parseTokens(int version, QList<QStringView> tokens) {
    TSetMark mark;
    mark.version = version;
    // The height is written only when the sheet is taller than designed: H732 is not canonical.
    if (tokens.size() == kVersion1Tokens + 1 && tokens[4].startsWith(kHeightLetter)) {
        const std::optional<int> height = number(tokens[4].mid(1), kMaxSheetHeight);
        if (!height || *height <= kSheetDesignSize.height()) return std::nullopt;
        mark.sheetHeight = *height;
        tokens.removeAt(4);
    }
    if (tokens.size() != kVersion1Tokens) return std::nullopt;
    const auto sheets = numberPair(tokens[2], u'/', kMaxSheets, kMaxSheets);
    if (!sheets) return std::nullopt;
    mark.code = tokens[1].toString();
    mark.sheet = sheets->first;
    mark.sheets = sheets->second;
    const QStringView kind = tokens[3];
    if (kind.size() != 2 || (kind[0] != kPupilLetter && kind[0] != kKeyLetter)) return std::nullopt;
    mark.key = kind[0] == kKeyLetter;
    const std::optional<int> digit = number(kind.mid(1), kUnitDigits - 1);
    if (!digit) return std::nullopt;
    mark.unit = unitRow(*digit);
    for (int i = 0; i < kMarkProblems; ++i) {
        const auto bar = numberPair(tokens[4 + i], u'+', kMaxMillimetres, kMaxMillimetres);
        if (!bar) return std::nullopt;
        mark.problems[i] = {bar->first, bar->second};
    }
    if (!holds(mark)) return std::nullopt;
    return mark;
}

}  // namespace

bool MarkBarOnTheLargestScale(const TMarkProblem& problem) {
    return problem.start >= 0 && problem.length >= 0 &&
           problem.start + problem.length <= kMaxMillimetres;
}

QString SetMarkText(const TSetMark& mark) {
    if (!holds(mark)) return {};
    QString text = kMagic.toString() + QString::number(mark.version) + kSeparator + mark.code +
                   kSeparator + QString::number(mark.sheet) + u'/' + QString::number(mark.sheets) +
                   kSeparator + (mark.key ? kKeyLetter : kPupilLetter) +
                   QString::number(unitDigit(mark.unit));
    if (mark.sheetHeight != kSheetDesignSize.height())
        text += QString(kSeparator) + kHeightLetter + QString::number(mark.sheetHeight);
    for (const TMarkProblem& problem : mark.problems)
        text +=
            kSeparator + QString::number(problem.start) + u'+' + QString::number(problem.length);
    return text;
}

std::optional<int> SetMarkVersion(QStringView text) {
    if (!text.startsWith(kMagic)) return std::nullopt;
    const qsizetype end = text.indexOf(kSeparator);
    if (end < 0) return std::nullopt;
    return number(text.mid(kMagic.size(), end - kMagic.size()), kMaxVersion);
}

std::optional<TSetMark> ParseSetMark(QStringView text) {
    const std::optional<int> version = SetMarkVersion(text);
    if (!version || *version < kOldestSetMarkVersion || *version > kSetMarkVersion)
        return std::nullopt;
    // Split keeping empty parts, so a doubled, leading or trailing space is refused.
    const QList<QStringView> tokens = text.split(kSeparator);
    return parseTokens(*version, tokens);
}
