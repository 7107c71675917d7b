// A sheet text wider than its wrap width continues on further lines: each line is the longest
// head of the rest that fits, taken back to just after the last comma in it (with the spaces
// after that comma), and no line is ever empty. The label finds the longest head from the
// characters' own advances and confirms it; here it is found by adding one character at a time,
// also for texts where the characters' advances and the shaped text's differ.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

#include "named_rows.h"
#include "ruler/fonts.h"
#include "worksheet/sheet_label.h"

namespace {

using ::PrintTo;  // a failing row prints its name

struct WrapRow {
    std::string name;
    QString caption;
    int width;  // 0: one line, however long
};

QFont footFont() {
    QFont font(kFacePGothic);
    font.setPixelSize(11);
    return font;
}

// The rule, one character at a time.
QStringList expectedLines(const QFont& font, QString rest, int width) {
    const QFontMetricsF metrics(InstalledFace(font));
    QStringList lines;
    while (width > 0 && !rest.isEmpty() && metrics.horizontalAdvance(rest) > width) {
        int fits = 0;
        while (fits + 1 < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        // Back to just after the last comma of the head, if it has one, and past the spaces.
        const QString head = rest.left(fits);
        const qsizetype comma = std::max(head.lastIndexOf(u','), head.lastIndexOf(u'、'));
        qsizetype cut = comma >= 0 ? comma + 1 : fits;
        while (cut < rest.size() && rest.at(cut) == u' ') ++cut;
        lines << rest.left(std::max<qsizetype>(cut, 1));
        rest = rest.mid(std::max<qsizetype>(cut, 1));
    }
    if (!rest.isEmpty() || lines.isEmpty()) lines << rest;
    return lines;
}

class SheetLabelWrap : public testing::TestWithParam<WrapRow> {};

TEST_P(SheetLabelWrap, BreaksWhereTheLongestFittingHeadEnds) {
    const WrapRow& row = GetParam();
    TSheetLabel label(QPoint(8, 720), footFont(), row.caption);
    label.SetWrapWidth(row.width);
    const QStringList expected = expectedLines(footFont(), row.caption, row.width);
    EXPECT_EQ(label.Lines(), expected);
    EXPECT_EQ(label.LineCount(), expected.size());
    EXPECT_EQ(label.Lines().join(QString()), row.caption);

    const QFontMetricsF metrics(InstalledFace(footFont()));
    qreal widest = 0;
    for (const QString& line : expected) widest = std::max(widest, metrics.horizontalAdvance(line));
    EXPECT_EQ(label.Width(), int(std::ceil(widest)));
    EXPECT_EQ(label.Height(), int(std::ceil(metrics.height())) * int(expected.size()));
}

const QString kSettings = QStringLiteral(
    "目盛り 1 mm, 数字 1 cm ごと（続き）, 範囲 0～200 mm, 色 灰色, 長さ 0～200 mm, "
    "刻み 1 mm, 始点 0 mm ± 0 mm, 色 赤, 単位 センチメートル");

INSTANTIATE_TEST_SUITE_P(
    Table, SheetLabelWrap,
    testing::Values(
        WrapRow{"FitsOnOneLine", QStringLiteral("表題１"), 1022},
        WrapRow{"EmptyCaption", QString(), 1022}, WrapRow{"NoWrapWidth", kSettings.repeated(4), 0},
        WrapRow{"SettingsLineOnTheSheet", kSettings.repeated(2), 1022},
        WrapRow{"SettingsLineNarrow", kSettings, 180},
        WrapRow{"JapaneseCommas", QStringLiteral("長い表題、").repeated(30), 300},
        WrapRow{"NoCommaAtAll", QStringLiteral("長さを測りましょう").repeated(20), 250},
        WrapRow{"NarrowerThanOneCharacter", QStringLiteral("目盛り, 数字"), 4},
        // Combining accents, Latin pairs and a character beyond 16 bits (two code units, each
        // measured alone): the characters' own advances, added up, need not be the shaped
        // text's, and where the first guess misses, the halving search decides.
        WrapRow{"CombiningAccents", QStringLiteral("Cafe\u0301 re\u0301sume\u0301, ").repeated(20),
                200},
        WrapRow{"LatinPairs", QStringLiteral("AVAV To Ty Yo Wa, ").repeated(20), 170},
        WrapRow{"SurrogatePairs", QStringLiteral("\U00020BB7野家の定食, ").repeated(20), 160}),
    rowName<WrapRow>);

}  // namespace
