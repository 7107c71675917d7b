// Splitting a writing area's cut-out into the marks a pupil wrote: the blank's line taken out
// and the digits written across it kept whole, broken strokes joined, the decimal point found
// low between digits, digits that touch parted where the classifier is surest, the unit's words
// told apart, and what the page prints left out. The classifier here is a stand-in that knows the
// digits drawn by the size of their ink, so that what is tested is the cutting alone.
#include <gtest/gtest.h>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "named_rows.h"
#include "scan/answer_segments.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// A cut-out 40 × 16 mm at 10 pixels a millimetre, its blank's line 12 mm down.
constexpr int kWidth = 400;
constexpr int kHeight = 160;
constexpr int kLineRow = 120;
constexpr int kLineReach = 15;
// Breip's digits stand this share of its pixel size.
constexpr double kDigitShare = 0.775;

struct Drawn {
    QChar c;
    QRect ink;  // pixels
};

QFont breip() {
    QFont font(QStringLiteral("Breip"));
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// One character's outline, scaled so that a digit stands `height` pixels, its left edge at x
// and the baseline at y.
QPainterPath glyphPath(QChar c, double height, double x, double y) {
    QPainterPath path;
    path.addText(0, 0, breip(), QString(c));
    const double scale = height / (100 * kDigitShare);
    QTransform t;
    t.translate(x - path.boundingRect().left() * scale, y);
    t.scale(scale, scale);
    return t.map(path);
}

// A blank cut-out with its line.
QImage blankCutOut(bool line = true) {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
    image.fill(250);
    if (line) {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, kLineRow - 1.5, kWidth, 3), QColor(30, 30, 30));
    }
    return image;
}

// Writes text character by character from x, `gap` pixels between their ink (negative: they
// overlap), the baseline at y; returns where each character's ink lies.
std::vector<Drawn> write(QImage& image, const QString& text, double height, double x, double y,
                         double gap, int pencil = 90) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<Drawn> drawn;
    for (const QChar c : text) {
        const QPainterPath path = glyphPath(c, height, x, y);
        painter.fillPath(path, QColor(pencil, pencil, pencil));
        drawn.push_back({c, path.boundingRect().toAlignedRect()});
        x = path.boundingRect().right() + gap;
    }
    return drawn;
}

// The stand-in classifier: a mark as large as one of the digits drawn is that digit, surely;
// anything else is no digit.
TGlyphClassifier classifierOf(const std::vector<Drawn>& drawn) {
    return [drawn](const std::vector<QImage>& marks, QString*) {
        std::vector<TDigitProbabilities> verdicts;
        for (const QImage& mark : marks) {
            TDigitProbabilities p{};
            p.fill(0.01f);
            int best = kNotADigit;
            int nearest = 1 << 30;
            for (const Drawn& d : drawn) {
                if (!d.c.isDigit()) continue;
                const int dw = std::abs(mark.width() - d.ink.width());
                const int dh = std::abs(mark.height() - d.ink.height());
                if (dw > std::max(4, d.ink.width() / 10) || dh > std::max(3, d.ink.height() / 16))
                    continue;
                if (dw + dh < nearest) {
                    nearest = dw + dh;
                    best = d.c.digitValue();
                }
            }
            p[std::size_t(best)] = 0.9f;
            verdicts.push_back(p);
        }
        return verdicts;
    };
}

TSegmentRequest requestOf(const QImage& image, bool words = false) {
    TSegmentRequest request;
    request.cutOut = image;
    request.lineRow = kLineRow;
    request.lineReach = kLineReach;
    request.words = words;
    return request;
}

// The glyphs' kinds in a word: D digit, P point, W word, H writing the print may hide.
std::string kinds(const std::vector<TWrittenGlyph>& glyphs) {
    std::string text;
    for (const TWrittenGlyph& g : glyphs)
        text += g.kind == TWrittenGlyph::Kind::Digit    ? 'D'
                : g.kind == TWrittenGlyph::Kind::Point  ? 'P'
                : g.kind == TWrittenGlyph::Kind::Hidden ? 'H'
                                                        : 'W';
    return text;
}

// The digits as the stand-in read them, the points as '.', the words as 'w'.
std::string readOf(const std::vector<TWrittenGlyph>& glyphs) {
    std::string text;
    for (const TWrittenGlyph& g : glyphs) {
        if (g.kind == TWrittenGlyph::Kind::Point) {
            text += '.';
        } else if (g.kind == TWrittenGlyph::Kind::Word) {
            text += 'w';
        } else {
            const auto& p = g.probabilities;
            const int best = int(std::max_element(p.begin(), p.end()) - p.begin());
            text += best == kNotADigit ? '?' : char('0' + best);
        }
    }
    return text;
}

struct WritingRow {
    std::string name;
    QString text;
    double height;    // pixels
    double baseline;  // pixels down the cut-out
    double gap;       // pixels between characters' ink
    std::string read;
    // How near each digit's box comes to its ink (pixels): antialiasing, the threshold and the
    // line; for digits that overlap, the cut through the overlap too.
    int near = 3;
};

class SegmentingWriting : public testing::TestWithParam<WritingRow> {};

TEST_P(SegmentingWriting, FindsEachMarkWhereItWasWritten) {
    const WritingRow& row = GetParam();
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn = write(image, row.text, row.height, 40, row.baseline, row.gap);
    const TSegmentation found = SegmentAnswer(requestOf(image), classifierOf(drawn));
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    EXPECT_EQ(readOf(found.glyphs), row.read);
    // Each digit's box is its ink's.
    std::vector<QRect> digitsDrawn;
    for (const Drawn& d : drawn)
        if (d.c.isDigit()) digitsDrawn.push_back(d.ink);
    std::vector<QRect> digitsFound;
    for (const TWrittenGlyph& g : found.glyphs)
        if (g.kind == TWrittenGlyph::Kind::Digit) digitsFound.push_back(g.box);
    ASSERT_EQ(digitsFound.size(), digitsDrawn.size());
    for (std::size_t i = 0; i < digitsFound.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "digit " << i);
        EXPECT_NEAR(digitsFound[i].left(), digitsDrawn[i].left(), row.near);
        EXPECT_NEAR(digitsFound[i].right(), digitsDrawn[i].right(), row.near);
        EXPECT_NEAR(digitsFound[i].top(), digitsDrawn[i].top(), row.near);
        EXPECT_NEAR(digitsFound[i].bottom(), digitsDrawn[i].bottom(), row.near);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SegmentingWriting,
    testing::Values(WritingRow{"OnTheLine", "126", 70, kLineRow - 1, 8, "126"},
                    WritingRow{"WithADecimalPoint", "12.6", 70, kLineRow - 1, 8, "12.6"},
                    WritingRow{"AboveTheLine", "12.6", 60, kLineRow - 20, 8, "12.6"},
                    // Written 2 mm below the line: the line runs through every digit and is taken
                    // out of each, and no digit falls apart where it was.
                    WritingRow{"AcrossTheLine", "3845", 90, kLineRow + 20, 6, "3845"},
                    WritingRow{"TallDigits", "7.5", 120, kLineRow + 10, 10, "7.5"},
                    WritingRow{"TwoDigitsThatTouch", "12", 80, kLineRow - 1, -1, "12", 6},
                    WritingRow{"ThreeDigitsThatTouch", "453", 70, kLineRow - 1, -3, "453", 8},
                    WritingRow{"TouchingDigitsAndAPoint", "90.5", 70, kLineRow - 1, -3, "90.5", 8}),
    rowName<WritingRow>);

// Digits that touch are parted, and the first part keeps the blob's reading as one mark, for
// the reading to take where the string it tries reads better so (a wide digit parted in two).
TEST(SegmentingWriting, KeepsTheReadingOfTouchingDigitsAsOneMark) {
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn = write(image, QStringLiteral("12"), 80, 40, kLineRow - 1, -1);
    // The stand-in takes a mark as wide as both digits together for an 8.
    const QRect both = drawn[0].ink | drawn[1].ink;
    const TGlyphClassifier parts = classifierOf(drawn);
    const TGlyphClassifier classify = [&](const std::vector<QImage>& marks, QString* failure) {
        std::vector<TDigitProbabilities> verdicts = parts(marks, failure);
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (std::abs(marks[i].width() - both.width()) <= 4 &&
                std::abs(marks[i].height() - both.height()) <= 4) {
                verdicts[i].fill(0.01f);
                verdicts[i][8] = 0.6f;
            }
        return verdicts;
    };
    const TSegmentation found = SegmentAnswer(requestOf(image), classify);
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    ASSERT_EQ(readOf(found.glyphs), "12");
    ASSERT_EQ(found.glyphs[0].otherReadings.size(), 1u);
    const TGlyphReading& whole = found.glyphs[0].otherReadings[0];
    EXPECT_EQ(whole.span, 2);
    ASSERT_EQ(whole.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(whole.pieces[0][8], 0.6f);
    EXPECT_TRUE(found.glyphs[1].otherReadings.empty());
    // Digits apart are no one mark.
    QImage apart = blankCutOut();
    const std::vector<Drawn> written = write(apart, QStringLiteral("12"), 80, 40, kLineRow - 1, 10);
    const TSegmentation separate = SegmentAnswer(requestOf(apart), classifierOf(written));
    ASSERT_EQ(readOf(separate.glyphs), "12");
    for (const TWrittenGlyph& g : separate.glyphs) EXPECT_TRUE(g.otherReadings.empty());
}

// A digit the pencil broke into two strokes side by side is found as two marks; the first keeps
// the two's reading as one mark, for the reading to take where the string it tries reads better
// so.
TEST(SegmentingWriting, KeepsTheReadingOfTwoMarksSideBySideAsOne) {
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn = write(image, QStringLiteral("0"), 80, 40, kLineRow - 1, 0);
    const QRect zero = drawn[0].ink;
    {
        QPainter painter(&image);
        painter.fillRect(QRect(zero.center().x() - 1, zero.top() - 2, 2, zero.height() + 4),
                         QColor(250, 250, 250));
    }
    const TSegmentation found = SegmentAnswer(requestOf(image), classifierOf(drawn));
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    ASSERT_EQ(kinds(found.glyphs), "DD") << readOf(found.glyphs);
    ASSERT_EQ(found.glyphs[0].otherReadings.size(), 1u);
    const TGlyphReading& one = found.glyphs[0].otherReadings[0];
    EXPECT_EQ(one.span, 2);
    ASSERT_EQ(one.pieces.size(), 1u);
    EXPECT_EQ(std::max_element(one.pieces[0].begin(), one.pieces[0].end()) - one.pieces[0].begin(),
              0);
    EXPECT_TRUE(found.glyphs[1].otherReadings.empty());
}

// A point written on the blank's line (a thick one, 0.5 mm) loses to the line's removal the part
// the line covers: what is left is flat, but it is the point, as sure as one written above it.
TEST(SegmentingWriting, APointOnTheLineIsSure) {
    for (const double above : {3.0, 2.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "the point's centre " << above << " px above the line");
        QImage image = blankCutOut();
        const std::vector<Drawn> three = write(image, QStringLiteral("3"), 70, 40, kLineRow - 1, 0);
        const std::vector<Drawn> two =
            write(image, QStringLiteral("2"), 70, three[0].ink.right() + 30, kLineRow - 1, 0);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(90, 90, 90));
            painter.fillRect(QRectF(0, kLineRow - 2.5, kWidth, 5), QColor(30, 30, 30));
            // A pencil's dab, 1.1 mm wide and 0.8 mm high.
            painter.drawEllipse(QPointF(three[0].ink.right() + 15, kLineRow - above), 5.5, 4);
        }
        std::vector<Drawn> drawn = three;
        drawn.insert(drawn.end(), two.begin(), two.end());
        const TSegmentation found = SegmentAnswer(requestOf(image), classifierOf(drawn));
        ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
        ASSERT_EQ(kinds(found.glyphs), "DPD") << readOf(found.glyphs);
        EXPECT_GT(found.glyphs[1].sureness, 0.9);
    }
}

TEST(SegmentingWriting, JoinsTheStrokesOfABrokenDigit) {
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn = write(image, QStringLiteral("47"), 80, 40, kLineRow - 1, 10);
    // A light pencil skipped across the 4 just above its bar, and the 7's foot apart from its top.
    const QRect four = drawn[0].ink;
    const QRect seven = drawn[1].ink;
    QPainter painter(&image);
    painter.fillRect(QRect(four.left(), four.top() + four.height() / 3, four.width(), 5),
                     QColor(250, 250, 250));
    painter.fillRect(QRect(seven.left(), seven.top() + seven.height() / 2, seven.width(), 4),
                     QColor(250, 250, 250));
    painter.end();
    const TSegmentation found = SegmentAnswer(requestOf(image), classifierOf(drawn));
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    EXPECT_EQ(readOf(found.glyphs), "47");
}

TEST(SegmentingWriting, ReadsTheWordsWhereThePupilWritesThem) {
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn =
        write(image, QStringLiteral("12cm4mm"), 60, 10, kLineRow - 1, 6);
    const TSegmentation found = SegmentAnswer(requestOf(image, true), classifierOf(drawn));
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    ASSERT_EQ(kinds(found.glyphs), "DDWDW");
    EXPECT_EQ(readOf(found.glyphs), "12w4w");
    EXPECT_GT(found.glyphs[2].sureness, 0.9) << "cm";
    EXPECT_LT(found.glyphs[4].sureness, 0.1) << "mm";
    // Without words, letters are marks like any other: the classifier has them.
    const TSegmentation asDigits = SegmentAnswer(requestOf(image, false), classifierOf(drawn));
    EXPECT_EQ(kinds(asDigits.glyphs), "DDDDDDD");
}

// Letters written close run the legs of "c" and "m" together, so that neither word crosses a
// row as often as it would alone; of the two words, the one that crosses more is the "mm".
TEST(SegmentingWriting, TellsTheTwoWordsApartWhenTheirLettersRunTogether) {
    for (const double gap : {-3.0, -5.0}) {
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        QImage image = blankCutOut();
        const std::vector<Drawn> drawn =
            write(image, QStringLiteral("12cm4mm"), 60, 10, kLineRow - 1, gap);
        const TSegmentation found = SegmentAnswer(requestOf(image, true), classifierOf(drawn));
        ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
        std::vector<double> words;
        for (const TWrittenGlyph& g : found.glyphs)
            if (g.kind == TWrittenGlyph::Kind::Word) words.push_back(g.sureness);
        ASSERT_EQ(words.size(), 2u) << kinds(found.glyphs);
        EXPECT_GT(words[0], 0.9) << "cm";
        EXPECT_LT(words[1], 0.1) << "mm";
    }
}

// A "1" written along the ruler's end, in a pencil as dark as the print, is parted by the line:
// the pieces on either side are no digits of their own, and the writing there is the line's to
// hide.
TEST(SegmentingWriting, AStrokeAlongTheRulersEndIsWritingTheLineMayHide) {
    const QRect rulersEnd(60, 4, 4, 150);
    for (const double width : {10.0, 12.0}) {
        SCOPED_TRACE(testing::Message() << "a stroke " << width << " px wide over the line");
        QImage image = blankCutOut(false);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(rulersEnd, QColor(20, 20, 20));
            QPainterPath stroke;
            stroke.addRoundedRect(QRectF(rulersEnd.center().x() + 0.5 - width / 2, 40, width, 79),
                                  width / 2, width / 2);
            painter.fillPath(stroke, QColor(50, 50, 50));  // a soft pencil, nearly as dark
        }
        const std::vector<Drawn> drawn =
            write(image, QStringLiteral("5"), 80, 110, kLineRow - 1, 0);
        TSegmentRequest request = requestOf(image);
        request.printed = {rulersEnd.adjusted(-1, -1, 1, 1)};
        const TSegmentation found = SegmentAnswer(request, classifierOf(drawn));
        ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
        EXPECT_EQ(kinds(found.glyphs), "HD") << readOf(found.glyphs);
    }
}

// The page's own print in the cut-out (the unit's word, the ruler's end) is left out, and what
// the copier adds — grey noise, specks of dust — is no mark.
TEST(SegmentingWriting, LeavesOutWhatThePageAndTheCopierPutThere) {
    QImage image = blankCutOut();
    const std::vector<Drawn> drawn = write(image, QStringLiteral("8.5"), 70, 40, kLineRow - 1, 8);
    const QRect unitWord(300, 60, 60, 40);
    {
        QPainter painter(&image);
        QFont gothic(QStringLiteral("IPAGothic"));
        gothic.setPixelSize(40);
        painter.setFont(gothic);
        painter.setPen(Qt::black);
        painter.drawText(unitWord, Qt::AlignCenter, QStringLiteral("cm"));
        painter.fillRect(QRect(0, 20, 12, 60), Qt::black);  // the ruler's end
    }
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uchar& p = image.scanLine(y)[x];
            p = uchar(std::clamp(int(std::lround(p + noise(random))), 0, 255));
        }
    for (const QPoint speck : {QPoint(200, 50), QPoint(260, 90), QPoint(30, 120)})
        image.setPixel(speck, qRgb(40, 40, 40));
    TSegmentRequest request = requestOf(image);
    request.printed = {unitWord, QRect(0, 15, 14, 70)};
    const TSegmentation found = SegmentAnswer(request, classifierOf(drawn));
    ASSERT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    EXPECT_EQ(readOf(found.glyphs), "8.5");
}

TEST(SegmentingWriting, FindsNothingInABlankWithItsLineAlone) {
    const TSegmentation found = SegmentAnswer(requestOf(blankCutOut()), classifierOf({}));
    EXPECT_TRUE(found.failure.isEmpty()) << found.failure.toStdString();
    EXPECT_TRUE(found.glyphs.empty()) << readOf(found.glyphs);
}

TEST(SegmentingWriting, SaysWhyWhenTheClassifierFails) {
    QImage image = blankCutOut();
    write(image, QStringLiteral("5"), 70, 40, kLineRow - 1, 8);
    const TSegmentation found =
        SegmentAnswer(requestOf(image), [](const std::vector<QImage>&, QString* failure) {
            *failure = QStringLiteral("判定できません");
            return std::vector<TDigitProbabilities>();
        });
    EXPECT_EQ(found.failure, QStringLiteral("判定できません"));
    EXPECT_TRUE(found.glyphs.empty());
}

}  // namespace
