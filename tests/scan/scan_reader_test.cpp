// Reading a whole scan: a copier's stack of pages — two sets, a sheet twice, a key, the blank
// back of a sheet, a sheet without marks and one with someone else's code — as one PDF of page
// images and as separate image files, and the program's own printed PDF read directly.
#include <gtest/gtest.h>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_ink.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"

using namespace test_sheets;

namespace {

// The codes are what ScanSets groups pages by, so the two must differ for expectSets to find two
// sets.
const QString kSetA = QStringLiteral("7K2MQX");
const QString kSetB = QStringLiteral("3HBZ0P");

// One page of the copier's stack and what reading it must give.
struct StackPage {
    Sheet sheet;
    Copier copier;
    TScanPageKind kind;
    // Index within the stack of the page this one repeats, or -1 for none. expectStack adds the
    // position where the stack starts in the result, since the reader counts over all its input.
    int duplicateOf = -1;
};

// Settings that differ between pages are parameters; the shift, noise and JPEG quality are the
// same for the whole stack. Sideways only swaps the image's width and height, so a caller passing
// it must also give an angle near 90 degrees.
Copier copier(double dpi, double angle, double scale, bool colour, bool sideways = false) {
    Copier c;
    c.dpi = dpi;
    c.angle = angle;
    c.scale = scale;
    c.shift = QPointF(1.5, -1);
    c.noise = 6;
    c.jpegQuality = 50;
    c.colour = colour;
    c.sideways = sideways;
    // Derived from the settings so that a run can be repeated: 150 dpi at 1.5 degrees gives 165,
    // 200 dpi at -1 degree gives 190. The sum has to stay non-negative, because it is converted to
    // unsigned.
    c.seed = unsigned(dpi + angle * 10);
    return c;
}

// The order matters to the tests: page 5 repeats page 0, expectSets names pages 0, 1, 5 and 6 for
// the first set and page 3 for the second, and the TIFF tests take pages by index. Adding or
// moving a page means changing those numbers too.
std::vector<StackPage> makeStack() {
    const int cm = unitRow(u"cm");
    const int cmMm = unitRow(u"cm-mm");
    Sheet blank;
    blank.print = Sheet::Print::Nothing;
    // Carries a valid mark and one written answer, but nothing that identifies it is printed. The
    // page has ink, so it must come out as Unreadable and not as Blank.
    Sheet unmarked = writtenSheet(markOf(kSetA, 3, 3, cm), "w.....");
    unmarked.print = Sheet::Print::Unmarked;
    Sheet foreign = writtenSheet(markOf(kSetA, 3, 3, cm), "......");
    // The corner squares are still drawn for this kind, so only the content of the code tells the
    // page from a proper sheet.
    foreign.print = Sheet::Print::ForeignCode;
    foreign.codeText = QStringLiteral("HTTPS://EXAMPLE.COM/");
    return {
        {writtenSheet(markOf(kSetA, 1, 3, cm), "w.w.w."), copier(150, 1.5, 0.97, true),
         TScanPageKind::Pupil},
        {writtenSheet(markOf(kSetA, 2, 3, cm), "ww...."), copier(200, 180.7, 1.0, false),
         TScanPageKind::Pupil},
        {blank, copier(150, 0, 1.0, false), TScanPageKind::Blank},
        {writtenSheet(markOf(kSetB, 1, 2, cmMm), "..ww.."), copier(150, -2, 0.95, false),
         TScanPageKind::Pupil},
        {unmarked, copier(150, 0.5, 1.0, false), TScanPageKind::Unreadable},
        {writtenSheet(markOf(kSetA, 1, 3, cm), "w.w.w."), copier(200, -1, 1.01, false),
         TScanPageKind::Pupil, 0},
        {writtenSheet(markOf(kSetA, 2, 3, cm, true), "wwwwww"), copier(150, 90.5, 0.99, true, true),
         TScanPageKind::Key},
        {foreign, copier(150, 1, 1.0, false), TScanPageKind::Unreadable},
    };
}

// Grey pages as one uncompressed multi-page TIFF, a scanner's other usual output: Qt reads such
// files page by page but writes only one page a file. Little-endian, one strip a page, each
// page's directory after its pixels.
bool writeMultiPageTiff(const QString& path, const std::vector<QImage>& pages) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The stream writes straight to the file, so file.pos() and file.seek() below can be mixed
    // with stream output to go back and fill in offsets.
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II", 2);
    out << quint16(42);
    quint32 offset = 8;
    out << offset;  // the first directory's offset, written again below
    // Position of the link that must point to the next directory. It starts at byte 4, the offset
    // field of the eight-byte header, and later moves to the end of the directory written last.
    qint64 previousNext = 4;
    for (const QImage& page : pages) {
        // One byte a pixel, which is what makes w * h the byte count of the strip below.
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        const quint32 w = quint32(grey.width());
        const quint32 h = quint32(grey.height());
        const qint64 pixels = file.pos();
        // Rows go out one at a time with exactly w bytes, because QImage pads its scan lines to a
        // multiple of four bytes and the strip must not contain that padding.
        for (int y = 0; y < grey.height(); ++y)
            out.writeRawData(reinterpret_cast<const char*>(grey.constScanLine(y)), int(w));
        if (file.pos() % 2) out << quint8(0);  // directories start on a word
        const qint64 directory = file.pos();
        // The directory's position is known only after the pixels are written, so the earlier link
        // is filled in now and the file is then set back to where the directory begins.
        file.seek(previousNext);
        out << quint32(directory);
        file.seek(directory);
        struct Entry {
            quint16 tag, type;
            quint32 value;
        };
        // The entries stand in ascending order of tag, as TIFF requires. The strip's offset and
        // byte count come from this page's own pixels, written just before.
        const Entry entries[] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},
                                 {259, 3, 1}, {262, 3, 1}, {273, 4, quint32(pixels)},
                                 {277, 3, 1}, {278, 4, h}, {279, 4, w * h}};
        out << quint16(std::size(entries));
        for (const Entry& e : entries) {
            // Each entry takes 12 bytes: tag, type, a count of one and a four-byte value field. A
            // two-byte value sits at the front of that field and is filled up with two zero bytes.
            out << e.tag << e.type << quint32(1);
            if (e.type == 3)
                out << quint16(e.value) << quint16(0);
            else
                out << e.value;
        }
        // The link follows the nine entries, at directory + 2 + 9 * 12 = directory + 110. It stays
        // zero on the last page, which ends the chain.
        previousNext = file.pos();
        out << quint32(0);  // no next directory yet
    }
    return out.status() == QDataStream::Ok;
}

// Holds the stack and its scanned images, made once and shared by the tests, which only read them.
// Each test gets its own temporary directory, so files of the same name in different tests do not
// meet.
class ScanReader : public testing::Test {
protected:
    // Drawing, adding noise and compressing eight pages is slow, so it is done once for the suite
    // and not in a per-test SetUp. Image i belongs to stack page i, which the helpers below rely
    // on.
    static void SetUpTestSuite() {
        stack = new std::vector<StackPage>(makeStack());
        images = new std::vector<QImage>;
        for (const StackPage& page : *stack) images->push_back(scan(page.sheet, page.copier));
    }
    static void TearDownTestSuite() {
        delete stack;
        delete images;
        stack = nullptr;
        images = nullptr;
    }

    // The stack as one PDF, each image filling its page, as a scanner writes it.
    QString writeStackPdf() const {
        const QString path = dir.filePath(QStringLiteral("scan.pdf"));
        QPdfWriter writer(path);
        writer.setResolution(150);
        bool first = true;
        QPainter painter;
        for (std::size_t i = 0; i < stack->size(); ++i) {
            // A sideways scan is taller than wide, so its page is portrait. Any other layout would
            // stretch the image when it is drawn over the full page.
            const bool sideways = (*stack)[i].copier.sideways;
            writer.setPageLayout(QPageLayout(
                QPageSize(QPageSize::A4), sideways ? QPageLayout::Portrait : QPageLayout::Landscape,
                QMarginsF()));
            // The layout set above has to come first in both branches: begin() opens the first
            // page with it, and newPage() applies it to the page it starts.
            if (first) {
                EXPECT_TRUE(painter.begin(&writer));
                first = false;
            } else {
                writer.newPage();
            }
            painter.drawImage(QRect(0, 0, writer.width(), writer.height()), (*images)[i]);
        }
        // Finishes the PDF before the path is handed out, since the caller reads the file at once.
        painter.end();
        return path;
    }

    // The stack as image files, PNG, JPEG and TIFF in turn.
    QStringList writeStackImages() const {
        // Indexed by i % 3, so pages 0, 3 and 6 are PNG, 1, 4 and 7 JPEG, and 2 and 5 TIFF. The
        // duplicate pair 0 and 5 therefore comes from files of two formats.
        const char* const formats[] = {"png", "jpg", "tif"};
        QStringList paths;
        for (std::size_t i = 0; i < images->size(); ++i) {
            const char* format = formats[i % 3];
            const QString path = dir.filePath(QStringLiteral("page%1.%2").arg(i).arg(format));
            EXPECT_TRUE((*images)[i].save(path, format)) << path.toStdString();
            paths << path;
        }
        return paths;
    }

    // Every page read as the stack says: its kind, its mark, the sheet it repeats, and which
    // writing areas hold ink.
    void expectStack(const std::vector<TScanPage>& pages, std::size_t first) const {
        // Guards the indexing below. A failed ASSERT leaves only this helper, not the test that
        // called it. More pages than the stack are allowed, as the caller may have others in
        // front, counted by first.
        ASSERT_GE(pages.size(), first + stack->size());
        for (std::size_t i = 0; i < stack->size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i);
            const StackPage& expected = (*stack)[i];
            const TScanPage& page = pages[first + i];
            EXPECT_EQ(page.kind, expected.kind) << page.reason.toStdString();
            // Only pupils' pages and keys carry a mark; for blank and unreadable pages the mark
            // must be absent, even though the unmarked and foreign sheets were built from one.
            const bool marked =
                expected.kind == TScanPageKind::Pupil || expected.kind == TScanPageKind::Key;
            EXPECT_EQ(page.mark, marked ? std::optional(expected.sheet.mark) : std::nullopt);
            // Shifted like the page itself: with three files in front, page 5 sits at index 8 and
            // must name index 3.
            EXPECT_EQ(page.duplicateOf,
                      expected.duplicateOf < 0 ? -1 : int(first) + expected.duplicateOf);
            // A reason is given exactly when the page is unreadable, so a blank page must not
            // carry one.
            EXPECT_EQ(page.reason.isEmpty(), expected.kind != TScanPageKind::Unreadable);
            if (!marked) continue;
            for (int answer = 0; answer < kMarkProblems; ++answer) {
                // One area for a plain unit, two for cm-mm. The sizes must agree before the areas
                // are compared by index.
                ASSERT_EQ(page.answers[answer].size(), expected.sheet.written[answer].size());
                for (std::size_t area = 0; area < page.answers[answer].size(); ++area)
                    EXPECT_EQ(page.answers[answer][area].ink,
                              ExpectedInk(!expected.sheet.written[answer][area].isEmpty()))
                        << "answer " << answer << " area " << area;
            }
        }
    }

    // The two sets, kept apart by code.
    static void expectSets(const TScanResult& result, int first) {
        // A repeated page and the key stay in the set of their code, while pages 2, 4 and 7, which
        // have no mark, belong to none. With first = 3 the expected lists are 3, 4, 8, 9 and 6.
        const std::vector<TScanSet> sets = ScanSets(result);
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0].code, kSetA);
        EXPECT_EQ(sets[0].pages, (std::vector<int>{first, first + 1, first + 5, first + 6}));
        EXPECT_EQ(sets[1].code, kSetB);
        EXPECT_EQ(sets[1].pages, std::vector<int>{first + 3});
    }

    QTemporaryDir dir;
    // Static because the suite's set-up runs without a fixture object; the pointers are null
    // outside the suite's run.
    static std::vector<StackPage>* stack;
    static std::vector<QImage>* images;
};

std::vector<StackPage>* ScanReader::stack = nullptr;
std::vector<QImage>* ScanReader::images = nullptr;

TEST_F(ScanReader, ReadsEveryPageOfOnePdfOfPageImages) {
    const QString pdf = writeStackPdf();
    std::vector<std::pair<int, int>> calls;
    // Returning true lets the reading go on; the recorded pairs are checked at the end.
    const TScanResult result = ReadScan({pdf}, layoutFor, [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    });

    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(result.pages.size(), stack->size());
    expectStack(result.pages, 0);
    expectSets(result, 0);
    const int n = int(stack->size());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(result.pages[i].file, pdf);
        // Pages within a file count from 1, while the result's indices count from 0.
        EXPECT_EQ(result.pages[i].pageInFile, i + 1);
    }
    ASSERT_EQ(calls.size(), stack->size());
    // One call a page, in order, with the total known from the first call on: (1, 8), (2, 8) up to
    // (8, 8).
    for (int i = 0; i < n; ++i) EXPECT_EQ(calls[i], std::make_pair(i + 1, n));
}

TEST_F(ScanReader, ReadsSeparateImageFilesAndReportsFilesItCannotRead) {
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString notAnImage = dir.filePath(QStringLiteral("notes.txt"));
    // Starts with a PDF's signature but has no PDF structure behind it, so recognising the type is
    // not enough to read it.
    const QString brokenPdf = dir.filePath(QStringLiteral("broken.pdf"));
    {
        // The braces close both files, which writes their content to disk before ReadScan opens
        // them.
        QFile text(notAnImage);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a scan\n");
        QFile pdf(brokenPdf);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\nthis is no PDF\n");
    }
    const QStringList images = writeStackImages();

    const TScanResult result =
        ReadScan(QStringList{missing, notAnImage, brokenPdf} + images, layoutFor);

    // A file that cannot be read still takes one place in the result, in the order given, and does
    // not stop the files after it.
    ASSERT_EQ(result.pages.size(), 3 + stack->size());
    for (int i = 0; i < 3; ++i) {
        const TScanPage& page = result.pages[i];
        EXPECT_EQ(page.kind, TScanPageKind::Unreadable);
        // Zero marks a failure of the file as a whole, as real pages start at 1. The reason has to
        // name the file, so that the user can find it.
        EXPECT_EQ(page.pageInFile, 0);
        EXPECT_TRUE(page.reason.contains(page.file)) << page.reason.toStdString();
    }
    EXPECT_EQ(result.pages[0].file, missing);
    EXPECT_EQ(result.pages[1].file, notAnImage);
    EXPECT_EQ(result.pages[2].file, brokenPdf);
    expectStack(result.pages, 3);
    expectSets(result, 3);
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(result.pages[3 + i].file, images[i]);
        EXPECT_EQ(result.pages[3 + i].pageInFile, 1);
    }
}

TEST_F(ScanReader, ReadsEveryPageOfAMultiPageTiff) {
    const QString path = dir.filePath(QStringLiteral("scan.tif"));
    // A colour page, a grey page lying upside down and a blank one; the blank checks that a page
    // without content is still counted.
    ASSERT_TRUE(writeMultiPageTiff(path, {(*images)[0], (*images)[1], (*images)[2]}));

    const TScanResult result = ReadScan({path}, layoutFor);

    ASSERT_EQ(result.pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i);
        EXPECT_EQ(result.pages[i].file, path);
        EXPECT_EQ(result.pages[i].pageInFile, i + 1);
        EXPECT_EQ(result.pages[i].kind, (*stack)[i].kind) << result.pages[i].reason.toStdString();
    }
    // Only the first two pages have marks to compare; the third is blank.
    EXPECT_EQ(result.pages[0].mark, (*stack)[0].sheet.mark);
    EXPECT_EQ(result.pages[1].mark, (*stack)[1].sheet.mark);
}

TEST_F(ScanReader, StopsWhenTheProgressCallbackSaysSo) {
    const QStringList images = writeStackImages();
    int calls = 0;
    const TScanResult result = ReadScan(images, layoutFor, [&](int done, int) {
        ++calls;
        // True for page 1 and false for page 2, so the reading must end there, with the page just
        // read kept in the result and no further call made.
        return done < 2;
    });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(result.pages.size(), 2u);
}

// A page read again, for a graded page drawn back: the same pixels as the first reading, so the
// page registers exactly as it did; a page or file that is not there says so and where.
TEST_F(ScanReader, ReadsOnePageOfAFileAgain) {
    const QString pdf = writeStackPdf();
    const QString tiff = dir.filePath(QStringLiteral("scan.tif"));
    // Stack page 3 takes the third place here, so page numbers in the TIFF differ from stack
    // indices. The total below is 8 + 3 = 11 pages from two files.
    ASSERT_TRUE(writeMultiPageTiff(tiff, {(*images)[0], (*images)[1], (*images)[3]}));
    const TScanResult first = ReadScan({pdf, tiff}, layoutFor);
    ASSERT_EQ(first.pages.size(), stack->size() + 3);

    for (int i = 0; i < int(first.pages.size()); ++i) {
        const TScanPage& read = first.pages[i];
        SCOPED_TRACE(read.file.toStdString() + " page " + std::to_string(read.pageInFile));
        // Filled beforehand to show that a successful reading clears the text and does not merely
        // leave it alone.
        QString failure = QStringLiteral("stale");
        const QImage image = ReadScanPageImage(read.file, read.pageInFile, &failure);
        ASSERT_FALSE(image.isNull()) << failure.toStdString();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const TScanPage again = ReadScanPage(image, layoutFor);
        EXPECT_EQ(again.kind, read.kind);
        EXPECT_EQ(again.mark, read.mark);
        // Without a mark there is no registration to compare, so such pages are checked by kind
        // and mark alone.
        if (!read.mark) continue;
        // Two opposite corners, compared in image pixels, reveal a change in shift, turn or scale
        // between the readings.
        for (const QPointF corner : {QPointF(0, 0), QPointF(kPaper.width(), kPaper.height())}) {
            const QPointF a = read.paperToImage.map(corner);
            const QPointF b = again.paperToImage.map(corner);
            EXPECT_NEAR(a.x(), b.x(), 0.01);
            EXPECT_NEAR(a.y(), b.y(), 0.01);
        }
    }
    // An image file's page comes back pixel for pixel.
    EXPECT_EQ(ReadScanPageImage(tiff, 2).convertToFormat(QImage::Format_Grayscale8), (*images)[1]);
    // A PDF page at the reading resolution (poppler rounds the points of A4 either way).
    const QSize rendered = ReadScanPageImage(pdf, 1).size();
    EXPECT_NEAR(rendered.width(), kPaper.width() / 25.4 * kPdfRenderDpi, 1);
    EXPECT_NEAR(rendered.height(), kPaper.height() / 25.4 * kPdfRenderDpi, 1);

    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a scan\n");
    }
    // In turn: before the first page, one past the end of the PDF, one past the three pages of the
    // TIFF, a file that does not exist and a file that is no scan.
    const std::pair<QString, int> absent[] = {
        {pdf, 0}, {pdf, int(stack->size()) + 1}, {tiff, 4}, {missing, 1}, {notes, 1}};
    for (const auto& [file, page] : absent) {
        SCOPED_TRACE(file.toStdString() + " page " + std::to_string(page));
        QString failure;
        EXPECT_TRUE(ReadScanPageImage(file, page, &failure).isNull());
        EXPECT_TRUE(failure.contains(file)) << failure.toStdString();
    }
    // For a page past the end the message must name the page number as well as the file.
    QString pastEnd;
    ReadScanPageImage(tiff, 4, &pastEnd);
    EXPECT_TRUE(pastEnd.contains(QStringLiteral("4 ページ目"))) << pastEnd.toStdString();
}

// The sheets as the program prints them, vector graphics and all, read without a scanner.
TEST(PrintedPdf, ReadsAsPupilsPages) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // The units are chosen to cover both layouts: the first sheet has one writing area an answer,
    // the second has two. Answers 0 and 5 are written on the first, answers 1, 3 and 5 on the
    // second.
    const Sheet sheets[] = {writtenSheet(markOf(kSetA, 1, 2, unitRow(u"centimetre")), "w....w"),
                            writtenSheet(markOf(kSetA, 2, 2, unitRow(u"cm-mm")), ".w.w.w")};
    {
        // The painter is declared after the writer and so is destroyed first. Leaving the braces
        // ends the painting and completes the file before it is read.
        QPdfWriter writer(path);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        writer.setResolution(1200);
        QPainter painter(&writer);
        // drawSheet works in millimetres, while the writer counts in dots: 1200 / 25.4 is about
        // 47.2 dots a millimetre.
        const double perMm = writer.resolution() / 25.4;
        for (const Sheet& sheet : sheets) {
            // The writer opens its first page by itself, so a new one is asked for only from the
            // second sheet on. The addresses are compared, which needs the loop to go by
            // reference.
            if (&sheet != &sheets[0]) writer.newPage();
            // Saved and restored for each sheet, or the second scaling would multiply the first.
            painter.save();
            painter.scale(perMm, perMm);
            drawSheet(painter, sheet);
            painter.restore();
        }
    }

    const TScanResult result = ReadScan({path}, layoutFor);

    ASSERT_EQ(result.pages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i);
        const TScanPage& page = result.pages[i];
        ASSERT_EQ(page.kind, TScanPageKind::Pupil) << page.reason.toStdString();
        EXPECT_EQ(page.mark, sheets[i].mark);
        // Rendered at the reading resolution, with the paper where the PDF put it.
        const double perMm = kPdfRenderDpi / 25.4;
        // The corner farthest from the origin shows an error of scale or angle most strongly. The
        // tolerance is 0.2 mm, turned into pixels.
        const QPointF corner = page.paperToImage.map(QPointF(kPaper.width(), kPaper.height()));
        EXPECT_NEAR(corner.x(), kPaper.width() * perMm, 0.2 * perMm);
        EXPECT_NEAR(corner.y(), kPaper.height() * perMm, 0.2 * perMm);
        for (int answer = 0; answer < kMarkProblems; ++answer)
            for (std::size_t area = 0; area < page.answers[answer].size(); ++area)
                EXPECT_EQ(page.answers[answer][area].ink,
                          ExpectedInk(!sheets[i].written[answer][area].isEmpty()))
                    << "answer " << answer << " area " << area;
    }
}

}  // namespace
