// Cutting writing areas out of a registered scan, and telling a pupil's writing from blank paper
// with its noise, dust, JPEG artefacts and the page's own print the layout names (underlines,
// words, the ruler's end) — and only that.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "expected_ink.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "scan/cut_out.h"
#include "test_sheets.h"

namespace {

using ::PrintTo;  // a failing row prints its name

// ---------------------------------------------------------------------------------------------
// The cut-out's geometry

TEST(CutOutArea, CutsTheAreaUprightAtTheFixedResolution) {
    // A scan turned by 30° at 6.3 pixels per millimetre, with a 2 mm square centred at (13, 7)
    // mm, right of and below the middle of the area (10, 5, 8, 5) mm.
    QTransform paperToImage;
    paperToImage.translate(200, 20);
    paperToImage.rotate(30);
    paperToImage.scale(6.3, 6.3);
    QImage scan(600, 400, QImage::Format_Grayscale8);
    scan.fill(255);
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(paperToImage);
        painter.fillRect(QRectF(12, 6, 2, 2), Qt::black);
    }

    const QImage cut = CutOutArea(scan, paperToImage, QRectF(10, 5, 8, 5));

    // The area and its clearance, at 0.1 mm a pixel.
    ASSERT_EQ(cut.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(cut.width(), std::lround((8 + 2 * kWritingAreaClearance) / kCutOutPixel));
    EXPECT_EQ(cut.height(), std::lround((5 + 2 * kWritingAreaClearance) / kCutOutPixel));
    // The square's darkness-weighted centre lies where the paper has it, upright: a turned or
    // mirrored cut-out would put it elsewhere.
    double sum = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const double weight = 255 - cut.constScanLine(y)[x];
            sum += weight;
            sumX += weight * (x + 0.5);
            sumY += weight * (y + 0.5);
        }
    ASSERT_GT(sum, 0);
    const double left = 10 - kWritingAreaClearance;
    const double top = 5 - kWritingAreaClearance;
    EXPECT_NEAR(sumX / sum * kCutOutPixel, 13 - left, 0.05);
    EXPECT_NEAR(sumY / sum * kCutOutPixel, 7 - top, 0.05);
    // 4 mm² of ink: 400 fully dark pixels' worth.
    EXPECT_NEAR(sum / 255, 4 / (kCutOutPixel * kCutOutPixel), 20);
}

TEST(CutOutArea, ReadsPaperBeyondTheScansEdgeAsWhite) {
    QImage scan(100, 100, QImage::Format_Grayscale8);
    scan.fill(0);
    // 10 pixels per millimetre: the scan covers 0 .. 10 mm; the area reaches 5 mm beyond it.
    const QImage cut = CutOutArea(scan, QTransform::fromScale(10, 10), QRectF(6, 2, 8, 4));
    ASSERT_FALSE(cut.isNull());
    const int inside = std::lround((10 - (6 - kWritingAreaClearance)) / kCutOutPixel);
    for (int x : {0, inside - 2}) EXPECT_EQ(cut.constScanLine(20)[x], 0) << x;
    for (int x : {inside + 1, cut.width() - 1}) EXPECT_EQ(cut.constScanLine(20)[x], 255) << x;
}

TEST(CutOutArea, RefusesAnEmptyArea) {
    QImage scan(100, 100, QImage::Format_Grayscale8);
    scan.fill(255);
    EXPECT_TRUE(CutOutArea(scan, QTransform(), QRectF(5, 5, -2, -2)).isNull());
    EXPECT_EQ(JudgeInk(QImage(), QRectF(5, 5, 2, 2), {}), TInk::Empty);
}

// ---------------------------------------------------------------------------------------------
// Ink or none

// The area of the scans below, millimetres; the scans are turned by 0.4°, as registration leaves
// the page only turned by far less.
constexpr QRectF kArea{5, 8, 34, 11};

struct InkRow {
    std::string name;
    void (*draw)(QPainter&);  // millimetres on the paper
    bool inked;               // written; else surely empty
    double noise = 0;
    int jpegQuality = -1;
    int paper = 255;
    // Where the page prints in the cut-out, as the layout says (millimetres on the paper).
    std::vector<QRectF> printed = {};
};

// A printed line's rect as a layout gives it: 0.3 mm thick, grown by the tolerance.
QRectF printedLine(QPointF from, QPointF to) {
    return QRectF(from, to)
        .normalized()
        .adjusted(-0.15, -0.15, 0.15, 0.15)
        .adjusted(-kPrintedTolerance, -kPrintedTolerance, kPrintedTolerance, kPrintedTolerance);
}

// A unit word printed over the cut-out's right edge, in the blank's face: where it lies, and
// the rect the layout gives for it.
constexpr QPointF kWordBaseline{kArea.right() - 1.5, kArea.bottom()};
constexpr QRectF kWordRect{kArea.right() - 1.5 - kPrintedTolerance,
                           kArea.bottom() - 3.5 - kPrintedTolerance, 7 + 2 * kPrintedTolerance,
                           4.5 + 2 * kPrintedTolerance};
void word(QPainter& p) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(3);
    QPainterPath path;
    path.addText(kWordBaseline, font, QStringLiteral("cm"));
    p.fillPath(path, Qt::black);
}

// The end of a ruler, its board grey with ticks, covering the cut-out's left third.
constexpr QRectF kRulerEnd{0, 8, kArea.left() + 10, 14};
QRectF printedRuler() {
    return kRulerEnd.adjusted(-kPrintedTolerance, -kPrintedTolerance, kPrintedTolerance,
                              kPrintedTolerance);
}
void rulerEnd(QPainter& p) {
    p.setPen(QPen(Qt::black, 0.25));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(kRulerEnd);
    for (double x = 1; x < kRulerEnd.right(); x += 1)
        p.drawLine(QPointF(x, kRulerEnd.top()), QPointF(x, kRulerEnd.top() + 4));
}

// The scan of row's paper and drawing, and of more drawn in millimetres after it, before the
// copier's noise and JPEG.
QImage areaScan(const InkRow& row, QTransform& paperToImage,
                const std::function<void(QPainter&)>& more = {}) {
    paperToImage = QTransform();
    paperToImage.translate(4, 2);
    paperToImage.rotate(0.4);
    paperToImage.scale(7.87, 7.87);
    QImage scan(400, 240, QImage::Format_Grayscale8);
    scan.fill(row.paper);
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(paperToImage);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 60, 60));
        if (row.draw) row.draw(painter);
        if (more) more(painter);
    }
    if (row.noise > 0) {
        std::mt19937 generator(7);
        std::normal_distribution<double> normal(0, row.noise);
        for (int y = 0; y < scan.height(); ++y) {
            uchar* line = scan.scanLine(y);
            for (int x = 0; x < scan.width(); ++x)
                line[x] = uchar(std::clamp(int(line[x] + std::lround(normal(generator))), 0, 255));
        }
    }
    if (row.jpegQuality >= 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        scan.save(&buffer, "JPG", row.jpegQuality);
        scan.loadFromData(bytes, "JPG");
    }
    return scan;
}

void line(QPainter& painter, QPointF from, QPointF to) {
    painter.setPen(QPen(Qt::black, 0.3));
    painter.drawLine(from, to);
}

void digit(QPainter& painter, const QString& text, QPointF centre, int grey = 60) {
    QPainterPath path;
    path.addText(0, 0, test_sheets::handwriting(), text);
    painter.fillPath(path.translated(centre - path.boundingRect().center()),
                     QColor(grey, grey, grey));
}

class JudgeInkTable : public testing::TestWithParam<InkRow> {};

TEST_P(JudgeInkTable, TellsWritingFromPaper) {
    QTransform paperToImage;
    const QImage scan = areaScan(GetParam(), paperToImage);
    EXPECT_EQ(JudgeInk(CutOutArea(scan, paperToImage, kArea), kArea, GetParam().printed),
              ExpectedInk(GetParam().inked));
}

INSTANTIATE_TEST_SUITE_P(
    Areas, JudgeInkTable,
    testing::Values(
        InkRow{"BlankPaper", nullptr, false},
        InkRow{"BlankPaperNoisyAndJpeg", nullptr, false, 12, 30},
        InkRow{"UnderlineOnTheAreasBottomEdge",
               [](QPainter& p) {
                   line(p, {3, kArea.bottom()}, {45, kArea.bottom()});
               },
               false,
               6,
               50,
               255,
               {printedLine({3, kArea.bottom()}, {45, kArea.bottom()})}},
        InkRow{"UnderlineInTheClearance",
               [](QPainter& p) {
                   line(p, {3, kArea.bottom() + 0.6}, {45, kArea.bottom() + 0.6});
               },
               false,
               6,
               50,
               255,
               {printedLine({3, kArea.bottom() + 0.6}, {45, kArea.bottom() + 0.6})}},
        // The same line where the layout names none is a pupil's stroke: ink at the edge counts.
        InkRow{"StrokeInTheClearanceWhereNothingIsPrinted",
               [](QPainter& p) {
                   line(p, {3, kArea.bottom() + 0.6}, {45, kArea.bottom() + 0.6});
               },
               true, 6, 50},
        InkRow{"StrokeAlongTheLeftEdge",
               [](QPainter& p) {
                   line(p, {kArea.left() - 0.5, 9}, {kArea.left() - 0.5, 18});
               },
               true, 6, 50},
        InkRow{"UnderlineSlightlyAslant",
               [](QPainter& p) {
                   line(p, {3, kArea.bottom() - 0.1}, {45, kArea.bottom() + 0.4});
               },
               false,
               6,
               50,
               255,
               {printedLine({3, kArea.bottom() - 0.1}, {45, kArea.bottom() + 0.4})}},
        InkRow{"BoxAlongTheBorder",
               [](QPainter& p) {
                   p.setPen(QPen(Qt::black, 0.3));
                   p.setBrush(Qt::NoBrush);
                   p.drawRect(kArea);
               },
               false,
               6,
               50,
               255,
               {printedLine(kArea.topLeft(), kArea.topRight()),
                printedLine(kArea.bottomLeft(), kArea.bottomRight()),
                printedLine(kArea.topLeft(), kArea.bottomLeft()),
                printedLine(kArea.topRight(), kArea.bottomRight())}},
        InkRow{"PrintedUnitWordOverTheEdge", word, false, 6, 50, 255, {kWordRect}},
        InkRow{"DigitRunningOverThePrintedUnitWord",
               [](QPainter& p) {
                   word(p);
                   digit(p, QStringLiteral("4"), {kArea.right() - 1, kArea.center().y()});
               },
               true,
               6,
               50,
               255,
               {kWordRect}},
        InkRow{"PrintedRulerEndCoveringAThird", rulerEnd, false, 6, 50, 255, {printedRuler()}},
        InkRow{"DigitBesideThePrintedRulerEnd",
               [](QPainter& p) {
                   rulerEnd(p);
                   digit(p, QStringLiteral("1"), {kArea.center().x() + 4, kArea.center().y()});
               },
               true,
               6,
               50,
               255,
               {printedRuler()}},
        InkRow{"DustSpecks",
               [](QPainter& p) {
                   for (const QPointF at : {QPointF(9, 10), QPointF(20, 14), QPointF(33, 17)})
                       p.drawEllipse(at, 0.15, 0.15);
               },
               false, 6, 50},
        InkRow{"HandwrittenSeven",
               [](QPainter& p) { digit(p, QStringLiteral("7"), kArea.center()); }, true},
        InkRow{"HandwrittenOne", [](QPainter& p) { digit(p, QStringLiteral("1"), kArea.center()); },
               true, 6, 50},
        InkRow{"LightPencil",
               [](QPainter& p) { digit(p, QStringLiteral("4"), kArea.center(), 160); }, true, 6,
               50},
        InkRow{"DigitSittingOnTheUnderline",
               [](QPainter& p) {
                   line(p, {3, kArea.bottom()}, {45, kArea.bottom()});
                   digit(p, QStringLiteral("2"), {20, kArea.bottom() - 2.4});
               },
               true,
               6,
               50,
               255,
               {printedLine({3, kArea.bottom()}, {45, kArea.bottom()})}},
        InkRow{"ShortStrokeInTheMiddle", [](QPainter& p) { p.drawRect(QRectF(20, 13, 3, 0.5)); },
               true, 6, 50},
        InkRow{"DigitHalfOverTheTopEdge",
               [](QPainter& p) {
                   digit(p, QStringLiteral("5"), {12, kArea.top()});
               },
               true, 6, 50},
        InkRow{"GreyPaperBlank", nullptr, false, 6, 50, 200},
        InkRow{"GreyPaperWithADigit",
               [](QPainter& p) { digit(p, QStringLiteral("9"), kArea.center()); }, true, 6, 50,
               200},
        InkRow{"DigitUnderHeavyNoiseAndJpeg",
               [](QPainter& p) { digit(p, QStringLiteral("3"), kArea.center()); }, true, 12, 30}),
    rowName<InkRow>);

// Greys between paper and ink, on white paper and on grey: a pupil's pencil from dark to light is
// writing; an eraser's smudge and the ghost of erased digits are marks the reader cannot call
// either (要確認); show-through from the back and a grey cast are paper. The rows pin both
// thresholds: loosened, a smudge becomes writing or show-through a mark; tightened, light pencil
// becomes a mark or a smudge paper.
struct GreyRow {
    std::string name;
    void (*draw)(QPainter&, int paper);  // millimetres on the paper
    TInk ink;
    int paper = 255;
};

int share(double of, int paper) {
    return int(std::lround(of * paper));
}

void pencilDigit(QPainter& p, int grey) {
    digit(p, QStringLiteral("4"), kArea.center(), grey);
}

void smudge(QPainter& p, int paper, double darkest) {
    const QPointF centre = kArea.center();
    QRadialGradient cloud(centre, 7);
    cloud.setColorAt(0, QColor(0, 0, 0, paper - share(darkest, paper)));
    cloud.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(cloud);
    p.drawEllipse(centre, 9, 4.5);
}

void mirrored(QPainter& p, int grey) {
    p.save();
    p.translate(kArea.center().x(), 0);
    p.scale(-1, 1);
    p.translate(-kArea.center().x(), 0);
    digit(p, QStringLiteral("38"), kArea.center(), grey);
    p.restore();
}

class JudgeInkGreys : public testing::TestWithParam<GreyRow> {};

TEST_P(JudgeInkGreys, TellsPencilFromSmudgeAndShowThrough) {
    const GreyRow& row = GetParam();
    const InkRow scanned{row.name, nullptr, false, 5, 60, row.paper};
    QTransform paperToImage;
    const QImage scan =
        areaScan(scanned, paperToImage, [&row](QPainter& p) { row.draw(p, row.paper); });
    EXPECT_EQ(JudgeInk(CutOutArea(scan, paperToImage, kArea), kArea, {}), row.ink);
}

INSTANTIATE_TEST_SUITE_P(
    Greys, JudgeInkGreys,
    testing::Values(
        GreyRow{"SoftPencilFourTenthsOfThePaper",
                [](QPainter& p, int paper) { pencilDigit(p, share(0.4, paper)); }, TInk::Written},
        GreyRow{"HardPencilEightTenthsOfThePaper",
                [](QPainter& p, int paper) { pencilDigit(p, share(0.8, paper)); }, TInk::Written},
        GreyRow{"HardPencilEightTenthsOfGreyPaper",
                [](QPainter& p, int paper) { pencilDigit(p, share(0.8, paper)); }, TInk::Written,
                190},
        GreyRow{"EraserSmudge", [](QPainter& p, int paper) { smudge(p, paper, 0.88); },
                TInk::Unsure},
        GreyRow{"EraserSmudgeOnGreyPaper", [](QPainter& p, int paper) { smudge(p, paper, 0.88); },
                TInk::Unsure, 190},
        GreyRow{"GhostOfErasedDigits",
                [](QPainter& p, int paper) { mirrored(p, share(0.9, paper)); }, TInk::Unsure},
        GreyRow{"ShowThroughFromTheBack",
                [](QPainter& p, int paper) { mirrored(p, share(0.95, paper)); }, TInk::Empty},
        GreyRow{"FaintCastOverTheWholeArea",
                [](QPainter& p, int paper) { p.fillRect(kArea, QColor(0, 0, 0, paper / 40)); },
                TInk::Empty},
        GreyRow{"TinyTickOfAPencil",
                [](QPainter& p, int paper) {
                    p.fillRect(QRectF(20, 13, 1.0, 0.35),
                               QColor(share(0.4, paper), share(0.4, paper), share(0.4, paper)));
                },
                TInk::Unsure}),
    rowName<GreyRow>);

}  // namespace
