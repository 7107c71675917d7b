// Text from outside the program: how it is shown in a message (no control character reaches a
// terminal, nothing long is echoed whole) and how typed text is read (case and full width).
#include <gtest/gtest.h>
#include <QList>
#include <cstddef>
#include <ostream>
#include <string>

#include "model/user_text.h"
#include "named_rows.h"

// What a failing comparison prints.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using ::PrintTo;  // a failing row prints its name

// The whole literal, NULs and all.
template <std::size_t N>
QString fromUcs4(const char32_t (&text)[N]) {
    // N counts the literal's closing zero, so N - 1 is the text's length. For U"re\0d" N is 5 and
    // four characters are passed, the zero among them; without an explicit length the text would
    // end at that zero.
    return QString::fromUcs4(text, qsizetype(N - 1));
}

// Covers the C0 controls, Delete with the C1 controls, and the bidi embeddings, overrides and
// isolates. U+FEFF is not among them, so its row rests on the exact comparison alone.
bool hasControlCharacter(const QString& text) {
    // Goes by code points rather than UTF-16 units, so a character stored as a surrogate pair is
    // tested once, by its real value.
    for (const uint c : text.toUcs4())
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2066 && c <= 0x2069))
            return true;
    return false;
}

struct ShownRow {
    std::string name;
    QString text;
    // Escapes are expected as visible characters: a backslash, a letter and hex digits, hence the
    // doubled backslashes in the table.
    QString shown;
};

class Shown : public testing::TestWithParam<ShownRow> {};

TEST_P(Shown, StandsInAMessageWithoutControlsOrLength) {
    // Uses the default length limit; the CutsAtTheLengthItIsGiven test passes its own.
    const QString shown = ShownText(GetParam().text);
    EXPECT_EQ(shown, GetParam().shown);
    // Checked apart from the equality, so a control character put by mistake into a row's expected
    // text fails as well.
    EXPECT_FALSE(hasControlCharacter(shown));
}

// 100 * 1024 is 102400 characters, the total that the cut text must report.
const QString kLongValue = QString(100 * 1024, u'7');

INSTANTIATE_TEST_SUITE_P(
    Table, Shown,
    testing::Values(
        ShownRow{"EscapeOfAColourSequence", QStringLiteral("red\x1B[31m"),
                 QStringLiteral("red\\x1B[31m")},
        ShownRow{"CarriageReturnThatWouldOverwriteTheLine", QStringLiteral("ok\rbar"),
                 QStringLiteral("ok\\x0Dbar")},
        ShownRow{"NulThatWouldEndAPrintedMessage", fromUcs4(U"re\0d"), QStringLiteral("re\\x00d")},
        ShownRow{"LineFeedAndTab", QStringLiteral("a\nb\tc"), QStringLiteral("a\\x0Ab\\x09c")},
        ShownRow{"Delete", QStringLiteral("x\x7Fy"), QStringLiteral("x\\x7Fy")},
        ShownRow{"C1ControlOfAnEightBitTerminal", fromUcs4(U"x\u009By"), QStringLiteral("x\\x9By")},
        ShownRow{"BidiOverrideThatTurnsTextAround", fromUcs4(U"abc\u202Efed"),
                 QStringLiteral("abc\\u{202E}fed")},
        ShownRow{"BidiIsolate", fromUcs4(U"\u2066x\u2069"), QStringLiteral("\\u{2066}x\\u{2069}")},
        ShownRow{"ByteOrderMarkInside", fromUcs4(U"a\uFEFFb"), QStringLiteral("a\\u{FEFF}b")},
        ShownRow{"AHundredKilobyteValueIsCut", kLongValue,
                 QString(60, u'7') + QStringLiteral("…（全 102400 文字）")},
        ShownRow{"SixtyCharactersStandWhole", QString(60, u'a'), QString(60, u'a')},
        ShownRow{"PlainJapaneseTextUnchanged", QStringLiteral("設定ファイル「２年生.oxtavel」"),
                 QStringLiteral("設定ファイル「２年生.oxtavel」")},
        ShownRow{"CharactersBeyondTheBasicPlaneCountOnce",
                 fromUcs4(U"\U0001F4CF") + QString(59, u'a'),
                 fromUcs4(U"\U0001F4CF") + QString(59, u'a')},
        ShownRow{"EmptyText", QString(), QString()}),
    rowName<ShownRow>);

TEST(ShownText, CutsAtTheLengthItIsGiven) {
    // The limit applies to the kept text only; the ellipsis and the count come on top, and the
    // count is that of the whole text, 6, not of what was dropped.
    EXPECT_EQ(ShownText(QStringLiteral("abcdef"), 3), QStringLiteral("abc…（全 6 文字）"));
    // A text exactly as long as the limit is not cut.
    EXPECT_EQ(ShownText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
}

struct FoldRow {
    std::string name;
    QString typed;
    QString plain;   // PlainTypedText
    QString folded;  // FoldTypedText
};

class Typed : public testing::TestWithParam<FoldRow> {};

TEST_P(Typed, ReadsAsItsPlainAndFoldedForms) {
    // Both forms are made from the same typed text. The plain form keeps its case, the folded form
    // is also lower-cased, so the two differ only in the rows with capitals.
    EXPECT_EQ(PlainTypedText(GetParam().typed), GetParam().plain);
    EXPECT_EQ(FoldTypedText(GetParam().typed), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Typed,
    testing::Values(FoldRow{"FullWidthLetters", QStringLiteral("ｅａｃｈ"), QStringLiteral("each"),
                            QStringLiteral("each")},
                    FoldRow{"FullWidthCapitals", QStringLiteral("ＥＡＣＨ"), QStringLiteral("EACH"),
                            QStringLiteral("each")},
                    FoldRow{"MixedCase", QStringLiteral("Each"), QStringLiteral("Each"),
                            QStringLiteral("each")},
                    FoldRow{"FullWidthDigit", QStringLiteral("５"), QStringLiteral("5"),
                            QStringLiteral("5")},
                    FoldRow{"FullWidthSigns", QStringLiteral("ｓｔｅｐ＝－１０"),
                            QStringLiteral("step=-10"), QStringLiteral("step=-10")},
                    FoldRow{"SpacesAroundPlainAndIdeographic", QStringLiteral(" \u3000 each\t "),
                            QStringLiteral("each"), QStringLiteral("each")},
                    FoldRow{"SpacesInsideStay", QStringLiteral("cm　mm"), QStringLiteral("cm mm"),
                            QStringLiteral("cm mm")},
                    FoldRow{"JapaneseWordsUnchanged", QStringLiteral("センチメートル"),
                            QStringLiteral("センチメートル"), QStringLiteral("センチメートル")},
                    FoldRow{"HalfWidthKanaBecomeFullWidth", QStringLiteral("ｾﾝﾁ"),
                            QStringLiteral("センチ"), QStringLiteral("センチ")}),
    rowName<FoldRow>);

}  // namespace
