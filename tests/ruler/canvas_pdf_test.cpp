// The drawing surface draws as plainly as it says, wherever it draws: a text looks as one drawn
// clipped to its rectangle, and boxes look as ones filled one by one. On the screen and in
// images this holds pixel for pixel; on a PDF (a file or a printer) the canvas keeps the pen and
// brush across boxes, fills runs of boxes in the page's own coordinates (where the page is not
// turned) and leaves out clips that cut nothing, and the page, rasterised, is the same as one
// drawn box by box.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "named_rows.h"
#include "ruler_image.h"

namespace {

using namespace ruler_test;

using ::PrintTo;  // a failing row prints its name

constexpr int kTextFlags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;

// Texts -------------------------------------------------------------------------------

struct ClipRow {
    std::string name;
    QString text;
    int points;
    TRect rect;
    TTextAlign align;
};

Qt::Alignment horizontal(TTextAlign align) {
    return align == TTextAlign::Center  ? Qt::AlignHCenter
           : align == TTextAlign::Right ? Qt::AlignRight
                                        : Qt::AlignLeft;
}

// The text as the canvas documents it: clipped to its rectangle, and condensed to the
// rectangle's width when it is wider.
void drawClipped(QPainter& painter, const ClipRow& row) {
    QFont font(kFacePGothic);
    font.setPixelSize(PointsToPixels(row.points));
    const QRect box(row.rect.Left, row.rect.Top, row.rect.Right - row.rect.Left,
                    row.rect.Bottom - row.rect.Top);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(row.text);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(QApplication::palette().color(QPalette::Text));
    if (advance > box.width()) {
        painter.translate(box.left(), 0);
        painter.scale(box.width() / advance, 1.0);
        painter.drawText(QRectF(0, box.top(), advance, box.height()), kTextFlags | Qt::AlignLeft,
                         row.text);
    } else {
        painter.drawText(QRectF(box), kTextFlags | horizontal(row.align), row.text);
    }
    painter.restore();
}

QImage imageAt(qreal scale, const std::function<void(QPainter&)>& draw) {
    QImage image(QSize(200, 80) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    draw(painter);
    return image;
}

class TextClipTest : public ::testing::TestWithParam<ClipRow> {};

TEST_P(TextClipTest, LooksAsTheTextClippedToItsRectangle) {
    const ClipRow& row = GetParam();
    for (const qreal scale : {1.0, 1.5, 3.0}) {
        const QImage canvas = imageAt(scale, [&row](QPainter& painter) {
            Canvas c(painter, QApplication::palette(), QFont(kFacePGothic));
            c.SetFontSize(row.points);
            c.DrawTextInRect(row.rect, row.text, row.align);
        });
        const QImage clipped = imageAt(scale, [&row](QPainter& painter) {
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            drawClipped(painter, row);
        });
        EXPECT_EQ(DescribeDifference(canvas, clipped), "") << "at scale " << scale;
        EXPECT_GT(CountPixels(canvas, canvas.rect(), IsNot(0xFFFFFFFF)), 10);
    }
}

// Figures as the ruler places them (a box 26 x 32 from 12 pixels left of the tick; ten
// centimetres' larger figures are condensed into it), the unit caption, and texts whose ink
// leaves their box.
INSTANTIATE_TEST_SUITE_P(
    Table, TextClipTest,
    ::testing::Values(
        ClipRow{"OneDigitFigure", QStringLiteral("7"), 12, {30, 10, 56, 42}, TTextAlign::Center},
        ClipRow{"TwoDigitFigure", QStringLiteral("10"), 12, {30, 10, 56, 42}, TTextAlign::Center},
        ClipRow{
            "FiveCentimetreFigure", QStringLiteral("15"), 15, {30, 10, 56, 42}, TTextAlign::Center},
        ClipRow{
            "TenCentimetreFigure", QStringLiteral("20"), 18, {30, 10, 56, 42}, TTextAlign::Center},
        ClipRow{
            "CaptionRightAligned", QStringLiteral("cm"), 12, {60, 30, 156, 58}, TTextAlign::Right},
        ClipRow{"LeftAligned", QStringLiteral("12"), 12, {10, 10, 90, 40}, TTextAlign::Left},
        ClipRow{"TooLowIsCut", QStringLiteral("8"), 18, {100, 10, 140, 20}, TTextAlign::Center},
        ClipRow{
            "TouchingTheTopIsCut", QStringLiteral("10"), 12, {30, 10, 56, 22}, TTextAlign::Center},
        ClipRow{
            "TooWideIsCondensed", QStringLiteral("100"), 12, {30, 10, 60, 42}, TTextAlign::Center},
        ClipRow{"CaptionCondensed",
                QStringLiteral("センチメートル"),
                12,
                {60, 30, 156, 58},
                TTextAlign::Right}),
    rowName<ClipRow>);

// A PDF page ---------------------------------------------------------------------------

// Renders page 1 of pdf at dpi with pdftoppm; a null image (and a reason) when it cannot.
QImage rasterised(const QString& pdf, int dpi, QString* error) {
    const QString prefix = pdf + QStringLiteral("-%1").arg(dpi);
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-q"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                QStringLiteral("-r"), QString::number(dpi), pdf, prefix});
    if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm: ") + tool.errorString() +
                 QString::fromLocal8Bit(tool.readAllStandardError());
        return {};
    }
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Writes one landscape A4 page, scaled from design pixels as the sheet's pages are; turned, the
// drawing runs down the page instead.
bool writePage(const QString& path, const std::function<void(QPainter&)>& draw,
               bool turned = false) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    if (turned) {
        painter.translate(2000, 0);
        painter.rotate(90);
    }
    painter.scale(1200 / 96.0 * 0.8, 1200 / 96.0 * 0.8);
    draw(painter);
    return painter.end();
}

// A board with its outline, two runs of ticks apart in one colour with a sign circle between
// them, figures and a condensed caption, and a bar in another colour.
struct Scene {
    int top = 40;
    std::vector<int> ticks;  // x of 1-pixel ticks, 10 pixels long
    std::vector<ClipRow> figures;
};

Scene scene() {
    Scene s;
    for (int x = 20; x < 620; x += 4) s.ticks.push_back(x);
    for (int x = 22; x < 620; x += 38)
        s.figures.push_back(
            {"Figure", QString::number(x / 38), 12, {x - 12, 60, x + 14, 92}, TTextAlign::Center});
    s.figures.push_back(
        {"Caption", QStringLiteral("センチメートル"), 12, {500, 100, 596, 128}, TTextAlign::Right});
    return s;
}

void drawWithCanvas(QPainter& painter, const Scene& s) {
    Canvas c(painter, QApplication::palette(), QFont(kFacePGothic));
    c.SetPenColor(clBlack);
    c.SetPenWidth(1);
    c.SetBrushColor(clBtnFace);
    c.SetBrushStyle(TBrushStyle::bsSolid);
    c.Rectangle(10, 30, 630, 140);
    for (int x : s.ticks) {
        c.MoveTo(x, s.top);
        c.LineTo(x, s.top + 10);
    }
    c.SetPenColor(clRed);
    c.SetBrushColor(clRed);
    c.Ellipse(300, 120, 310, 130);
    c.SetPenColor(clBlack);
    for (int x : s.ticks) {
        c.MoveTo(x + 2, s.top);
        c.LineTo(x + 2, s.top + 5);
    }
    for (const ClipRow& f : s.figures) {
        c.SetFontSize(f.points);
        c.DrawTextInRect(f.rect, f.text, f.align);
    }
    c.SetPenColor(clBlue);
    c.SetBrushColor(clBlue);
    c.Rectangle(40, 20, 400, 28);
}

// The same scene box by box, each with its own fill, each text under its own clip.
void drawBoxByBox(QPainter& painter, const Scene& s) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor face = QApplication::palette().color(QPalette::Button);
    painter.fillRect(QRect(10, 30, 620, 110), face);
    for (const QRect& edge : {QRect(10, 30, 620, 1), QRect(10, 139, 620, 1), QRect(10, 30, 1, 110),
                              QRect(629, 30, 1, 110)})
        painter.fillRect(edge, Qt::black);
    for (int x : s.ticks) painter.fillRect(QRect(x, s.top, 1, 10), Qt::black);
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRectF(300.5, 120.5, 9, 9));
    for (int x : s.ticks) painter.fillRect(QRect(x + 2, s.top, 1, 5), Qt::black);
    for (const ClipRow& f : s.figures) drawClipped(painter, f);
    painter.fillRect(QRect(40, 20, 360, 8), Qt::blue);
    for (const QRect& edge :
         {QRect(40, 20, 360, 1), QRect(40, 27, 360, 1), QRect(40, 20, 1, 8), QRect(399, 20, 1, 8)})
        painter.fillRect(edge, Qt::blue);
}

class CanvasOnPdf : public ::testing::TestWithParam<bool> {};

TEST_P(CanvasOnPdf, LooksAsTheSameDrawingBoxByBox) {
    const bool turned = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Scene s = scene();
    const QString canvasPdf = dir.filePath(QStringLiteral("canvas.pdf"));
    const QString boxesPdf = dir.filePath(QStringLiteral("boxes.pdf"));
    ASSERT_TRUE(writePage(
        canvasPdf, [&s](QPainter& p) { drawWithCanvas(p, s); }, turned));
    ASSERT_TRUE(writePage(
        boxesPdf, [&s](QPainter& p) { drawBoxByBox(p, s); }, turned));
    for (const int dpi : {72, 150, 300}) {
        QString error;
        const QImage canvas = rasterised(canvasPdf, dpi, &error);
        ASSERT_FALSE(canvas.isNull()) << error.toStdString();
        const QImage boxes = rasterised(boxesPdf, dpi, &error);
        ASSERT_FALSE(boxes.isNull()) << error.toStdString();
        EXPECT_EQ(DescribeDifference(canvas, boxes), "") << "at " << dpi << " dpi";
        // Ticks, figures and the board are all there.
        EXPECT_GT(CountPixels(canvas, canvas.rect(), IsNot(0xFFFFFFFF)), 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Page, CanvasOnPdf, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Turned" : "Upright");
                         });

}  // namespace
