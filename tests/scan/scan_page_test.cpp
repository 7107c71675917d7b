// Reading one scanned page: the sheets a copier gives back — turned, scaled, shifted, noisy,
// compressed, upside down or sideways — are told apart, registered to a fraction of a
// millimetre, and their writing areas cut out whole, with nothing printed in them.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_ink.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "scan/cut_out.h"
#include "scan/scan_page.h"
#include "test_sheets.h"

using namespace test_sheets;

namespace {

using ::PrintTo;  // a failing row prints its name

const QString kCode = QStringLiteral("7K2MQX");
// A key's answers are printed in red, as dark in grey as this.
constexpr int kRedInGrey = 66;
// How near the registration and the cut-outs must come to the truth (millimetres).
constexpr double kRegistrationTolerance = 0.3;
constexpr double kInkTolerance = 0.5;

// The bounding box of a cut-out's ink (darker than halfway from paper to ink), in its pixels,
// or none.
std::optional<QRect> inkBox(const QImage& cut, int inkLevel) {
    QRect box;
    for (int y = 0; y < cut.height(); ++y) {
        const uchar* line = cut.constScanLine(y);
        for (int x = 0; x < cut.width(); ++x)
            if (line[x] < inkLevel) box |= QRect(x, y, 1, 1);
    }
    if (box.isNull()) return std::nullopt;
    return box;
}

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Every written area holds its digits whole and only them; every other area holds no ink at
// all: no ruler, underline, unit text or noise.
void expectCutOuts(const TScanPage& page, const Sheet& sheet) {
    const TSetPageLayout layout = *layoutFor(sheet.mark);
    const int inkLevel = (255 + (sheet.mark.key ? kRedInGrey : sheet.pencil)) / 2;
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        const std::vector<QRectF>& areas = layout.answers[answer].areas;
        ASSERT_EQ(page.answers[answer].size(), areas.size()) << "answer " << answer;
        for (int area = 0; area < int(areas.size()); ++area) {
            SCOPED_TRACE(testing::Message() << "answer " << answer << " area " << area);
            const TWritingCutOut& cut = page.answers[answer][area];
            const QRectF frame =
                areas[area].adjusted(-kWritingAreaClearance, -kWritingAreaClearance,
                                     kWritingAreaClearance, kWritingAreaClearance);
            EXPECT_EQ(cut.image.format(), QImage::Format_Grayscale8);
            EXPECT_EQ(cut.image.width(), std::lround(frame.width() / kCutOutPixel));
            EXPECT_EQ(cut.image.height(), std::lround(frame.height() / kCutOutPixel));
            const QString& text = sheet.written[answer][area];
            EXPECT_EQ(cut.ink, ExpectedInk(!text.isEmpty()));
            const std::optional<QRect> box = inkBox(cut.image, inkLevel);
            if (text.isEmpty()) {
                EXPECT_FALSE(box.has_value()) << "ink at " << box->x() << "," << box->y() << " "
                                              << box->width() << "x" << box->height();
                continue;
            }
            ASSERT_TRUE(box.has_value());
            // Where the digits lie in the cut-out, millimetres from its top-left corner.
            const QRectF expected =
                writtenInk(layout, answer, area, text).translated(-frame.topLeft());
            const QRectF found(box->x() * kCutOutPixel, box->y() * kCutOutPixel,
                               box->width() * kCutOutPixel, box->height() * kCutOutPixel);
            EXPECT_NEAR(found.left(), expected.left(), kInkTolerance);
            EXPECT_NEAR(found.right(), expected.right(), kInkTolerance);
            EXPECT_NEAR(found.top(), expected.top(), kInkTolerance);
            EXPECT_NEAR(found.bottom(), expected.bottom(), kInkTolerance);
            // Whole: clear of the cut-out's edge.
            EXPECT_GT(box->left(), 0);
            EXPECT_GT(box->top(), 0);
            EXPECT_LT(box->right(), cut.image.width() - 1);
            EXPECT_LT(box->bottom(), cut.image.height() - 1);
        }
    }
}

TEST(TestSheets, WriteInTheHandwritingFace) {
    EXPECT_EQ(QFontInfo(handwriting()).family().toStdString(), "DkgHandwriting");
}

// ---------------------------------------------------------------------------------------------
// Pages of a class set, as copiers give them back.

struct PageRow {
    std::string name;
    QStringView unit;     // key of kUnitChoices
    const char* written;  // one character per answer: 'w' written, '.' empty
    Copier copier;
    bool key = false;
    int pencil = 70;
    int hiddenSquare = -1;
};

class ScanPageTable : public testing::TestWithParam<PageRow> {};

TEST_P(ScanPageTable, ReadsTheMarkRegistersThePageAndCutsOutTheAnswers) {
    const PageRow& row = GetParam();
    const TSetMark mark = markOf(kCode, 12, 30, unitRow(row.unit), row.key);
    Sheet sheet = writtenSheet(mark, row.written);
    sheet.pencil = row.pencil;
    sheet.hiddenSquare = row.hiddenSquare;

    const TScanPage page = ReadScanPage(scan(sheet, row.copier), layoutFor);

    ASSERT_EQ(page.kind, row.key ? TScanPageKind::Key : TScanPageKind::Pupil)
        << page.reason.toStdString();
    EXPECT_EQ(page.mark, mark);
    EXPECT_TRUE(page.reason.isEmpty());
    // The paper's corners and centre land where the copier put them.
    const QTransform truth = paperToScan(row.copier);
    const double perMm = row.copier.dpi / 25.4 * row.copier.scale;
    for (const QPointF& p :
         {QPointF(0, 0), QPointF(kPaper.width(), 0), QPointF(kPaper.width(), kPaper.height()),
          QPointF(0, kPaper.height()), QPointF(kPaper.width() / 2, kPaper.height() / 2)})
        EXPECT_LT(distance(page.paperToImage.map(p), truth.map(p)) / perMm, kRegistrationTolerance)
            << "paper point " << p.x() << "," << p.y();
    expectCutOuts(page, sheet);
}

Copier copier(double dpi, double angle, double scale, QPointF shift, double noise, int jpeg,
              bool colour, bool sideways = false) {
    Copier c;
    c.dpi = dpi;
    c.angle = angle;
    c.scale = scale;
    c.shift = shift;
    c.noise = noise;
    c.jpegQuality = jpeg;
    c.colour = colour;
    c.sideways = sideways;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Copiers, ScanPageTable,
    testing::Values(
        PageRow{"StraightGreyAt200Dpi", u"cm", "w.w.w.", copier(200, 0, 1, {}, 0, -1, false)},
        PageRow{"TurnedShrunkNoisyJpegColourAt150Dpi", u"cm", "ww..ww",
                copier(150, 3, 0.93, {3, -2}, 8, 50, true)},
        PageRow{"TurnedBackEnlargedNoisyJpegGreyAt200Dpi", u"centimetre", ".w.w.w",
                copier(200, -3, 1.03, {-2, 1.5}, 8, 50, false)},
        PageRow{"UpsideDownJpegAt150Dpi", u"cm", "w....w",
                copier(150, 181.5, 0.97, {2, 1}, 6, 50, false)},
        PageRow{"SidewaysPortraitScanAt150Dpi", u"cm", ".ww.ww",
                copier(150, 90.8, 0.98, {1, -1}, 6, 50, true, true)},
        PageRow{"OtherWaySidewaysAt200Dpi", u"none", "wwwwww",
                copier(200, -89, 1.0, {0, 0}, 4, 50, false, true)},
        PageRow{"TwoAreasForCentimetresAndMillimetres", u"cm-mm", "w.ww.w",
                copier(150, 2, 0.96, {-2, -3}, 8, 50, true)},
        PageRow{"NothingWritten", u"cm", "......", copier(150, -2.5, 1.01, {2, 2}, 10, 50, false)},
        PageRow{"LightPencil", u"cm", "ww.w.w", copier(150, 1.2, 0.99, {0, 0}, 6, 50, false), false,
                150},
        PageRow{"ThreeCornerSquaresSuffice", u"cm", "w.w..w",
                copier(150, 1.5, 0.97, {1, 0}, 6, 50, false), false, 70, 2},
        PageRow{"AnswerKeyInRed", u"cm-mm", "wwwwww", copier(150, -1, 1.0, {0, 0}, 6, 50, true),
                true},
        PageRow{"UprightEnlargedAt200Dpi", u"cm", "ww..ww",
                copier(200, 0, 1.01, {0, 0}, 6, 60, false)},
        PageRow{"SharpGreyAt300Dpi", u"cm", "w.w.w.", copier(300, 0.5, 1.0, {1, 1}, 0, -1, false)}),
    rowName<PageRow>);

// ---------------------------------------------------------------------------------------------
// Scans larger than the reader works on (3600 pixels on the longer side): A4 at 400 to 600 dpi is
// read reduced to about half, and the page's transform still takes the paper to the scan as given,
// read by its code or placed by hand.

struct LargeScanRow {
    std::string name;
    Copier copier;
};

class LargeScanTable : public testing::TestWithParam<LargeScanRow> {};

TEST_P(LargeScanTable, RegistersThePaperOnTheScanAsGiven) {
    const Copier& copier = GetParam().copier;
    const TSetMark mark = markOf(kCode, 5, 30, unitRow(u"cm"));
    const Sheet sheet = writtenSheet(mark, "w.w..w");
    const QImage image = scan(sheet, copier);
    ASSERT_GT(std::max(image.width(), image.height()), 3600);
    const QTransform truth = paperToScan(copier);
    const double perMm = copier.dpi / 25.4 * copier.scale;

    // The sanitizer pass reads each scan once, by its code.
    const std::vector<bool> readings =
        std::getenv("OXTAVEL_SANITIZER_PASS") ? std::vector{false} : std::vector{false, true};
    for (const bool byHand : readings) {
        SCOPED_TRACE(byHand ? "placed by hand" : "read by its code");
        const TScanPage page =
            byHand ? ReadScanPageAs(image, mark, layoutFor) : ReadScanPage(image, layoutFor);
        ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
        EXPECT_EQ(page.mark, mark);
        for (const QPointF& p :
             {QPointF(0, 0), QPointF(kPaper.width(), 0), QPointF(kPaper.width(), kPaper.height()),
              QPointF(0, kPaper.height()), QPointF(kPaper.width() / 2, kPaper.height() / 2)})
            EXPECT_LT(distance(page.paperToImage.map(p), truth.map(p)) / perMm,
                      kRegistrationTolerance)
                << "paper point " << p.x() << "," << p.y();
        expectCutOuts(page, sheet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, LargeScanTable,
    testing::Values(
        LargeScanRow{"TurnedAt400Dpi", copier(400, 1.5, 0.99, {1, -1}, 0, -1, false)},
        LargeScanRow{"UpsideDownAt500Dpi", copier(500, 180.6, 1.0, {-1, 0}, 0, -1, false)},
        LargeScanRow{"SidewaysAt600Dpi", copier(600, -90.4, 1.0, {0, 1}, 0, -1, false, true)}),
    rowName<LargeScanRow>);

// ---------------------------------------------------------------------------------------------
// Pages scanned straight, a quarter turn at a time, or turned by a hair. An upright code is
// painted in whole pixels per module, smaller than its place (at 150 dpi, 86 % of it); a code
// turned by a hair is painted at its full size.

// How near the registration must come to the truth at the paper's corners (millimetres).
constexpr double kCornerTolerance = 0.5;

struct UprightRow {
    std::string name;
    double dpi;
    double angle;  // degrees, clockwise
};

Copier uprightCopier(const UprightRow& row) {
    Copier c;
    c.dpi = row.dpi;
    c.angle = row.angle;
    c.sideways = std::abs(std::remainder(row.angle, 180)) > 45;
    return c;
}

// The page is read as a pupil's with its mark, and the paper's corners land where the copier put
// them.
void expectRegistered(const TScanPage& page, const TSetMark& mark, const Copier& copier) {
    ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
    EXPECT_EQ(page.mark, mark);
    const QTransform truth = paperToScan(copier);
    const double perMm = copier.dpi / 25.4 * copier.scale;
    for (const QPointF& p : {QPointF(0, 0), QPointF(kPaper.width(), 0),
                             QPointF(kPaper.width(), kPaper.height()), QPointF(0, kPaper.height())})
        EXPECT_LT(distance(page.paperToImage.map(p), truth.map(p)) / perMm, kCornerTolerance)
            << "paper corner " << p.x() << "," << p.y();
}

class UprightScanTable : public testing::TestWithParam<UprightRow> {};

TEST_P(UprightScanTable, ReadsTheMarkAndRegistersThePaperCorners) {
    const UprightRow& row = GetParam();
    const TSetMark mark = markOf(kCode, 2, 3, unitRow(u"cm"));
    const Copier copier = uprightCopier(row);
    expectRegistered(ReadScanPage(scan(writtenSheet(mark, "w.w.w."), copier), layoutFor), mark,
                     copier);
}

INSTANTIATE_TEST_SUITE_P(Turns, UprightScanTable,
                         testing::Values(UprightRow{"StraightAt150Dpi", 150, 0},
                                         UprightRow{"QuarterTurnAt150Dpi", 150, 90},
                                         UprightRow{"UpsideDownAt150Dpi", 150, 180},
                                         UprightRow{"QuarterTurnBackAt150Dpi", 150, 270},
                                         UprightRow{"HairClockwiseAt150Dpi", 150, 0.05},
                                         UprightRow{"HairAnticlockwiseAt150Dpi", 150, -0.05},
                                         UprightRow{"StraightAt200Dpi", 200, 0},
                                         UprightRow{"QuarterTurnAt200Dpi", 200, 90},
                                         UprightRow{"UpsideDownAt200Dpi", 200, 180},
                                         UprightRow{"QuarterTurnBackAt200Dpi", 200, 270},
                                         UprightRow{"HairClockwiseAt200Dpi", 200, 0.05},
                                         UprightRow{"HairAnticlockwiseAt200Dpi", 200, -0.05},
                                         UprightRow{"StraightAt300Dpi", 300, 0},
                                         UprightRow{"HairAnticlockwiseAt300Dpi", 300, -0.05}),
                         rowName<UprightRow>);

// The code printed smaller than the layout's place for it, as far as painting it in whole device
// pixels can make it, is read; a code elsewhere than its place, or far smaller than painting can
// make it, is refused: its page is not the layout's.

struct CodePlaceRow {
    std::string name;
    double placeScale;   // the layout's place for the code, scaled about its centre
    QPointF placeShift;  // and then shifted (millimetres)
    Copier copier;
    bool read;
};

class CodePlaceTable : public testing::TestWithParam<CodePlaceRow> {};

TEST_P(CodePlaceTable, ReadsACodeShrunkByPaintingAndRefusesOneOutOfPlace) {
    const CodePlaceRow& row = GetParam();
    const TSetMark mark = markOf(kCode, 2, 3, unitRow(u"cm"));
    const TLayoutProvider movedCode = [&row](const TSetMark& m) {
        std::optional<TSetPageLayout> layout = layoutFor(m);
        const QPointF centre = layout->qrCode.center();
        const QSizeF size = layout->qrCode.size() * row.placeScale;
        layout->qrCode = QRectF(centre - QPointF(size.width(), size.height()) / 2, size)
                             .translated(row.placeShift);
        return layout;
    };

    const TScanPage page = ReadScanPage(scan(writtenSheet(mark, "w.w.w."), row.copier), movedCode);

    if (row.read) {
        expectRegistered(page, mark, row.copier);
        return;
    }
    EXPECT_EQ(page.kind, TScanPageKind::Unreadable);
    EXPECT_NE(page.reason.toStdString().find("黒い四角が見つからず"), std::string::npos)
        << page.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Places, CodePlaceTable,
    testing::Values(
        // 0.86 of the painted code's own place at 150 dpi, 0.78 of this larger one.
        CodePlaceRow{"StraightCodeAFifthSmallerThanItsPlace",
                     1.1,
                     {},
                     copier(150, 0, 1, {}, 0, -1, false),
                     true},
        CodePlaceRow{"TurnedCodeAFifthSmallerThanItsPlace",
                     1.25,
                     {},
                     copier(150, 1, 1, {}, 4, 60, false),
                     true},
        CodePlaceRow{
            "CodeAThirdSmallerThanItsPlace", 1.5, {}, copier(150, 1, 1, {}, 4, 60, false), false},
        CodePlaceRow{"CodeThreeMillimetresFromItsPlace",
                     1,
                     {3, 0},
                     copier(200, 1, 1, {}, 4, 60, false),
                     false},
        CodePlaceRow{"StraightCodeThreeMillimetresFromItsPlace",
                     1,
                     {0, -3},
                     copier(150, 0, 1, {}, 0, -1, false),
                     false}),
    rowName<CodePlaceRow>);

// ---------------------------------------------------------------------------------------------
// Pages that are not a class set's, or cannot be read: blank, or unreadable with a reason that
// says what is wrong.

struct RefusedRow {
    std::string name;
    Sheet::Print print;
    QString codeText;
    TScanPageKind kind;
    std::string reasonHolds;  // UTF-8; empty for a blank page
    bool noLayout = false;
};

class ScanPageRefusals : public testing::TestWithParam<RefusedRow> {};

TEST_P(ScanPageRefusals, AreToldApart) {
    const RefusedRow& row = GetParam();
    Sheet sheet = writtenSheet(markOf(kCode, 3, 30, unitRow(u"cm")), "w.w.w.");
    sheet.print = row.print;
    sheet.codeText = row.codeText;
    const TLayoutProvider noLayout = [](const TSetMark&) {
        return std::optional<TSetPageLayout>();
    };

    const TScanPage page = ReadScanPage(scan(sheet, copier(150, 1.5, 0.98, {1, 1}, 8, 50, false)),
                                        row.noLayout ? noLayout : TLayoutProvider(layoutFor));

    EXPECT_EQ(page.kind, row.kind);
    EXPECT_EQ(page.mark, std::nullopt);
    for (const auto& areas : page.answers) EXPECT_TRUE(areas.empty());
    if (row.reasonHolds.empty())
        EXPECT_TRUE(page.reason.isEmpty()) << page.reason.toStdString();
    else
        EXPECT_NE(page.reason.toStdString().find(row.reasonHolds), std::string::npos)
            << page.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ScanPageRefusals,
    testing::Values(
        RefusedRow{"BackOfASheetIsBlank", Sheet::Print::Nothing, {}, TScanPageKind::Blank, ""},
        RefusedRow{"SheetWithoutMarks",
                   Sheet::Print::Unmarked,
                   {},
                   TScanPageKind::Unreadable,
                   "QR コードが見つかりません"},
        RefusedRow{"SomeoneElsesCode", Sheet::Print::ForeignCode,
                   QStringLiteral("HTTPS://EXAMPLE.COM/WORKSHEET"), TScanPageKind::Unreadable,
                   "Oxtavel のプリントではない"},
        RefusedRow{"ALaterVersionsMark", Sheet::Print::ForeignCode,
                   QStringLiteral("OX3 7K2MQX 3/30 P1 0+35 10+120 4+62 20+45 0+100 36+28 A4"),
                   TScanPageKind::Unreadable, "版 3"},
        RefusedRow{"AMarkThatCannotBe", Sheet::Print::ForeignCode,
                   QStringLiteral("OX1 7K2MQX 31/30 P1 0+35 10+120 4+62 20+45 0+100 36+28"),
                   TScanPageKind::Unreadable, "中身が正しくありません"},
        RefusedRow{"CodeWithoutCornerSquares",
                   Sheet::Print::OnlyCode,
                   {},
                   TScanPageKind::Unreadable,
                   "黒い四角が見つからず"},
        RefusedRow{"NoLayoutForTheMark",
                   Sheet::Print::Marked,
                   {},
                   TScanPageKind::Unreadable,
                   "配置がない",
                   true}),
    rowName<RefusedRow>);

}  // namespace
