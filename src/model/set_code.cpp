#include "model/set_code.h"

#include <QChar>
#include <QDateTime>

namespace {

// Crockford's base 32: the digits and the capitals without I, L, O and U, which a pupil's
// handwriting or a teacher's typing would confuse with 1, 1, 0 and V.
constexpr char16_t kAlphabet[] = u"0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kBitsPerCharacter = 5;
constexpr int kCodeBits = kSetCodeLength * kBitsPerCharacter;  // 30
constexpr std::uint64_t kCodeMask = (std::uint64_t(1) << kCodeBits) - 1;

// SplitMix64's finaliser: a bijection of 64-bit values that spreads neighbours apart.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

QString encode(std::uint64_t value) {
    QString code(kSetCodeLength, QChar(u'0'));
    for (int i = kSetCodeLength - 1; i >= 0; --i) {
        code[i] = QChar(kAlphabet[value & 31]);
        value >>= kBitsPerCharacter;
    }
    return code;
}

// What a typed character separates, never counts: hyphens (also the dashes and the prolonged
// sound mark ー that the hyphen key gives in a Japanese input method) and white space (the
// ideographic space is a plain space after normalisation).
bool isSeparator(QChar c) {
    const char16_t u = c.unicode();
    return c.isSpace() || u == u'-' || (u >= u'\u2010' && u <= u'\u2015') || u == u'\u2212' ||
           u == u'\u30FC';
}

// The digit of one typed character (already free of width and compatibility forms), or -1.
int digitOf(QChar c) {
    char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') u = char16_t(u - u'a' + u'A');
    if (u == u'I' || u == u'L') return 1;
    if (u == u'O') return 0;
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == u) return i;
    return -1;
}

// The code's value, or none when the text is not a code.
std::optional<std::uint64_t> valueOf(const QString& typed) {
    const QString text = typed.normalized(QString::NormalizationForm_KC);
    std::uint64_t value = 0;
    int count = 0;
    for (const QChar c : text) {
        if (isSeparator(c)) continue;
        const int digit = digitOf(c);
        if (digit < 0 || ++count > kSetCodeLength) return std::nullopt;
        value = (value << kBitsPerCharacter) | std::uint64_t(digit);
    }
    if (count != kSetCodeLength) return std::nullopt;
    return value;
}

// FNV-1a over the UTF-16 units: a fixed hash for text that is not a code, the same on every
// machine (unlike std::hash).
std::uint64_t textHash(const QString& text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace

QString NewSetCode(std::uint64_t entropy) {
    // The high bits of the mix: consecutive clock readings give unrelated codes.
    return encode(mix(entropy) >> (64 - kCodeBits));
}

QString NewSetCodeNow() {
    return NewSetCode(std::uint64_t(QDateTime::currentMSecsSinceEpoch()));
}

std::optional<QString> ParseSetCode(const QString& typed) {
    const std::optional<std::uint64_t> value = valueOf(typed);
    if (!value) return std::nullopt;
    return encode(*value);
}

QString SetCodeRule() {
    return QStringLiteral("セット番号は %1 文字です。使える文字: 0-9 と A-Z（I, L, O, U を除く）")
        .arg(kSetCodeLength);
}

std::uint64_t SheetSeed(const QString& code, int sheet) {
    // The code's 30 bits above the sheet's 32: every (code, sheet) pair is a different input,
    // and the mix is a bijection, so every pair has its own seed. Text that is not a code gets
    // a 31-bit hash with bit 30 set, apart from every real code.
    const std::optional<std::uint64_t> value = valueOf(code);
    const std::uint64_t high = value ? *value : ((textHash(code) & kCodeMask) | (kCodeMask + 1));
    return mix((high << 32) | std::uint32_t(sheet));
}
