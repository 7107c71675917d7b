/*
 * Reads outside text by compatibility normalization and trimming, with lower-casing added on top
 * for comparison, and shows it by walking its code points and escaping the controls.
 */
#include "model/user_text.h"

#include <QList>

QString PlainTypedText(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

QString FoldTypedText(const QString& text) {
    return PlainTypedText(text).toLower();
}

namespace {

// Characters that move the cursor, change a terminal's state or turn text around rather than
// standing for themselves.
bool isControl(uint c) {
    // Besides the C0 range (tab and newline included), DEL and C1, this takes the line and
    // paragraph separators, the direction marks, embeddings and isolates, and the byte order mark.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

QString ShownText(const QString& text, int maxChars) {
    QString shown;
    int chars = 0;
    int total = 0;
    // Code points, not UTF-16 units, so a surrogate pair counts once and is never cut in half.
    for (const uint c : text.toUcs4()) {
        // Counting goes on past the cut because the closing note gives the whole length.
        ++total;
        if (chars >= maxChars) continue;
        ++chars;
        if (!isControl(c)) {
            shown += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        } else if (c < 0x100) {
            // An escape character (0x1B) comes out as \x1B and still counts as one character
            // towards maxChars.
            shown += QStringLiteral("\\x") +
                     QString::number(uint(c), 16).toUpper().rightJustified(2, u'0');
        } else {
            shown += QStringLiteral("\\u{%1}").arg(
                QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        }
    }
    if (total > maxChars) shown += QStringLiteral("…（全 %1 文字）").arg(total);
    return shown;
}
