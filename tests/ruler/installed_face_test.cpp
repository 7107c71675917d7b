// The installed face of a designed font: the same font named by the face that draws the designed
// name, so that measuring and drawing need not look the designed name up; it must measure and
// draw exactly as the designed font does, in every script of the sheet's texts.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <string>

#include "named_rows.h"
#include "ruler_image.h"

namespace {

using namespace ruler_test;

using ::PrintTo;  // a failing row prints its name

// The sheet's texts: kana, kanji, full-width and ASCII signs, digits.
const QString kSample =
    QStringLiteral("何センチメートルでしょう。　月　日（　）名前 12cm ±～、表題１");

struct FaceRow {
    std::string name;
    QString family;
    int pixelSize;
    bool underline;
    QString installedFamily;  // what InstalledFace gives
};

QFont fontOf(const FaceRow& row) {
    QFont font(row.family);
    font.setPixelSize(row.pixelSize);
    font.setUnderline(row.underline);
    return font;
}

QImage drawn(const QFont& font, qreal scale) {
    QImage image(QSize(620, 50) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 40), kSample);
    painter.drawText(QRectF(4, 0, 600, 50), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("10"));
    return image;
}

class InstalledFaceTest : public ::testing::TestWithParam<FaceRow> {};

TEST_P(InstalledFaceTest, IsTheSameFontInTheFaceThatDrawsIt) {
    const FaceRow& row = GetParam();
    const QFont designed = fontOf(row);
    const QFont installed = InstalledFace(designed);
    EXPECT_EQ(installed.family(), row.installedFamily);
    EXPECT_EQ(InstalledFamily(row.family), row.installedFamily);
    EXPECT_EQ(installed.pixelSize(), row.pixelSize);
    EXPECT_EQ(installed.underline(), row.underline);
    EXPECT_EQ(QFontInfo(installed).family(), QFontInfo(designed).family());
    // The designed font itself keeps its name.
    EXPECT_EQ(designed.family(), row.family);
}

TEST_P(InstalledFaceTest, MeasuresAsTheDesignedFont) {
    const FaceRow& row = GetParam();
    const QFontMetricsF designed(fontOf(row));
    const QFontMetricsF installed(InstalledFace(fontOf(row)));
    EXPECT_EQ(installed.horizontalAdvance(kSample), designed.horizontalAdvance(kSample));
    EXPECT_EQ(installed.height(), designed.height());
    EXPECT_EQ(installed.ascent(), designed.ascent());
    EXPECT_EQ(installed.tightBoundingRect(kSample), designed.tightBoundingRect(kSample));
}

// A run that writes files and shows nothing takes its text unhinted: it must lay the text out
// as the window does, with the same advances and line heights.
TEST_P(InstalledFaceTest, ForPaperOnlyIsUnhintedAndMeasuresAsTheDesignedFont) {
    const FaceRow& row = GetParam();
    SetTextForPaperOnly(true);
    const QFont paper = InstalledFace(fontOf(row));
    SetTextForPaperOnly(false);
    EXPECT_EQ(paper.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(InstalledFace(fontOf(row)).hintingPreference(), QFont::PreferDefaultHinting);
    EXPECT_EQ(paper.family(), row.installedFamily);
    const QFontMetricsF designed(fontOf(row));
    const QFontMetricsF unhinted(paper);
    EXPECT_EQ(unhinted.horizontalAdvance(kSample), designed.horizontalAdvance(kSample));
    for (const QChar c : kSample)
        EXPECT_EQ(unhinted.horizontalAdvance(c), designed.horizontalAdvance(c)) << int(c.unicode());
    EXPECT_EQ(unhinted.height(), designed.height());
    EXPECT_EQ(unhinted.ascent(), designed.ascent());
    EXPECT_EQ(unhinted.underlinePos(), designed.underlinePos());
    EXPECT_EQ(unhinted.lineWidth(), designed.lineWidth());
}

TEST_P(InstalledFaceTest, DrawsTheSamePixelsAsTheDesignedFont) {
    const FaceRow& row = GetParam();
    for (const qreal scale : {1.0, 3.0}) {
        const QImage designed = drawn(fontOf(row), scale);
        const QImage installed = drawn(InstalledFace(fontOf(row)), scale);
        EXPECT_EQ(DescribeDifference(installed, designed), "") << "at scale " << scale;
        // Not two blank images.
        EXPECT_GT(CountPixels(designed, designed.rect(), IsNot(0xFFFFFFFF)), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstalledFaceTest,
    ::testing::Values(
        FaceRow{"TitleInTheProportionalFace", kFacePGothic, 39, false,
                QStringLiteral("IPAPGothic")},
        FaceRow{"DateLineInTheFixedFace", kFaceGothic, 39, true, QStringLiteral("IPAGothic")},
        FaceRow{"AnswerBlankInTheFixedFace", kFaceGothic, 17, true, QStringLiteral("IPAGothic")},
        FaceRow{"WindowFontSize", kFacePGothic, 12, false, QStringLiteral("IPAPGothic")},
        FaceRow{"SettingsLine", kFacePGothic, 11, false, QStringLiteral("IPAPGothic")},
        FaceRow{"RulerFigures", kFacePGothic, 16, false, QStringLiteral("IPAPGothic")},
        FaceRow{"AnInstalledFaceStaysAsItIs", QStringLiteral("IPAGothic"), 20, false,
                QStringLiteral("IPAGothic")}),
    rowName<FaceRow>);

}  // namespace
