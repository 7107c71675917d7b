// Photos from a tablet and files at the reader's limits: pages seen in perspective on a desk,
// lit unevenly and turned by their EXIF orientation are read and cut out upright; huge images,
// HEIC photos and absurd PDF pages are refused or bounded with a message that names the file.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "expected_ink.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "photo_pages.h"
#include "scan/cut_out.h"
#include "scan/registration.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"

using namespace test_sheets;
using namespace photo_pages;

namespace {

using ::PrintTo;  // a failing row prints its name

const QString kCode = QStringLiteral("7K2MQX");
// How near the registration and the cut-out ink must come to the truth (millimetres).
constexpr double kCornerTolerance = 0.6;
constexpr double kInkTolerance = 0.6;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The bounding box of a cut-out's ink (darker than kInkShare of its own paper level, the level
// most of it is at least as light as), in its pixels; none when there is none.
std::optional<QRect> inkBox(const QImage& cut) {
    std::vector<int> levels;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) levels.push_back(cut.constScanLine(y)[x]);
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 4, levels.end(),
                     std::greater<>());
    const double ink = levels[levels.size() / 4] * 0.6;
    QRect box;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (cut.constScanLine(y)[x] < ink) box |= QRect(x, y, 1, 1);
    if (box.isNull()) return std::nullopt;
    return box;
}

// The page is the sheet's, registered where truth puts the paper, and each written area holds
// its digits whole where they were written, upright; the others nothing.
void expectPage(const TScanPage& page, const Sheet& sheet, const QTransform& truth) {
    ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
    EXPECT_EQ(page.mark, sheet.mark);
    const double perMm =
        PixelsPerMillimetreAt(truth, QPointF(kPaper.width() / 2, kPaper.height() / 2));
    for (const QPointF& p : {QPointF(0, 0), QPointF(kPaper.width(), 0),
                             QPointF(kPaper.width(), kPaper.height()), QPointF(0, kPaper.height())})
        EXPECT_LT(distance(page.paperToImage.map(p), truth.map(p)) / perMm, kCornerTolerance)
            << "paper corner " << p.x() << "," << p.y();
    const TSetPageLayout layout = *layoutFor(sheet.mark);
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        const std::vector<QRectF>& areas = layout.answers[answer].areas;
        ASSERT_EQ(page.answers[answer].size(), areas.size());
        for (int area = 0; area < int(areas.size()); ++area) {
            SCOPED_TRACE(testing::Message() << "answer " << answer << " area " << area);
            const TWritingCutOut& cut = page.answers[answer][area];
            const QString& text = sheet.written[answer][area];
            EXPECT_EQ(cut.ink, ExpectedInk(!text.isEmpty()));
            const std::optional<QRect> box = inkBox(cut.image);
            if (text.isEmpty()) {
                EXPECT_FALSE(box.has_value());
                continue;
            }
            ASSERT_TRUE(box.has_value());
            const QRectF frame =
                areas[area].adjusted(-kWritingAreaClearance, -kWritingAreaClearance,
                                     kWritingAreaClearance, kWritingAreaClearance);
            const QRectF expected =
                writtenInk(layout, answer, area, text).translated(-frame.topLeft());
            EXPECT_NEAR(box->left() * kCutOutPixel, expected.left(), kInkTolerance);
            EXPECT_NEAR((box->right() + 1) * kCutOutPixel, expected.right(), kInkTolerance);
            EXPECT_NEAR(box->top() * kCutOutPixel, expected.top(), kInkTolerance);
            EXPECT_NEAR((box->bottom() + 1) * kCutOutPixel, expected.bottom(), kInkTolerance);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The EXIF segment the photos carry: Qt's reader turns each orientation upright.

struct ExifRow {
    std::string name;
    int orientation;
};

class ExifOrientationTable : public testing::TestWithParam<ExifRow> {};

TEST_P(ExifOrientationTable, TurnsTheStoredImageUpright) {
    // An upright 6 × 4 image, white but for its top-left pixel.
    QImage upright(6, 4, QImage::Format_RGB32);
    upright.fill(Qt::white);
    upright.setPixel(0, 0, qRgb(0, 0, 0));
    Camera camera;
    camera.exifOrientation = GetParam().orientation;
    camera.jpegQuality = 100;
    QByteArray bytes = storedPhoto(upright, camera);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    ASSERT_EQ(read.size(), upright.size());
    EXPECT_LT(qGray(read.pixel(0, 0)), 100);
    EXPECT_GT(qGray(read.pixel(5, 3)), 200);
    EXPECT_GT(qGray(read.pixel(5, 0)), 200);
    EXPECT_GT(qGray(read.pixel(0, 3)), 200);
}

INSTANTIATE_TEST_SUITE_P(Orientations, ExifOrientationTable,
                         testing::Values(ExifRow{"Upright", 1}, ExifRow{"UpsideDown", 3},
                                         ExifRow{"TurnedClockwise", 6},
                                         ExifRow{"TurnedAnticlockwise", 8}),
                         rowName<ExifRow>);

// The grey page the scan reads is the colour page turned by Qt's reader, made grey (GreyImage):
// every one of the eight orientations, on a stored image whose quadrants differ and whose sides
// differ (20 × 12 pixels), so that a turn the wrong way, a mirror missed or width and height
// swapped shows.
class GreyOrientationTable : public testing::TestWithParam<int> {};

TEST_P(GreyOrientationTable, IsTheColourPageTurnedTheSameWay) {
    QImage stored(20, 12, QImage::Format_RGB32);
    stored.fill(Qt::white);
    {
        QPainter painter(&stored);
        painter.fillRect(QRect(0, 0, 10, 6), QColor(0, 0, 0));
        painter.fillRect(QRect(10, 0, 10, 6), QColor(90, 90, 90));
        painter.fillRect(QRect(0, 6, 10, 6), QColor(170, 170, 170));
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(stored.save(&buffer, "JPG", 100));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(writeFile(path, withExifOrientation(jpeg, GetParam())));

    const QImage colour = ReadScanPageImage(path, 1);
    const QImage grey = ReadScanPageGrey(path, 1);

    ASSERT_FALSE(colour.isNull());
    EXPECT_EQ(colour.size(), GetParam() >= 5 ? QSize(12, 20) : QSize(20, 12));
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey, GreyImage(colour));
}

INSTANTIATE_TEST_SUITE_P(ExifOrientations, GreyOrientationTable, testing::Range(1, 9),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Orientation" + std::to_string(info.param);
                         });

// A scan's grey is the luma of its colour in every format a reader gives, a neutral grey keeping
// its level: one pixel of each colour, as RGB32, as 24-bit RGB, premultiplied with full alpha and
// as a palette image.
struct GreyRow {
    std::string name;
    QRgb colour;
    int grey;
};

class GreyImageTable : public testing::TestWithParam<GreyRow> {};

TEST_P(GreyImageTable, IsTheLumaInEveryFormat) {
    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.setPixel(0, 0, GetParam().colour);
    QImage palette(1, 1, QImage::Format_Indexed8);
    palette.setColorTable({GetParam().colour});
    palette.setPixel(0, 0, 0);
    for (const QImage& image :
         {rgb, rgb.convertToFormat(QImage::Format_RGB888),
          rgb.convertToFormat(QImage::Format_ARGB32_Premultiplied), palette}) {
        SCOPED_TRACE(testing::Message() << "format " << int(image.format()));
        const QImage grey = GreyImage(image);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(int(grey.constScanLine(0)[0]), GetParam().grey);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, GreyImageTable,
                         testing::Values(GreyRow{"White", qRgb(255, 255, 255), 255},
                                         GreyRow{"Black", qRgb(0, 0, 0), 0},
                                         GreyRow{"PencilGrey", qRgb(140, 140, 140), 140},
                                         GreyRow{"PaperInWarmLight", qRgb(246, 221, 177), 224},
                                         GreyRow{"Red", qRgb(255, 0, 0), 77},
                                         GreyRow{"Green", qRgb(0, 255, 0), 149},
                                         GreyRow{"Blue", qRgb(0, 0, 255), 29}),
                         rowName<GreyRow>);

// Images are read within kMaxPageSide, larger ones reduced by eighths to no less than
// kReducedPageSide, both sides rounded down so that a JPEG's decoder scales by exactly M/8.
struct ReadingSizeRow {
    std::string name;
    QSize stored;
    QSize read;
};

class ReadingSizeTable : public testing::TestWithParam<ReadingSizeRow> {};

TEST_P(ReadingSizeTable, IsTheStoredSizeReducedByEighths) {
    EXPECT_EQ(ImageReadingSize(GetParam().stored), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadingSizeTable,
    testing::Values(
        ReadingSizeRow{"A4At300DpiAsScanned", {3508, 2480}, {3508, 2480}},
        ReadingSizeRow{"AtTheLimitAsStored", {2700, 3600}, {2700, 3600}},
        ReadingSizeRow{"JustOverTheLimitAtFiveEighths", {3608, 2706}, {2255, 1691}},
        ReadingSizeRow{"TwelveMegapixelsAtAHalf", {4000, 3000}, {2000, 1500}},
        ReadingSizeRow{"TwelveMegapixelsUprightAtAHalf", {3024, 4032}, {1512, 2016}},
        ReadingSizeRow{"A4At600DpiAtThreeEighthsRoundedDown", {7016, 4961}, {2631, 1860}},
        ReadingSizeRow{"FiftyMegapixelsAtAQuarter", {8660, 5773}, {2165, 1443}},
        ReadingSizeRow{"AStripTooLongForAnEighthWithinTheLimit", {40000, 500}, {3600, 45}}),
    rowName<ReadingSizeRow>);

// ---------------------------------------------------------------------------------------------
// Photos read from their files.

struct PhotoRow {
    std::string name;
    QStringView unit;
    const char* written;
    Camera camera;
};

class PhotoTable : public testing::TestWithParam<PhotoRow> {};

TEST_P(PhotoTable, IsIdentifiedRegisteredAndCutOutUpright) {
    const PhotoRow& row = GetParam();
    const Sheet sheet = writtenSheet(markOf(kCode, 7, 30, unitRow(row.unit)), row.written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeFile(path, storedPhoto(photograph(sheet, row.camera), row.camera)));

    const TScanResult result = ReadScan({path}, layoutFor);

    ASSERT_EQ(result.pages.size(), 1u);
    // The photo is read upright, reduced as it is decoded.
    const QSize frame = row.camera.frame;
    const QSize read = ImageReadingSize(frame);
    expectPage(
        result.pages[0], sheet,
        paperToPhoto(row.camera) * QTransform::fromScale(double(read.width()) / frame.width(),
                                                         double(read.height()) / frame.height()));
    // And read again as the same image, in colour and in grey.
    EXPECT_EQ(ReadScanPageImage(path, 1).size(), read);
    EXPECT_EQ(ReadScanPageGrey(path, 1).size(), read);
}

INSTANTIATE_TEST_SUITE_P(
    Tablets, PhotoTable,
    testing::Values(
        PhotoRow{"KeystoneTwoPercent", u"cm", "w.w.w.",
                 camera({2000, 1500}, 0.8, {0.02, 0.01}, 1, 0.02, false, 0, false, 1)},
        PhotoRow{"KeystoneTenPercentOnADeskInDimmingLight", u"cm-mm", "ww..ww",
                 camera({2000, 1500}, 0.75, {-0.05, 0.03}, -2, 0.10, false, 0.4, true, 1)},
        PhotoRow{"KeystoneTenPercentSidewaysTurnedByExif", u"cm", ".w.w.w",
                 camera({2000, 1500}, 0.7, {0.04, -0.02}, 3, 0.10, true, 0.3, false, 6)},
        PhotoRow{"UpsideDownOnTheDeskTurnedBackByExif", u"none", "w..w.w",
                 camera({2000, 1500}, 0.7, {0, 0.02}, 178, 0.06, false, 0.35, true, 8)},
        PhotoRow{"TwelveMegapixelsUpsideDownExif", u"cm-mm", "w.ww.w",
                 camera({4000, 3000}, 0.78, {0.03, 0}, 1.5, 0.08, false, 0.45, true, 3)},
        // Read at a half, the page 60 % of the frame's width with its far edge 10 % shorter:
        // 3.6 pixels per millimetre there, QR modules of under 3 pixels.
        PhotoRow{"TwelveMegapixelsThePageSmallInTheFrame", u"cm-mm", "ww.w.w",
                 camera({4000, 3000}, 0.6, {-0.05, 0.04}, -2.5, 0.10, false, 0.4, true, 6)}),
    rowName<PhotoRow>);

// ---------------------------------------------------------------------------------------------
// A cut-out through a projective map comes out upright and rectified, pixel by pixel.

TEST(ProjectiveCutOut, TakesARectangleOnThePaperToAnUprightRectangle) {
    // An area of 30 × 12 mm at (100, 50); a dark bar 20 × 4 mm in it, drawn through a strong
    // keystone into a photo of 8 pixels per millimetre.
    const QRectF area(100, 50, 30, 12);
    const QRectF bar(105, 55, 20, 4);
    QTransform map;
    ASSERT_TRUE(QTransform::quadToQuad(QPolygonF({{90, 40}, {140, 40}, {140, 72}, {90, 72}}),
                                       QPolygonF({{60, 30}, {430, 10}, {410, 290}, {40, 270}}),
                                       map));
    QImage grey(480, 320, QImage::Format_Grayscale8);
    grey.fill(255);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(map);
        painter.fillRect(bar, Qt::black);
    }

    const QImage cut = CutOutArea(grey, map, area);

    ASSERT_EQ(cut.size(), QSize(320, 140));
    // The bar's place in the cut-out, pixels of 0.1 mm from its top-left (the clearance's).
    const QRect expected((bar.left() - area.left() + kWritingAreaClearance) / kCutOutPixel,
                         (bar.top() - area.top() + kWritingAreaClearance) / kCutOutPixel,
                         bar.width() / kCutOutPixel, bar.height() / kCutOutPixel);
    int wrong = 0;
    for (int y = 0; y < cut.height(); ++y) {
        for (int x = 0; x < cut.width(); ++x) {
            // One pixel of blur at each edge is the photo's.
            const QRect inner = expected.adjusted(2, 2, -2, -2);
            const QRect outer = expected.adjusted(-2, -2, 2, 2);
            const int level = cut.constScanLine(y)[x];
            if (inner.contains(x, y) && level > 64) ++wrong;
            if (!outer.contains(x, y) && level < 192) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------------------------------------
// Registration by the squares alone, in four orientations, on a layout whose squares tell them
// apart (the bottom-left square moved right) and on one whose code's place does.

// The test layout with its bottom-left square moved 25 mm right.
TSetPageLayout offsetSquares(int unit) {
    TSetPageLayout layout = layoutForUnit(unit);
    layout.cornerSquares[2].translate(25, 0);
    return layout;
}

// The sheet drawn with the layout's squares and its code hidden under a pupil's scribble.
void drawScribbledSheet(QPainter& painter, const Sheet& sheet, const TSetPageLayout& layout) {
    Sheet codeOnly = sheet;
    codeOnly.print = Sheet::Print::OnlyCode;
    drawSheet(painter, codeOnly);
    for (const QRectF& square : layout.cornerSquares) painter.fillRect(square, Qt::black);
    painter.save();
    painter.setPen(QPen(QColor(60, 60, 60), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF code = layout.qrCode;
    // A digit 8 written large across the code's finder patterns.
    painter.drawEllipse(
        QRectF(code.left() - 2, code.top() - 3, code.width() + 4, code.height() / 2 + 3));
    painter.drawEllipse(
        QRectF(code.left() - 2, code.center().y(), code.width() + 4, code.height() / 2 + 3));
    painter.drawLine(code.topLeft() + QPointF(2, 2), code.bottomRight() - QPointF(2, 2));
    painter.restore();
}

struct SquaresRow {
    std::string name;
    double angle;           // the paper's turn in the image, degrees
    double keystone;        // 0: a scanner's page
    bool offsetLayout;      // the squares alone tell the orientation
    bool codePlace = true;  // the layout says where the code is
    bool registers = true;
};

class RegisterBySquaresTable : public testing::TestWithParam<SquaresRow> {};

TEST_P(RegisterBySquaresTable, FindsTheOrientationAndTheTransform) {
    const SquaresRow& row = GetParam();
    const int unit = unitRow(u"cm");
    TSetPageLayout layout = row.offsetLayout ? offsetSquares(unit) : layoutForUnit(unit);
    const Sheet sheet = writtenSheet(markOf(kCode, 4, 30, unit), "ww.w.w");
    Camera c;
    c.frame = {1700, 1400};
    c.pageWidth = 0.75;
    c.angle = row.angle;
    c.keystone = row.keystone;
    c.lightFalloff = row.keystone > 0 ? 0.3 : 0;
    QImage image(c.frame, QImage::Format_RGB32);
    image.fill(row.keystone > 0 ? QColor(150, 110, 70) : QColor(Qt::white));
    const QTransform truth = paperToPhoto(c);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(truth);
        painter.fillRect(QRectF(QPointF(0, 0), kPaper), Qt::white);
        drawScribbledSheet(painter, sheet, layout);
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The scribble hides the code from the reader.
    ASSERT_EQ(ReadScanPage(grey, [&](const TSetMark&) { return layout; }).kind,
              TScanPageKind::Unreadable);
    if (!row.codePlace) layout.qrCode = QRectF();

    const std::optional<QTransform> fit = RegisterBySquares(grey, layout);

    ASSERT_EQ(fit.has_value(), row.registers);
    if (!fit) return;
    const double perMm = PixelsPerMillimetreAt(truth, QPointF(150, 105));
    for (const QPointF& p : {QPointF(0, 0), QPointF(kPaper.width(), 0),
                             QPointF(kPaper.width(), kPaper.height()), QPointF(0, kPaper.height())})
        EXPECT_LT(distance(fit->map(p), truth.map(p)) / perMm, kCornerTolerance)
            << "paper corner " << p.x() << "," << p.y();

    // The page read as the teacher says it is: cut out as a pupil's page of that mark.
    const TLayoutProvider provider = [&](const TSetMark&) { return layout; };
    const TScanPage page = ReadScanPageAs(grey, sheet.mark, provider);
    ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
    EXPECT_EQ(page.mark, sheet.mark);
    for (int answer = 0; answer < kMarkProblems; ++answer)
        EXPECT_EQ(page.answers[answer].at(0).ink, ExpectedInk(!sheet.written[answer][0].isEmpty()))
            << "answer " << answer;
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, RegisterBySquaresTable,
    testing::Values(SquaresRow{"Upright", 1, 0, true}, SquaresRow{"QuarterTurn", 91, 0, true},
                    SquaresRow{"UpsideDown", 179, 0, true},
                    SquaresRow{"QuarterTurnBack", -89.5, 0, true},
                    SquaresRow{"PhotoUpsideDownKeystone", 182, 0.08, true},
                    SquaresRow{"SymmetricSquaresToldApartByTheCodesPlace", 180.5, 0, false},
                    SquaresRow{"SymmetricSquaresWithoutCodePlaceAreAmbiguous", 180.5, 0, false,
                               false, false}),
    rowName<SquaresRow>);

// ---------------------------------------------------------------------------------------------
// Files at the limits.

// A PNG chunk: its length, type and data, and the CRC-32 of type and data as PNG computes it.
QByteArray pngChunk(const QByteArray& typeAndData) {
    QByteArray chunk;
    const auto append32 = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.append(char((v >> shift) & 0xFF));
    };
    append32(quint32(typeAndData.size() - 4));
    chunk.append(typeAndData);
    quint32 crc = 0xFFFFFFFF;
    for (const char ch : typeAndData) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    append32(crc ^ 0xFFFFFFFF);
    return chunk;
}

// A PNG's signature, header and an empty data chunk: enough for a reader to know its size.
QByteArray pngHeader(int width, int height) {
    QByteArray header("IHDR");
    for (const int v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(char((v >> shift) & 0xFF));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk(header) + pngChunk("IDAT");
}

struct RefusedFileRow {
    std::string name;
    QByteArray bytes;
    std::string reasonHolds;  // UTF-8
};

class RefusedFileTable : public testing::TestWithParam<RefusedFileRow> {};

TEST_P(RefusedFileTable, IsOneUnreadablePageNamingTheFile) {
    const RefusedFileRow& row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("写真\x1b[31m.img"));
    ASSERT_TRUE(writeFile(path, row.bytes));

    const TScanResult result = ReadScan({path}, layoutFor);

    ASSERT_EQ(result.pages.size(), 1u);
    const std::string reason = result.pages[0].reason.toStdString();
    EXPECT_EQ(result.pages[0].kind, TScanPageKind::Unreadable);
    EXPECT_NE(reason.find(row.reasonHolds), std::string::npos) << reason;
    // The file's name, its escape written out.
    EXPECT_NE(reason.find("写真\\x1B[31m.img"), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\x1b'), std::string::npos) << reason;
}

QByteArray isoFile(const char* major, const char* compatible) {
    QByteArray box(
        "\x00\x00\x00\x18"
        "ftyp",
        8);
    box.append(major, 4);
    box.append("\x00\x00\x00\x00", 4);
    box.append("mif1", 4);
    box.append(compatible, 4);
    box.append(QByteArray(200, '\x00'));
    return box;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTable,
    testing::Values(RefusedFileRow{"ImageOverOurCap", pngHeader(9000, 7000), "大きすぎ"},
                    RefusedFileRow{"HeicPhoto", isoFile("heic", "heic"), "JPEG で保存し直して"},
                    RefusedFileRow{"HeifImageByItsCompatibleBrand", isoFile("abcd", "miaf"),
                                   "JPEG で保存し直して"}),
    rowName<RefusedFileRow>);

TEST(ImageLimits, AnA4ColourScanAt600DpiIsRead) {
    // 7016 × 4961 pixels in colour: Qt's reader allocates 139 MB for it, over its own limit.
    Copier copier;
    copier.dpi = 600;
    const Sheet sheet = writtenSheet(markOf(kCode, 9, 30, unitRow(u"cm")), "w....w");
    QImage page(scanSize(copier), QImage::Format_RGB888);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setTransform(paperToScan(copier));
        drawSheet(painter, sheet);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a4-600dpi.png"));
    ASSERT_TRUE(page.save(path, "PNG", 90));
    const QSize stored = page.size();
    page = QImage();

    const TScanResult result = ReadScan({path}, layoutFor);

    ASSERT_EQ(result.pages.size(), 1u);
    const QSize read = ImageReadingSize(stored);
    ASSERT_LT(read.width(), stored.width());
    expectPage(
        result.pages[0], sheet,
        paperToScan(copier) * QTransform::fromScale(double(read.width()) / stored.width(),
                                                    double(read.height()) / stored.height()));
}

TEST(PdfLimits, APageDeclaredFiveMetresWideIsRenderedWithinTheReadingsSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.pdf"));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QSizeF(5000, 5000), QPageSize::Millimeter));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(100, 100, 2000, 2000), Qt::black);
    }

    QString failure;
    const QImage image = ReadScanPageImage(path, 1, &failure);

    ASSERT_FALSE(image.isNull()) << failure.toStdString();
    EXPECT_LE(std::max(image.width(), image.height()), kMaxPageSide);
    EXPECT_GE(std::max(image.width(), image.height()), kMaxPageSide - 2);
    const TScanResult result = ReadScan({path}, layoutFor);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].kind, TScanPageKind::Unreadable);
}

}  // namespace
