// The pages handed back: each graded page upright as scanned, red ○ and × where the answers are,
// the correct answer under each wrong one and the score beside the title; read with poppler as a
// viewer shows them.
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>

#include "grading/return_pdf.h"
#include "grading_support.h"
#include "model/choices.h"
#include "named_rows.h"
#include "output/file_writer.h"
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

// With a class list, each page says whose it is under the sheet's foot, in red, clear of the
// settings line: the teacher hands pages back by name.
TEST(ReturnPdf, NamesEachPagesPupilUnderTheSheetsFoot) {
    QTemporaryDir dir;
    const SyntheticScan scan = writeScan(dir.path());
    TGrading grading = MakeGrading(ReadScan(scan.files, layoutFor), scan.files);
    ASSERT_EQ(grading.sheets.size(), 3u);
    for (int k = 1; k <= grading.sheets.front().mark.sheets; ++k)
        grading.pupils.push_back({k + 10, QStringLiteral("髙橋 %1").arg(k), {}});
    const QString path = dir.filePath(QStringLiteral("return.pdf"));
    ASSERT_TRUE(WriteReturnPdf(grading, path, layoutFor).written());
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    for (int i = 0; i < 3; ++i) {
        const TGradedSheet& sheet = grading.sheets[std::size_t(i)];
        const TSetPageLayout layout = *layoutFor(sheet.mark);
        const std::unique_ptr<Poppler::Page> page = pdf->page(i);
        const QImage image = page->renderToImage(kRenderDpi, kRenderDpi);
        const QString name = QStringLiteral("髙橋");
        const QString number = QString::number(sheet.mark.sheet + 10);
        bool found = false;
        for (const auto& box : page->textList()) {
            if (box->text() != number) continue;
            found = true;
            const QRectF mm(box->boundingBox().topLeft() / kPointsPerMm,
                            box->boundingBox().size() / kPointsPerMm);
            EXPECT_GT(mm.top(), layout.footTop) << "page " << i + 1;
            EXPECT_LT(mm.bottom(), layout.paper.height());
            EXPECT_GT(redPixels(image, pixelsOf(mm)), 5);
        }
        EXPECT_TRUE(found) << "page " << i + 1 << ": " << page->text(QRectF()).toStdString();
        EXPECT_TRUE(page->text(QRectF()).contains(name));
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

// Nothing red over the QR code (with its quiet zone) or a corner square (with its white), even
// where an answer's ○, × and correct answer would reach them; a まちがい例 gets its hint in kana
// and a plain × none. Drawn into a PDF, read back as a viewer reads it.
TEST_P(MarksOnTheProgramsPage, KeepOffTheMarksAndHintUnderAnEndReading) {
    TGradedSheet sheet;
    sheet.mark.code = QStringLiteral("7K2MQX");
    sheet.mark.sheet = 1;
    sheet.mark.sheets = 30;
    sheet.mark.unit = GetParam();
    sheet.mark.problems = {{{0, 188}, {5, 197}, {0, 101}, {12, 188}, {0, 199}, {1, 178}}};
    sheet.marks = {TMark::EndReading, TMark::Wrong, TMark::Correct,
                   TMark::EndReading, TMark::Wrong, TMark::EndReading};
    const TSetPageLayout plain = *ClassSetPageLayout(sheet.mark);
    QTemporaryDir dir;
    // The marks drawn into a PDF and rendered as a viewer renders it; and the PDF's text.
    const auto render = [&](const TSetPageLayout& layout, QString* text) {
        const QString path = dir.filePath(QStringLiteral("marks.pdf"));
        EXPECT_TRUE(
            WritePdfFile(path, QStringLiteral("marks"), [&](QPainter& painter, QPdfWriter& w) {
                const QPoint area = w.pageLayout().paintRectPixels(w.resolution()).topLeft();
                painter.translate(-area.x(), -area.y());
                painter.scale(w.resolution() / 25.4, w.resolution() / 25.4);
                PaintGradedMarks(painter, layout, sheet);
                return true;
            }).written());
        const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
        const std::unique_ptr<Poppler::Page> page = pdf->page(0);
        *text = page->text(QRectF()).remove(u' ').remove(u'\n');
        return page->renderToImage(kRenderDpi * 2, kRenderDpi * 2);
    };
    const auto pixels = [](const QRectF& mm) {
        const double perMm = kRenderDpi * 2 / 25.4;
        return QRectF(mm.topLeft() * perMm, mm.bottomRight() * perMm).toAlignedRect();
    };

    // The hint once for each まちがい例 (three), none for a plain ×; never over a ruler.
    QString text;
    const QImage image = render(plain, &text);
    EXPECT_EQ(text.count(QStringLiteral("よんだね。")), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("はじまりからかぞえよう。")), 3) << text.toStdString();
    for (int q = 0; q < kMarkProblems; ++q)
        EXPECT_EQ(redPixels(image, pixels(plain.rulers[q])), 0) << "ruler " << q + 1;
    // Nor over the settings line at the sheet's foot, under the last answer's まちがい例.
    ASSERT_GT(plain.footTop, plain.rulers.back().bottom());
    EXPECT_EQ(redPixels(image, pixels(QRectF(QPointF(0, plain.footTop + 0.5),
                                             QPointF(plain.paper.width(), plain.paper.height())))),
              0);

    // The code and a square where the first answer's marks would go, wherever the layout puts
    // them: clear of red all the same (checked a few tenths of a millimetre inside, where a
    // viewer's smoothing of an edge outside cannot reach).
    TSetPageLayout moved = plain;
    const QRectF first = unionOf(plain.answers[0].areas);
    moved.qrCode = QRectF(first.left() + 5, first.bottom() + 2, 14, 14);
    moved.cornerSquares.push_back(QRectF(first.center().x(), first.top() - 2, 3, 3));
    const QImage near = render(moved, &text);
    const double zone = moved.qrCode.width() * 4 / 21 - 0.3;
    EXPECT_EQ(redPixels(near, pixels(moved.qrCode.adjusted(-zone, -zone, zone, zone))), 0);
    for (const QRectF& square : moved.cornerSquares) {
        const double white = square.width() / 2 - 0.3;
        EXPECT_EQ(redPixels(near, pixels(square.adjusted(-white, -white, white, white))), 0);
    }
    EXPECT_GT(redPixels(near, pixels(first.adjusted(-3, -3, 3, 3))), 20) << "the × still drawn";
}

// A page turned on the glass comes back upright on paper of its own colour, with no wedge of
// white where the scan does not reach, and its straight lines straight rather than in steps.
TEST(UprightScanPage, FillsWithThePapersColourAndResamplesSmoothly) {
    constexpr double kScanPerMm = 4;
    constexpr int kPaperGrey = 200;
    const QSizeF paper(100, 70);
    // A grey page with one long black line, 0.5 mm thick, scanned turned by 3 degrees and cut to
    // the paper's own size, so that its corners fall outside the scan.
    QTransform paperToImage;
    paperToImage.translate(paper.width() * kScanPerMm / 2, paper.height() * kScanPerMm / 2);
    paperToImage.rotate(3);
    paperToImage.scale(kScanPerMm, kScanPerMm);
    paperToImage.translate(-paper.width() / 2, -paper.height() / 2);
    QImage scan((paper * kScanPerMm).toSize(), QImage::Format_RGB32);
    scan.fill(Qt::black);
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(paperToImage);
        painter.fillRect(QRectF(QPointF(0, 0), paper), QColor(kPaperGrey, kPaperGrey, kPaperGrey));
        painter.fillRect(QRectF(10, 35, 80, 0.5), Qt::black);
    }
    scan = scan.convertToFormat(QImage::Format_Grayscale8);

    const QImage upright = UprightScanPage(scan, paperToImage, paper);

    const double perMm = upright.width() / paper.width();
    ASSERT_NEAR(perMm, 200 / 25.4, 0.1);
    // The paper's corners: outside the turned scan, drawn as its paper.
    for (const QPointF corner : {QPointF(1, 1), QPointF(99, 1), QPointF(1, 69), QPointF(99, 69)})
        EXPECT_NEAR(qGray(upright.pixel((corner * perMm).toPoint())), kPaperGrey, 12)
            << corner.x() << "," << corner.y();
    // The line's centre in each column (ink-weighted) lies on one straight row: a nearest-pixel
    // redraw moves it in steps of a scan pixel (a quarter millimetre).
    double lowest = 1e9, highest = -1e9;
    for (int x = int(15 * perMm); x < int(85 * perMm); ++x) {
        double ink = 0, moment = 0;
        for (int y = int(33 * perMm); y < int(38 * perMm); ++y) {
            const double dark = std::max(0, kPaperGrey - qGray(upright.pixel(x, y)));
            ink += dark;
            moment += dark * y;
        }
        ASSERT_GT(ink, 0);
        lowest = std::min(lowest, moment / ink);
        highest = std::max(highest, moment / ink);
    }
    EXPECT_LT((highest - lowest) / perMm, 0.12) << "millimetres the line wanders";
}

}  // namespace
