// Scans of the program's own class sets: sets written by WriteClassSetPdf, their pages rendered
// with poppler as a printer would put them on paper (150, 200 and 300 dpi), digits written in
// pupils' writing areas in a handwriting face, and each page copied as a school copier does
// (turned, scaled, shifted, grey or colour, noisy, JPEG). The stack is shuffled, with a page
// upside down, one sideways, a blank page, a page of another set and a page of the same set
// printed without marks, and read back as one PDF of page images and as separate image files:
// every page is told for what it is, and every pupil's writing is cut out whole, every empty
// area found empty.
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/radio_group.h"
#include "expected_ink.h"
#include "model/class_set.h"
#include "model/set_mark.h"
#include "model/set_page_layout.h"
#include "model/sheet_design.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"
#include "scan/cut_out.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/form_oxtavel.h"

using namespace test_sheets;

namespace {

const QString kSetA = QStringLiteral("7K2MQX");
const QString kSetB = QStringLiteral("3HBZ0P");
constexpr int kSheetsA = 3;
constexpr int kPencil = 70;
// A cut-out's pixel is ink when darker than this grey level: halfway from the pencil to paper.
constexpr int kInkLevel = (255 + kPencil) / 2;
// How near the digits' ink in a cut-out comes to where they were written (millimetres).
constexpr double kInkTolerance = 0.5;

// The PDFs the tests print: set A with its keys, set B in another unit, and set A again
// without scan marks.
enum class Print { SetA, SetB, SetAUnmarked, Nothing };

struct PrintedSet {
    QString pdf;
    int unit = 0;
    // Where the sheet lies on the printed paper: fitted as the window's sheet is, which a wrapped
    // settings line makes taller than designed (the marks say how tall).
    TSheetOnPaper place;
    int sheetHeight = 0;          // designed pixels
    std::vector<TSetMark> marks;  // page by page
};

// Writes a class set with the window's answer unit set to unit, and the marks its pages must
// carry, drawn afresh from the code.
PrintedSet printSet(TFormOxtavel& form, const QString& pdf, const QString& code, int sheets,
                    TAnswerPlacement answers, int unit, bool scanMarks) {
    form.RadioGroupUnit->SetItemIndex(unit);
    TClassSetRequest request;
    request.sheets = sheets;
    request.answers = answers;
    request.code = code;
    request.scanMarks = scanMarks;
    const TFileResult result = WriteClassSetPdf(form, pdf, request);
    EXPECT_TRUE(result.written()) << result.reason.toStdString();
    PrintedSet set;
    set.pdf = pdf;
    set.unit = unit;
    // Pages with marks fit the sheet and the marks' column beside it.
    set.place = SheetOnPage(scanMarks ? SetPageDesignRect(form.SheetRect()) : form.SheetRect(),
                            PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution);
    set.sheetHeight = form.SheetRect().height();
    for (const TSetPage& page : SetPageOrder(sheets, answers)) {
        form.DrawSetSheet(code, page.sheet);
        set.marks.push_back(
            SetPageMark(form.SheetPlaces(), page, sheets, code, form.SheetRect().height()));
    }
    return set;
}

// The reader's millimetres to those of the paper as printed: the mark names the sheet's height,
// so the reader's layout (ClassSetPageLayout) is the printed one and this is the identity, which
// the test checks by reading the scans with it.
QTransform readingToPrinted(const PrintedSet& set) {
    const TSheetOnPaper reading =
        SheetOnPage(SetPageDesignRect(QRect(0, 0, kSheetDesignSize.width(), set.sheetHeight)),
                    PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution);
    return reading.designToPaper().inverted() * set.place.designToPaper();
}

// One rendered page, as the printer put it on paper (RGB32).
QImage renderPage(const QString& pdf, int index, double dpi) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    if (!document) return {};
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const std::unique_ptr<Poppler::Page> page = document->page(index);
    return page ? page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32) : QImage();
}

// One page of the copier's stack: which printed page, rendered how, written on and copied how,
// and what reading it must give.
struct StackPage {
    std::string what;
    Print print;
    int pageInPdf;       // 0, 1, …
    double renderDpi;    // the printed page's resolution
    const char* digits;  // per answer: 'w' digits written in every area, '.' none
    Copier copier;
    TScanPageKind kind;
};

Copier copier(double dpi, double angle, double scale, bool colour, unsigned seed,
              bool sideways = false) {
    Copier c;
    c.dpi = dpi;
    c.angle = angle;
    c.scale = scale;
    c.shift = QPointF(1.2, -0.8);
    c.noise = 6;
    c.jpegQuality = 50;
    c.colour = colour;
    c.sideways = sideways;
    c.seed = seed;
    return c;
}

// Set A's pages: P1 K1 P2 K2 P3 K3.
const std::vector<StackPage>& stackPages() {
    static const std::vector<StackPage> pages = {
        {"set A sheet 2", Print::SetA, 2, 200, "w.w.w.", copier(200, 0.8, 0.99, false, 1),
         TScanPageKind::Pupil},
        {"set A key 1", Print::SetA, 1, 150, "......", copier(150, -1.2, 1.0, true, 2),
         TScanPageKind::Key},
        {"blank back of a sheet", Print::Nothing, 0, 150, "......", copier(150, 0, 1, false, 3),
         TScanPageKind::Blank},
        {"set A sheet 1 upside down", Print::SetA, 0, 300, "ww..ww",
         copier(150, 180.6, 1.01, false, 4), TScanPageKind::Pupil},
        {"set B sheet 1", Print::SetB, 0, 200, ".w.w.w", copier(150, 1.5, 0.97, true, 5),
         TScanPageKind::Pupil},
        {"set A sheet 2 without marks", Print::SetAUnmarked, 1, 150, "w.....",
         copier(150, 0.5, 1.0, false, 6), TScanPageKind::Unreadable},
        {"set A sheet 3", Print::SetA, 4, 300, "wwwwww", copier(200, -0.5, 1.0, true, 7),
         TScanPageKind::Pupil},
        {"set A key 3 sideways", Print::SetA, 5, 200, "......",
         copier(200, 90.7, 0.98, false, 8, true), TScanPageKind::Key},
    };
    return pages;
}

// The most pixels of a cut-out a speck of noise covers.
constexpr int kSpeckPixels = 4;

const char* const kDigits[] = {"3", "12", "7", "45", "10", "8"};

// The text written in an area, or none.
QString writtenIn(const StackPage& page, int answer, int area) {
    if (page.digits[answer] != 'w') return QString();
    return QString::fromLatin1(kDigits[(answer + area) % kMarkProblems]);
}

// The ink of a cut-out of area (millimetres) outside the rects where the page prints
// (TAnswerLayout::printed, millimetres), in the cut-out's pixels, or none.
std::optional<QRect> inkBox(const QImage& cut, const QRectF& area,
                            const std::vector<QRectF>& printed) {
    const QPointF corner = area.topLeft() - QPointF(kWritingAreaClearance, kWritingAreaClearance);
    QRect box;
    for (int y = 0; y < cut.height(); ++y) {
        const uchar* line = cut.constScanLine(y);
        for (int x = 0; x < cut.width(); ++x) {
            if (line[x] >= kInkLevel) continue;
            const QRectF pixel(corner + QPointF(x, y) * kCutOutPixel,
                               QSizeF(kCutOutPixel, kCutOutPixel));
            if (std::any_of(printed.begin(), printed.end(),
                            [&](const QRectF& r) { return r.intersects(pixel); }))
                continue;
            box |= QRect(x, y, 1, 1);
        }
    }
    if (box.isNull()) return std::nullopt;
    return box;
}

class SetScan : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s = new Shared;
        ASSERT_TRUE(s->dir.isValid());
        TFormOxtavel form;
        form.SetRandomSeed(20261217);
        const int cmMm = unitRow(u"cm-mm");
        const int cm = unitRow(u"cm");
        s->sets[int(Print::SetA)] = printSet(form, s->dir.filePath(QStringLiteral("a.pdf")), kSetA,
                                             kSheetsA, TAnswerPlacement::Each, cmMm, true);
        s->sets[int(Print::SetB)] = printSet(form, s->dir.filePath(QStringLiteral("b.pdf")), kSetB,
                                             1, TAnswerPlacement::None, cm, true);
        s->sets[int(Print::SetAUnmarked)] =
            printSet(form, s->dir.filePath(QStringLiteral("a-unmarked.pdf")), kSetA, kSheetsA,
                     TAnswerPlacement::None, cmMm, false);
        for (const StackPage& page : stackPages()) {
            QImage printed;
            if (page.print == Print::Nothing) {
                printed = QImage(int(std::lround(kPaper.width() / 25.4 * page.renderDpi)),
                                 int(std::lround(kPaper.height() / 25.4 * page.renderDpi)),
                                 QImage::Format_RGB32);
                printed.fill(Qt::white);
            } else {
                const PrintedSet& set = s->sets[int(page.print)];
                printed = renderPage(set.pdf, page.pageInPdf, page.renderDpi);
                ASSERT_FALSE(printed.isNull()) << page.what;
                // The pupil writes in the blanks as printed.
                const TSetPageLayout layout = SetPageLayout(set.unit, set.place);
                const QTransform paperToPage =
                    QTransform::fromScale(page.renderDpi / 25.4, page.renderDpi / 25.4);
                for (int answer = 0; answer < kMarkProblems; ++answer)
                    for (int area = 0; area < int(layout.answers[answer].areas.size()); ++area)
                        if (const QString text = writtenIn(page, answer, area); !text.isEmpty())
                            writeDigits(printed, paperToPage, layout, answer, area, text, kPencil);
            }
            const QTransform readingToPage = page.print == Print::Nothing
                                                 ? QTransform()
                                                 : readingToPrinted(s->sets[int(page.print)]);
            s->truths.push_back(
                readingToPage *
                QTransform::fromScale(page.renderDpi / 25.4, page.renderDpi / 25.4) *
                pageToCopy(printed.size(), page.renderDpi, page.copier));
            s->copies.push_back(copyPage(printed, page.renderDpi, page.copier));
        }
    }
    static void TearDownTestSuite() {
        delete s;
        s = nullptr;
    }

    // The stack as one PDF, each copy filling its page, as a scanner writes it.
    static QString writeStackPdf() {
        const QString path = s->dir.filePath(QStringLiteral("scan.pdf"));
        QPdfWriter writer(path);
        writer.setResolution(150);
        QPainter painter;
        for (std::size_t i = 0; i < s->copies.size(); ++i) {
            const bool sideways = stackPages()[i].copier.sideways;
            writer.setPageLayout(QPageLayout(
                QPageSize(QPageSize::A4), sideways ? QPageLayout::Portrait : QPageLayout::Landscape,
                QMarginsF()));
            if (i == 0)
                EXPECT_TRUE(painter.begin(&writer));
            else
                writer.newPage();
            painter.drawImage(QRect(0, 0, writer.width(), writer.height()), s->copies[i]);
        }
        painter.end();
        return path;
    }

    // The stack as image files, PNG, JPEG and TIFF in turn.
    static QStringList writeStackImages() {
        const char* const formats[] = {"png", "jpg", "tif"};
        QStringList paths;
        for (std::size_t i = 0; i < s->copies.size(); ++i) {
            const char* format = formats[i % 3];
            const QString path = s->dir.filePath(QStringLiteral("copy%1.%2").arg(i).arg(format));
            EXPECT_TRUE(s->copies[i].save(path, format)) << path.toStdString();
            paths << path;
        }
        return paths;
    }

    static const TSetMark& markOf(const StackPage& page) {
        return s->sets[int(page.print)].marks[std::size_t(page.pageInPdf)];
    }

    // Every page as the stack says: kind, mark, and each writing area's ink.
    static void expectStack(const TScanResult& result) {
        ASSERT_EQ(result.pages.size(), stackPages().size());
        for (std::size_t i = 0; i < result.pages.size(); ++i) {
            const StackPage& expected = stackPages()[i];
            const TScanPage& page = result.pages[i];
            SCOPED_TRACE("page " + std::to_string(i + 1) + ": " + expected.what);
            EXPECT_EQ(page.kind, expected.kind) << page.reason.toStdString();
            EXPECT_EQ(page.reason.isEmpty(), expected.kind != TScanPageKind::Unreadable);
            EXPECT_EQ(page.duplicateOf, -1);
            const bool marked =
                expected.kind == TScanPageKind::Pupil || expected.kind == TScanPageKind::Key;
            EXPECT_EQ(page.mark, marked ? std::optional(markOf(expected)) : std::nullopt);
            if (!marked || page.kind != expected.kind) continue;
            expectCutOuts(page, expected);
        }
        const std::vector<TScanSet> sets = ScanSets(result);
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0].code, kSetA);
        EXPECT_EQ(sets[0].pages, (std::vector<int>{0, 1, 3, 6, 7}));
        EXPECT_EQ(sets[1].code, kSetB);
        EXPECT_EQ(sets[1].pages, std::vector<int>{4});
    }

    // A pupil's digits whole in their cut-out, where they were written and clear of its edge;
    // an empty area without ink; a key's printed answers taken as ink.
    static void expectCutOuts(const TScanPage& page, const StackPage& expected) {
        const TSetPageLayout layout = *ClassSetPageLayout(markOf(expected));
        const PrintedSet& set = s->sets[int(expected.print)];
        const TSetPageLayout printed = SetPageLayout(set.unit, set.place);
        const QTransform printedToReading = readingToPrinted(set).inverted();
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            const std::vector<QRectF>& areas = layout.answers[answer].areas;
            ASSERT_EQ(page.answers[answer].size(), areas.size());
            for (int area = 0; area < int(areas.size()); ++area) {
                SCOPED_TRACE(testing::Message() << "answer " << answer + 1 << " area " << area);
                const TWritingCutOut& cut = page.answers[answer][area];
                if (expected.kind == TScanPageKind::Key) {
                    EXPECT_EQ(cut.ink, TInk::Written) << "the key's printed answer";
                    continue;
                }
                const QString text = writtenIn(expected, answer, area);
                EXPECT_EQ(cut.ink, ExpectedInk(!text.isEmpty()));
                const std::optional<QRect> box =
                    inkBox(cut.image, areas[area], layout.answers[answer].printed);
                // No ruler or caption ink: a speck of the copier's noise (a pixel or two) is none.
                if (text.isEmpty()) {
                    EXPECT_FALSE(box.has_value() && box->width() * box->height() > kSpeckPixels)
                        << "ink at " << box->x() << "," << box->y() << " " << box->width() << "x"
                        << box->height() << " px of the cut-out";
                    continue;
                }
                ASSERT_TRUE(box.has_value()) << "no ink of " << text.toStdString();
                EXPECT_GT(box->left(), 0);
                EXPECT_GT(box->top(), 0);
                EXPECT_LT(box->right(), cut.image.width() - 1);
                EXPECT_LT(box->bottom(), cut.image.height() - 1);
                const QPointF frame =
                    areas[area].topLeft() - QPointF(kWritingAreaClearance, kWritingAreaClearance);
                const QRectF written =
                    printedToReading.mapRect(writtenInk(printed, answer, area, text))
                        .translated(-frame);
                const QRectF found(box->x() * kCutOutPixel, box->y() * kCutOutPixel,
                                   box->width() * kCutOutPixel, box->height() * kCutOutPixel);
                EXPECT_NEAR(found.left(), written.left(), kInkTolerance);
                EXPECT_NEAR(found.right(), written.right(), kInkTolerance);
                EXPECT_NEAR(found.top(), written.top(), kInkTolerance);
                EXPECT_NEAR(found.bottom(), written.bottom(), kInkTolerance);
            }
        }
    }

    struct Shared {
        QTemporaryDir dir;
        PrintedSet sets[3];
        std::vector<QImage> copies;
        // The reader's millimetres on the paper to pixels of each copy.
        std::vector<QTransform> truths;
    };
    static Shared* s;
};

SetScan::Shared* SetScan::s = nullptr;

TEST_F(SetScan, EveryPageOfOnePdfOfPageImagesIsReadForWhatItIs) {
    // The printed sets have the pages their marks were drawn for.
    for (const PrintedSet& set : s->sets) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(set.pdf);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->numPages(), int(set.marks.size()));
    }
    expectStack(ReadScan({writeStackPdf()}, ClassSetPageLayout));
}

TEST_F(SetScan, EveryImageFileIsReadForWhatItIsAndRegisteredOnThePaper) {
    const TScanResult result = ReadScan(writeStackImages(), ClassSetPageLayout);
    expectStack(result);
    // The registration of each marked page against the copier's own transform, at the paper's
    // corners and its centre: within a few tenths of a millimetre.
    for (std::size_t i = 0; i < result.pages.size(); ++i) {
        const TScanPage& page = result.pages[i];
        if (!page.mark) continue;
        SCOPED_TRACE("page " + std::to_string(i + 1) + ": " + stackPages()[i].what);
        const double perMm = stackPages()[i].copier.dpi / 25.4;
        for (const QPointF paper :
             {QPointF(0, 0), QPointF(kPaper.width(), 0),
              QPointF(kPaper.width() / 2, kPaper.height() / 2), QPointF(0, kPaper.height()),
              QPointF(kPaper.width(), kPaper.height())}) {
            const QPointF read = page.paperToImage.map(paper);
            const QPointF truth = s->truths[i].map(paper);
            EXPECT_LT(QLineF(read, truth).length() / perMm, 0.3)
                << "at " << paper.x() << ", " << paper.y() << " mm";
        }
    }
}

}  // namespace
