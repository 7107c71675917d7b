// The pages handed back: each graded page upright as scanned, red ○ and × where the answers are,
// the correct answer under each wrong one and the score beside the title; read with poppler as a
// viewer shows them.
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "grading/return_pdf.h"
#include "grading_support.h"
#include "model/choices.h"
#include "named_rows.h"
#include "output/sheet_pages.h"
#include "scan/scan_reader.h"

using namespace grading_support;

namespace {

using ::PrintTo;

constexpr double kRenderDpi = 60;
constexpr double kPointsPerMm = 72 / 25.4;

QRect pixelsOf(const QRectF& mm) {
    const double perMm = kRenderDpi / 25.4;
    return QRectF(mm.topLeft() * perMm, mm.bottomRight() * perMm).toAlignedRect();
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

int redPixels(const QImage& page, const QRect& rect) {
    int count = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(page.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(page.width() - 1, rect.right()); ++x)
            count += isRed(page.pixel(x, y)) ? 1 : 0;
    return count;
}

double meanGrey(const QImage& page, const QRect& rect) {
    double sum = 0;
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x, ++n) sum += qGray(page.pixel(x, y));
    return n ? sum / n : 255;
}

QRectF unionOf(const std::vector<QRectF>& areas) {
    QRectF all;
    for (const QRectF& a : areas) all = all.united(a);
    return all;
}

TEST(ReturnPdf, DrawsEachGradedPageUprightWithRedMarksTheAnswersAndTheScore) {
    QTemporaryDir dir;
    const SyntheticScan scan = writeScan(dir.path());
    TGrading grading = MakeGrading(ReadScan(scan.files, layoutFor), scan.files);
    ASSERT_EQ(grading.sheets.size(), 3u);
    grading.sheets[0].marks = {TMark::Correct,  TMark::Wrong,   TMark::EndReading,
                               TMark::Unmarked, TMark::Correct, TMark::Correct};
    grading.sheets[1].marks[0] = TMark::Correct;
    grading.sheets[1].marks[4] = TMark::Unmarked;
    grading.sheets[2].marks.fill(TMark::Correct);
    const QString path = dir.filePath(QStringLiteral("return.pdf"));
    std::vector<std::pair<int, int>> calls;

    const TFileResult result = WriteReturnPdf(grading, path, layoutFor, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });

    ASSERT_TRUE(result.written()) << result.reason.toStdString();
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        const TGradedSheet& sheet = grading.sheets[std::size_t(i)];
        const TSetPageLayout layout = *layoutFor(sheet.mark);
        const std::unique_ptr<Poppler::Page> page = pdf->page(i);
        EXPECT_NEAR(page->pageSizeF().width(), 297 * kPointsPerMm, 1);
        EXPECT_NEAR(page->pageSizeF().height(), 210 * kPointsPerMm, 1);
        const QImage image = page->renderToImage(kRenderDpi, kRenderDpi);

        // Upright and at the paper's size: the corner squares where the layout has them.
        for (const QRectF& square : layout.cornerSquares)
            EXPECT_LT(meanGrey(image, pixelsOf(square.adjusted(1, 1, -1, -1))), 90);

        const QString text = page->text(QRectF());
        for (int q = 0; q < kMarkProblems; ++q) {
            SCOPED_TRACE(testing::Message() << "answer " << q + 1);
            const QRectF areas = unionOf(layout.answers[q].areas);
            const int red = redPixels(image, pixelsOf(areas.adjusted(-3, -3, 3, 3)));
            const TMark mark = sheet.marks[q];
            if (mark == TMark::Unmarked) {
                EXPECT_EQ(red, 0);
            } else {
                EXPECT_GT(red, 20);
            }
            const bool wrong = mark == TMark::Wrong || mark == TMark::EndReading;
            const QString answer = QStringLiteral("答え ") +
                                   AnswerWithUnit(sheet.mark.problems[q].length, sheet.mark.unit);
            // The answer under the blank, red.
            EXPECT_EQ(
                redPixels(image, pixelsOf(QRectF(areas.left(), areas.bottom() + 3.5, 20, 4))) > 0,
                wrong);
            if (wrong) {
                EXPECT_TRUE(text.contains(answer)) << text.toStdString();
            }
        }

        // Nothing red passes the sheet's right edge, where a printer's margin would cut it: the
        // longest answers (centimetres and millimetres) move left instead.
        double sheetRight = 0;
        for (const QRectF& square : layout.cornerSquares)
            sheetRight = std::max(sheetRight, square.right());
        EXPECT_EQ(redPixels(image, pixelsOf(QRectF(sheetRight + 0.5, 0,
                                                   layout.paper.width() - sheetRight - 0.5,
                                                   layout.paper.height()))),
                  0);

        // The score, in red, right of the title and on its line.
        const QString score = QStringLiteral("%1/6").arg(Score(sheet));
        bool found = false;
        for (const auto& box : page->textList()) {
            if (box->text() != score) continue;
            found = true;
            const QRectF mm(box->boundingBox().topLeft() / kPointsPerMm,
                            box->boundingBox().size() / kPointsPerMm);
            EXPECT_GT(mm.left(), kTitle.right());
            EXPECT_LT(mm.left(), kTitle.right() + 20);
            EXPECT_NEAR(mm.bottom(), kTitle.bottom(), 3);
            EXPECT_GT(redPixels(image, pixelsOf(mm)), 10);
        }
        EXPECT_TRUE(found) << text.toStdString();
    }
}

// On the program's own set pages, in every unit, with every answer wrong and as long as the
// sheet's lengths go: each correct answer stands under its blank, clear of the rulers, and
// nothing red passes the sheet's right edge, where a printer's margin would cut it.
class MarksOnTheProgramsPage : public ::testing::TestWithParam<int> {};

TEST_P(MarksOnTheProgramsPage, StayOnTheSheetAndOffTheRulers) {
    constexpr double kPerMm = 8;
    TGradedSheet sheet;
    sheet.mark.code = QStringLiteral("7K2MQX");
    sheet.mark.sheet = 1;
    sheet.mark.sheets = 30;
    sheet.mark.unit = GetParam();
    // The longest answers of each kind: two digits of centimetres and a millimetre.
    sheet.mark.problems = {{{0, 188}, {5, 197}, {0, 101}, {12, 188}, {0, 199}, {1, 178}}};
    sheet.marks.fill(TMark::Wrong);
    const std::optional<TSetPageLayout> layout = ClassSetPageLayout(sheet.mark);
    ASSERT_TRUE(layout);
    QImage image((layout->paper * kPerMm).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(kPerMm, kPerMm);
        PaintGradedMarks(painter, *layout, sheet);
    }
    const auto pixels = [&](const QRectF& mm) {
        return QRectF(mm.topLeft() * kPerMm, mm.bottomRight() * kPerMm).toAlignedRect();
    };
    double sheetRight = 0;
    for (const QRectF& square : layout->cornerSquares)
        sheetRight = std::max(sheetRight, square.right());
    ASSERT_GT(sheetRight, 250);
    EXPECT_EQ(redPixels(image, pixels(QRectF(sheetRight, 0, layout->paper.width() - sheetRight,
                                             layout->paper.height()))),
              0);
    for (int q = 0; q < kMarkProblems; ++q) {
        SCOPED_TRACE(testing::Message() << "answer " << q + 1);
        EXPECT_EQ(redPixels(image, pixels(layout->rulers[q])), 0);
        const QRectF areas = unionOf(layout->answers[q].areas);
        const QRectF under(areas.left() - 60, areas.bottom() + 1, sheetRight - areas.left() + 60,
                           8);
        EXPECT_GT(redPixels(image, pixels(under)), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, MarksOnTheProgramsPage, ::testing::Range(0, int(std::size(kUnitChoices))),
    [](const ::testing::TestParamInfo<int>& info) {
        return kUnitChoices[info.param].key.toString().remove(QLatin1Char('-')).toStdString();
    });

// A return that cannot be made as graded, and what it must say; the file it would have replaced
// stays as it was.
struct NoReturn {
    std::string name;
    std::function<void(TGrading&)> spoil;
    TFileResult::Status status;
    const char* says;  // in the reason, with the first sheet's file named when nameFile
    bool nameFile = true;
    bool cancel = false;
};

class NoReturnRows : public testing::TestWithParam<NoReturn> {};

TEST_P(NoReturnRows, LeaveTheTargetAsItWasAndSayWhy) {
    QTemporaryDir dir;
    // Set A's sheets 1 and 2, each scanned to an image file, graded by hand.
    const int cm = test_sheets::unitRow(u"cm");
    TGrading grading;
    for (int sheet : {1, 2}) {
        const test_sheets::Sheet paper =
            test_sheets::writtenSheet(test_sheets::markOf(kSetA, sheet, 3, cm), "ww.ww.");
        const QString file =
            writeScanImage(dir.path(), QStringLiteral("page%1.png").arg(sheet), paper, 0.5);
        grading.scanFiles.push_back(FingerprintOf(file));
        TGradedSheet graded;
        graded.mark = paper.mark;
        graded.file = file;
        graded.scanIndex = sheet - 1;
        graded.marks.fill(TMark::Correct);
        grading.sheets.push_back(graded);
    }
    const QString firstFile = grading.sheets.front().file;
    GetParam().spoil(grading);
    const QString path = writeFile(dir.path(), QStringLiteral("return.pdf"), "an older return");

    const TFileResult result =
        WriteReturnPdf(grading, path, layoutFor, [&](int, int) { return !GetParam().cancel; });

    EXPECT_EQ(result.status, GetParam().status);
    const std::string reason = result.reason.toStdString();
    EXPECT_TRUE(result.reason.contains(QString::fromUtf8(GetParam().says))) << reason;
    if (GetParam().nameFile) {
        EXPECT_TRUE(result.reason.contains(firstFile)) << reason;
    }
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("an older return"));
}

INSTANTIATE_TEST_SUITE_P(
    Returns, NoReturnRows,
    testing::Values(
        NoReturn{"scan_changed_since_grading",
                 [](TGrading& g) {
                     QFile file(g.sheets.front().file);
                     ASSERT_TRUE(file.open(QIODevice::Append));
                     file.write("x");
                 },
                 TFileResult::Status::Failed, "変わっています"},
        NoReturn{"page_reads_as_another_sheet", [](TGrading& g) { g.sheets[0].mark.sheet = 3; },
                 TFileResult::Status::Failed, "として読めません"},
        NoReturn{"page_no_longer_there", [](TGrading& g) { g.sheets[0].pageInFile = 2; },
                 TFileResult::Status::Failed, "2 ページ目がありません"},
        NoReturn{"nothing_graded", [](TGrading& g) { g.sheets.clear(); },
                 TFileResult::Status::Failed, "採点したシートがない", false},
        NoReturn{"cancelled", [](TGrading&) {}, TFileResult::Status::Cancelled, "", false, true}),
    rowName<NoReturn>);

}  // namespace
