// Class-set pages written as pupils write (class_set_scan.h), for every answer unit, through a
// school copier and through a tablet's camera (photo_pages.h: keystone, desk, light falling off,
// colour cast, EXIF orientation, JPEG): every page is identified by the mark printed on it, and
// every written cut-out holds the whole of its writing — the ink's box, from where the pencil put
// it on the paper, lies inside the cut-out away from its edges, and the ink the cut-out's own
// pixels show lies there too — while every empty one holds none. A whole class of 30 in cm and mm,
// the unit whose second blank reaches nearest the marks, is identified sheet by sheet.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "class_set_scan.h"
#include "expected_ink.h"
#include "grading/grading.h"
#include "grading/return_pdf.h"
#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "photo_pages.h"
#include "scan/cut_out.h"
#include "scan/scan_page.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"

namespace {

using ::PrintTo;  // a failing row prints its name
using class_set_scan::WrittenPage;

// How far inside its cut-out's edges the writing must stay, millimetres: the registration's error
// (a little more through a photo's perspective) and the pencil's antialiased rim.
constexpr double kInside = 0.4;
// How far the ink a cut-out shows may lie from where it was written, millimetres: the
// registration's error through a keystone, plus the photo's blur.
constexpr double kInkPlace = 0.8;
// A cut-out's pixel is ink when darker than this share of its paper's level. The lightest pencil
// (grey 159 of 255) is 0.62 of white paper; light falling off across a cut-out changes less than
// a tenth.
constexpr double kInkShare = 0.75;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QRectF around(const QRectF& rect, double margin) {
    return rect.adjusted(-margin, -margin, margin, margin);
}

QString describe(const QRectF& r) {
    return QStringLiteral("(%1, %2) to (%3, %4) mm")
        .arg(r.left(), 0, 'f', 1)
        .arg(r.top(), 0, 'f', 1)
        .arg(r.right(), 0, 'f', 1)
        .arg(r.bottom(), 0, 'f', 1);
}

// The box (millimetres on the paper) of the ink a cut-out of areaMm shows outside the rects
// `elsewhere` (what the page prints there, and the writing of the areas beside it, which runs
// over the unit's word between the blanks of cm and mm), read from its pixels; a null rect when
// it shows none.
QRectF shownInk(const QImage& cut, const QRectF& areaMm, const std::vector<QRectF>& elsewhere) {
    std::vector<int> levels;
    levels.reserve(std::size_t(cut.width()) * std::size_t(cut.height()));
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) levels.push_back(cut.constScanLine(y)[x]);
    // The paper's level: what three quarters of the cut-out is at least as dark as.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 4, levels.end(),
                     std::greater<>());
    const double ink = levels[levels.size() / 4] * kInkShare;
    const QPointF origin = around(areaMm, kWritingAreaClearance).topLeft();
    QRectF box;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            if (cut.constScanLine(y)[x] >= ink) continue;
            const QRectF pixel(origin + QPointF(x, y) * kCutOutPixel,
                               QSizeF(kCutOutPixel, kCutOutPixel));
            bool other = false;
            for (const QRectF& r : elsewhere) other = other || r.contains(pixel.center());
            if (!other) box |= pixel;
        }
    return box;
}

// The page was identified as the sheet it is, and each answer's cut-outs hold what was written
// there, whole, and nothing where nothing was.
void expectReadAsWritten(const TScanPage& page, const WrittenPage& written) {
    SCOPED_TRACE(testing::Message() << "sheet " << written.mark.sheet);
    ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
    ASSERT_TRUE(page.mark.has_value());
    EXPECT_EQ(*page.mark, written.mark);
    const std::optional<TSetPageLayout> layout = ClassSetPageLayout(written.mark);
    ASSERT_TRUE(layout.has_value());
    for (int answer = 0; answer < kMarkProblems; ++answer) {
        const TAnswerLayout& answerLayout = layout->answers[std::size_t(answer)];
        const auto& ink = written.ink[std::size_t(answer)];
        const auto& cuts = page.answers[std::size_t(answer)];
        ASSERT_EQ(cuts.size(), answerLayout.areas.size());
        ASSERT_EQ(ink.size(), answerLayout.areas.size());
        for (std::size_t area = 0; area < cuts.size(); ++area) {
            SCOPED_TRACE(testing::Message() << "answer " << answer + 1 << ", area " << area);
            const QRectF& areaMm = answerLayout.areas[area];
            const TWritingCutOut& cut = cuts[area];
            const bool wrote = !ink[area].isNull();
            EXPECT_EQ(cut.ink, ExpectedInk(wrote));
            std::vector<QRectF> elsewhere = answerLayout.printed;
            for (int a = 0; a < kMarkProblems; ++a)
                for (std::size_t i = 0; i < written.ink[std::size_t(a)].size(); ++i)
                    if ((a != answer || i != area) && !written.ink[std::size_t(a)][i].isNull())
                        elsewhere.push_back(around(written.ink[std::size_t(a)][i], kInkPlace));
            const QRectF shown = shownInk(cut.image, areaMm, elsewhere);
            if (!wrote) {
                EXPECT_TRUE(shown.isNull()) << "ink shown " << describe(shown).toStdString();
                continue;
            }
            // The writing, mapped from the paper into the cut-out's pixels, lies inside them.
            const QRectF cutMm = around(areaMm, kWritingAreaClearance);
            const QRectF inPixels((ink[area].topLeft() - cutMm.topLeft()) / kCutOutPixel,
                                  ink[area].size() / kCutOutPixel);
            const double inside = kInside / kCutOutPixel;
            EXPECT_TRUE(around(QRectF(cut.image.rect()), -inside).contains(inPixels))
                << "ink " << describe(ink[area]).toStdString() << " in a cut-out of "
                << cut.image.width() << " × " << cut.image.height() << " pixels from "
                << describe(cutMm).toStdString();
            // And the cut-out shows it there: registered onto the writing, and all it shows of
            // the pupil's is the writing.
            ASSERT_FALSE(shown.isNull());
            EXPECT_TRUE(around(ink[area], kInkPlace).contains(shown))
                << "written " << describe(ink[area]).toStdString() << ", shown "
                << describe(shown).toStdString();
            EXPECT_GT(shown.width() * shown.height(), ink[area].width() * ink[area].height() / 4);
        }
    }
}

// The pages of a set read through the copier, page by page as the scan reader reads a scanner's
// pages: at `dpi`, turned and shifted a little (every third fed upside down), grey noise and
// JPEG.
void expectScannedAsWritten(const std::vector<WrittenPage>& pages, double dpi) {
    for (const WrittenPage& written : pages) {
        test_sheets::Copier copier;
        copier.dpi = dpi;
        const int k = written.mark.sheet;
        copier.angle = (k % 3 == 0 ? 180 : 0) + (k % 5 - 2) * 0.4;
        copier.shift = QPointF((k % 4 - 1.5) * 1.2, (k % 3 - 1) * 1.5);
        copier.noise = 5;
        copier.jpegQuality = 70;
        copier.seed = unsigned(k);
        expectReadAsWritten(ReadScanPage(test_sheets::copyPage(written.image, written.dpi, copier),
                                         ClassSetPageLayout),
                            written);
    }
}

// ---------------------------------------------------------------------------------------------
// Every unit, as scans and as photos.

// Each camera's own noise, from its turn in the hand and its keystone.
photo_pages::Camera camera(QSize frame, double pageWidth, QPointF offset, double angle,
                           double keystone, bool sideways, double falloff, bool cast,
                           int orientation) {
    return photo_pages::camera(frame, pageWidth, offset, angle, keystone, sideways, falloff, cast,
                               orientation, unsigned(orientation * 7 + int(keystone * 100)));
}

struct UnitRow {
    std::string name;
    QStringView key;  // of kUnitChoices
    // Per photo, the camera; photo k is sheet k + 1 of the set.
    std::vector<photo_pages::Camera> cameras;
};

class PupilPagesOfUnit : public testing::TestWithParam<UnitRow> {};

// The answers written and left empty differ from sheet to sheet; the first sheet fills every
// blank.
const std::vector<const char*> kPatterns = {"wwwwww", "w.w.w.", ".w.w.w", "ww..ww"};

TEST_P(PupilPagesOfUnit, ScannedAreIdentifiedAndCutOutWhole) {
    const int unit = test_sheets::unitRow(GetParam().key);
    ASSERT_GE(unit, 0);
    const auto pages = class_set_scan::writePupilPages(unit, {kPatterns[0], kPatterns[1]});
    ASSERT_EQ(pages.size(), 2u);
    expectScannedAsWritten(pages, 150);
}

TEST_P(PupilPagesOfUnit, PhotographedAreIdentifiedAndCutOutWholeAndUpright) {
    const UnitRow& row = GetParam();
    const int unit = test_sheets::unitRow(row.key);
    ASSERT_GE(unit, 0);
    std::vector<const char*> patterns;
    for (std::size_t i = 0; i < row.cameras.size(); ++i)
        patterns.push_back(kPatterns[i % kPatterns.size()]);
    // A 12-megapixel photo is read at a half: its page is written at 200 dpi so that the photo is
    // no sharper than the page it shows; 150 dpi for the others (about 5 pixels per millimetre
    // in a 2000-pixel frame).
    const bool large = std::any_of(row.cameras.begin(), row.cameras.end(), [](const auto& c) {
        return c.frame.width() * c.frame.height() > 6'000'000;
    });
    const auto pages = class_set_scan::writePupilPages(unit, patterns, QStringLiteral("7K2MQX"),
                                                       kSetMarkVersion, large ? 200 : 150);
    ASSERT_EQ(pages.size(), row.cameras.size());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const photo_pages::Camera& c = row.cameras[i];
        const QSizeF paperMm = QSizeF(pages[i].image.size()) * 25.4 / pages[i].dpi;
        const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i + 1));
        ASSERT_TRUE(writeFile(path, photo_pages::storedPhoto(
                                        photo_pages::photograph(pages[i].image, paperMm, c), c)));
        files << path;
    }

    const TScanResult result = ReadScan(files, ClassSetPageLayout);

    ASSERT_EQ(result.pages.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "photo " << i + 1);
        expectReadAsWritten(result.pages[i], pages[i]);
    }
}

const QSize kTablet{2000, 1500};  // 3 megapixels
const QSize kPhone{1920, 1080};   // 2 megapixels, wide
const QSize kTwelveMegapixels{4000, 3000};

INSTANTIATE_TEST_SUITE_P(
    Units, PupilPagesOfUnit,
    testing::Values(UnitRow{"Centimetre",
                            u"centimetre",
                            {camera(kTablet, 0.8, {0.02, 0.01}, 1, 0.02, false, 0, false, 1),
                             camera(kTablet, 0.72, {-0.04, 0.03}, -2, 0.10, true, 0.4, true, 6)}},
                    UnitRow{"Cm",
                            u"cm",
                            {camera(kPhone, 0.62, {0.05, -0.02}, 2.5, 0.06, false, 0.3, false, 8),
                             camera(kTablet, 0.7, {0, 0.02}, 178, 0.08, true, 0.35, true, 3)}},
                    // The hardest unit: two blanks an answer, the second next to the marks; the one
                    // 12-megapixel photo, turned back by EXIF and dim on one side.
                    UnitRow{
                        "CmAndMm",
                        u"cm-mm",
                        {camera(kTablet, 0.75, {-0.05, 0.03}, -2, 0.10, false, 0.4, true, 1),
                         camera(kTwelveMegapixels, 0.78, {0.03, 0}, 1.5, 0.08, true, 0.45, true, 6),
                         camera(kPhone, 0.6, {0.04, 0.03}, 181, 0.05, false, 0.2, false, 3)}},
                    UnitRow{"NoUnit",
                            u"none",
                            {camera(kTablet, 0.7, {0.03, -0.03}, -1, 0.10, true, 0.3, false, 8),
                             camera(kPhone, 0.64, {-0.03, 0}, 0.5, 0.04, false, 0.45, true, 6)}}),
    rowName<UnitRow>);

// ---------------------------------------------------------------------------------------------
// A whole class.

// Thirty pupils in cm and mm, every blank of every page written, scanned at 150 dpi: every page is
// the sheet it is and holds its writing. Under AddressSanitizer (OXTAVEL_SANITIZER_PASS set by the
// suite's sanitizer pass) the class is 8 sheets, enough for sheets of one and two digits and for
// every turn and shift the copier gives.
TEST(PupilClassSet, ThirtyScannedPagesOfCmAndMmAreEveryOneIdentified) {
    const int unit = test_sheets::unitRow(u"cm-mm");
    ASSERT_GE(unit, 0);
    const int sheets = std::getenv("OXTAVEL_SANITIZER_PASS") ? 8 : 30;
    const std::vector<const char*> patterns(std::size_t(sheets), "wwwwww");
    const auto pages = class_set_scan::writePupilPages(unit, patterns, QStringLiteral("Q4RT9W"),
                                                       kSetMarkVersion, 150);
    ASSERT_EQ(pages.size(), std::size_t(sheets));
    for (int k = 0; k < sheets; ++k) {
        ASSERT_EQ(pages[std::size_t(k)].mark.sheet, k + 1);
        ASSERT_EQ(pages[std::size_t(k)].mark.sheets, sheets);
    }
    expectScannedAsWritten(pages, 150);
}

// ---------------------------------------------------------------------------------------------
// Pictures to look at, written to /tmp/look/ only when run by hand
// (--gtest_also_run_disabled_tests --gtest_filter='*Pictures*'):
//   cut-outs.png     a cm-and-mm class written large: 6 sheets × 6 answers × 2 areas, each
//                    cut-out framed, as the grading window shows them
//   photo.jpg        a tablet photo as stored (EXIF-turned, keystone, desk, dim side, warm cast)
//   photo-page.png   that photo's page read upright and rectified, as the hand-back page draws it
//   hand-back-1.png  the hand-back page of a sheet marked まちがい例, ×, ○ and 無回答, at 100 dpi
TEST(PupilPictures, DISABLED_WrittenToTmpLook) {
    const QDir look(QStringLiteral("/tmp/look"));
    ASSERT_TRUE(look.mkpath(QStringLiteral(".")));
    const int unit = test_sheets::unitRow(u"cm-mm");
    ASSERT_GE(unit, 0);

    // The cut-outs.
    const std::vector<const char*> patterns(6, "wwwwww");
    const auto pages = class_set_scan::writePupilPages(unit, patterns, QStringLiteral("7K2MQX"),
                                                       kSetMarkVersion, 150);
    std::vector<TScanPage> read;
    QSize cell;
    for (const WrittenPage& written : pages) {
        read.push_back(ReadScanPage(written.image, ClassSetPageLayout));
        ASSERT_EQ(read.back().kind, TScanPageKind::Pupil);
        for (const auto& answer : read.back().answers)
            for (const TWritingCutOut& cut : answer) cell = cell.expandedTo(cut.image.size());
    }
    const int gap = 6;
    QImage montage(12 * (cell.width() + gap) + gap, int(read.size()) * (cell.height() + gap) + gap,
                   QImage::Format_RGB32);
    montage.fill(QColor(200, 200, 200));
    {
        QPainter painter(&montage);
        for (std::size_t s = 0; s < read.size(); ++s)
            for (int answer = 0; answer < kMarkProblems; ++answer)
                for (std::size_t area = 0; area < read[s].answers[std::size_t(answer)].size();
                     ++area) {
                    const TWritingCutOut& cut = read[s].answers[std::size_t(answer)][area];
                    const QPoint at(gap + (answer * 2 + int(area)) * (cell.width() + gap),
                                    gap + int(s) * (cell.height() + gap));
                    painter.drawImage(at, cut.image);
                    painter.setPen(
                        QPen(cut.ink == TInk::Written ? QColor(0, 90, 200) : QColor(200, 0, 0), 1));
                    painter.drawRect(QRect(at, cut.image.size()).adjusted(-1, -1, 0, 0));
                }
    }
    EXPECT_TRUE(montage.save(look.filePath(QStringLiteral("cut-outs.png"))));

    // A photo and its page read upright.
    const photo_pages::Camera c =
        camera(kTwelveMegapixels, 0.78, {0.03, 0}, 1.5, 0.08, true, 0.45, true, 6);
    const auto photoPages = class_set_scan::writePupilPages(
        unit, {"w.ww.w"}, QStringLiteral("7K2MQX"), kSetMarkVersion, 200);
    const QSizeF paperMm = QSizeF(photoPages[0].image.size()) * 25.4 / photoPages[0].dpi;
    const QString photo = look.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeFile(photo, photo_pages::storedPhoto(
                                     photo_pages::photograph(photoPages[0].image, paperMm, c), c)));
    const TScanResult scan = ReadScan({photo}, ClassSetPageLayout);
    ASSERT_EQ(scan.pages.size(), 1u);
    ASSERT_EQ(scan.pages[0].kind, TScanPageKind::Pupil) << scan.pages[0].reason.toStdString();
    EXPECT_TRUE(UprightScanPage(ReadScanPageImage(photo, 1), scan.pages[0].paperToImage, paperMm)
                    .save(look.filePath(QStringLiteral("photo-page.png"))));

    // The hand-back page of the photographed sheet: 問1 まちがい例, 問2 empty, 問3 ○, 問4 ×,
    // 問5 empty, 問6 まちがい例.
    TGrading grading = MakeGrading(scan, {photo});
    ASSERT_EQ(grading.sheets.size(), 1u);
    grading.sheets[0].marks = {TMark::EndReading, TMark::Wrong, TMark::Correct,
                               TMark::Wrong,      TMark::Wrong, TMark::EndReading};
    const QString pdf = look.filePath(QStringLiteral("hand-back.pdf"));
    const TFileResult written = WriteReturnPdf(grading, pdf, ClassSetPageLayout);
    ASSERT_TRUE(written.written()) << written.reason.toStdString();
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                           look.filePath(QStringLiteral("hand-back"))}),
        0);
}

}  // namespace
