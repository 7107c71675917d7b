// Reading a class set back from the school copier: one PDF of 30 pupils' pages scanned at
// 200 dpi (turned a little, noisy, JPEG-compressed, as the scan tests make them), read in-process
// and timed (the aim: at most 3 s for the 30); and the peak memory (maximum resident set) of a
// process that reads the 30 pages against one that reads one page, which shows that pages do
// not pile up in memory. The same for 30 pages of the program's own class set, written to PDF
// with the scan marks by the set's own writer, rendered as a printer would, written on and
// copied; and how many of the program's pages a copier at 150 dpi gives back readable. Run by
// hand (bench_scan) and read the median of the aggregates and the counters.
#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "controls/radio_group.h"
#include "model/class_set.h"
#include "output/file_writer.h"
#include "output/sheet_pages.h"
#include "scan/scan_reader.h"
#include "support/peak_memory.h"
#include "test_sheets.h"
#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"

namespace {

constexpr int kPages = 30;
constexpr int kRepetitions = 5;
constexpr double kScanDpi = 200;
// The child mode: read one PDF and exit, 0 when every page is a pupil's page; with kOwnArgument
// after the PDF, pages of the program's own class set.
constexpr const char* kReadArgument = "--read-scan";
constexpr const char* kOwnArgument = "own";
// The program's own pages are rendered at a printer's resolution before they are copied.
constexpr double kPrintDpi = 300;
const QString kOwnCode = QStringLiteral("7K2MQX");
// Pages of the program's own set copied at 150 dpi, for the share read back, and how far the
// copier turns (degrees), scales and shifts (millimetres) them at most.
constexpr int kRatePages = 40;
constexpr double kRateMaxAngle = 2.5;
constexpr double kRateMaxScale = 0.03;
constexpr double kRateMaxShift = 2;

using namespace test_sheets;

// A scanner's PDF of `pages` pupils' pages of one set, each image filling its page.
QString writeScanPdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    writer.setResolution(int(kScanDpi));
    QPainter painter(&writer);
    for (int k = 1; k <= pages; ++k) {
        if (k > 1) writer.newPage();
        const TSetMark mark =
            markOf(QStringLiteral("7K2MQX"), k, pages, unitRow(k % 3 ? u"cm" : u"cm-mm"));
        Copier copier;
        copier.dpi = kScanDpi;
        copier.angle = (k % 7 - 3) * 0.8 + (k % 5 == 0 ? 180 : 0);
        copier.scale = 0.97 + 0.01 * (k % 5);
        copier.noise = 6;
        copier.jpegQuality = 60;
        copier.seed = unsigned(k);
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()),
                          scan(writtenSheet(mark, k % 2 ? "w.w.w." : "ww..ww"), copier));
    }
    return path;
}

// The program's own class set of `sheets` pupils' pages in answer unit "cm, mm", written by the
// set's own PDF writer with the scan marks; its pages rendered at kPrintDpi as a printer puts
// them on paper, and written on.
class OwnSet {
public:
    OwnSet(const QString& pdf, int sheets) {
        TFormOxtavel form;
        form.SetRandomSeed(20261217);
        m_unit = unitRow(u"cm-mm");
        form.RadioGroupUnit->SetItemIndex(m_unit);
        TClassSetRequest request;
        request.sheets = sheets;
        request.answers = TAnswerPlacement::None;
        request.code = kOwnCode;
        const bool written = WriteClassSetPdf(form, pdf, request).written();
        // Where the pupil finds the blanks: the sheet as a set page fits it on the paper (with
        // the marks' column beside it when the page has marks).
        m_place =
            SheetOnPage(request.scanMarks ? SetPageDesignRect(form.SheetRect()) : form.SheetRect(),
                        PdfPageLayout(QPageSize(QPageSize::A4)), kPdfResolution);
        for (int k = 1; k <= sheets; ++k) {
            form.DrawSetSheet(kOwnCode, k);
            m_marks.push_back(SetPageMark(form.SheetPlaces(), {k, false}, sheets, kOwnCode,
                                          form.SheetRect().height()));
        }
        if (written) m_document = Poppler::Document::load(pdf);
        if (m_document) m_document->setRenderHint(Poppler::Document::Antialiasing, true);
    }

    bool ok() const { return m_document != nullptr; }
    const TSetMark& mark(int sheet) const { return m_marks[std::size_t(sheet - 1)]; }

    // Pupil's page `sheet` as printed, with digits in the answers pattern names ('w': written,
    // '.': empty).
    QImage page(int sheet, const char* pattern) const {
        static const char* const kDigits[] = {"3", "12", "7", "45", "10", "8"};
        const std::unique_ptr<Poppler::Page> page = m_document->page(sheet - 1);
        QImage image = page ? page->renderToImage(kPrintDpi, kPrintDpi) : QImage();
        image = image.convertToFormat(QImage::Format_RGB32);
        const TSetPageLayout layout = SetPageLayout(m_unit, m_place);
        const QTransform paperToPage = QTransform::fromScale(kPrintDpi / 25.4, kPrintDpi / 25.4);
        for (int answer = 0; answer < kMarkProblems; ++answer) {
            if (pattern[answer] != 'w') continue;
            for (int area = 0; area < int(layout.answers[answer].areas.size()); ++area)
                writeDigits(image, paperToPage, layout, answer, area,
                            QString::fromLatin1(kDigits[(answer + area) % kMarkProblems]));
        }
        return image;
    }

private:
    int m_unit = 0;
    TSheetOnPaper m_place;
    std::vector<TSetMark> m_marks;
    std::unique_ptr<Poppler::Document> m_document;
};

// A scanner's PDF of the pupils' pages of the program's own set of `pages` sheets, copied at
// kScanDpi.
QString writeOwnScanPdf(const QString& path, int pages) {
    const OwnSet set(path + QStringLiteral(".printed.pdf"), pages);
    if (!set.ok()) return QString();
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    writer.setResolution(int(kScanDpi));
    QPainter painter(&writer);
    for (int k = 1; k <= pages; ++k) {
        if (k > 1) writer.newPage();
        Copier copier;
        copier.dpi = kScanDpi;
        copier.angle = (k % 7 - 3) * 0.8 + (k % 5 == 0 ? 180 : 0);
        copier.scale = 0.97 + 0.01 * (k % 5);
        copier.noise = 6;
        copier.jpegQuality = 60;
        copier.seed = unsigned(k);
        painter.drawImage(QRect(0, 0, writer.width(), writer.height()),
                          copyPage(set.page(k, k % 2 ? "w.w.w." : "ww..ww"), kPrintDpi, copier));
    }
    return path;
}

// The scans, made once.
struct Scans {
    QTemporaryDir dir;
    QString thirty = writeScanPdf(dir.filePath(QStringLiteral("thirty.pdf")), kPages);
    QString one = writeScanPdf(dir.filePath(QStringLiteral("one.pdf")), 1);
};

const Scans& scans() {
    static const Scans made;
    return made;
}

struct OwnScans {
    QTemporaryDir dir;
    QString thirty = writeOwnScanPdf(dir.filePath(QStringLiteral("own-thirty.pdf")), kPages);
    QString one = writeOwnScanPdf(dir.filePath(QStringLiteral("own-one.pdf")), 1);
};

const OwnScans& ownScans() {
    static const OwnScans made;
    return made;
}

bool allPupilsPages(const TScanResult& result, int pages) {
    if (int(result.pages.size()) != pages) return false;
    for (const TScanPage& page : result.pages)
        if (page.kind != TScanPageKind::Pupil) return false;
    return true;
}

// Reads the 30-page PDF each iteration; every page must be read as a pupil's page.
void read30PupilsPages(benchmark::State& state, const QString& pdf,
                       const TLayoutProvider& layouts) {
    for (auto _ : state) {
        const TScanResult result = ReadScan({pdf}, layouts);
        if (!allPupilsPages(result, kPages)) {
            state.SkipWithError("a page was not read as a pupil's page");
            break;
        }
    }
    state.counters["pages"] = kPages;
}

void BM_Read30PupilsPagesFromOnePdf(benchmark::State& state) {
    read30PupilsPages(state, scans().thirty, layoutFor);
}
BENCHMARK(BM_Read30PupilsPagesFromOnePdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_Read30OfTheProgramsOwnPagesFromOnePdf(benchmark::State& state) {
    read30PupilsPages(state, ownScans().thirty, ClassSetPageLayout);
}
BENCHMARK(BM_Read30OfTheProgramsOwnPagesFromOnePdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The program's pages copied at 150 dpi, the lowest a school copier offers, turned up to
// kRateMaxAngle either way or upside down, scaled and shifted a little, noisy and
// JPEG-compressed, in grey and colour: the share read as the right pupil's page, and the share
// whose every writing area was told written or empty rightly. Time is of the reading alone.
void BM_ShareOfTheProgramsPagesReadAt150Dpi(benchmark::State& state) {
    struct Copied {
        QImage scan;
        TSetMark mark;
        const char* pattern;
    };
    std::vector<Copied> copies;
    {
        QTemporaryDir dir;
        const OwnSet set(dir.filePath(QStringLiteral("set.pdf")), kRatePages);
        if (!set.ok()) {
            state.SkipWithError("the class set could not be written");
            return;
        }
        std::mt19937 random(150);
        std::uniform_real_distribution<double> angle(-kRateMaxAngle, kRateMaxAngle);
        std::uniform_real_distribution<double> scale(1 - kRateMaxScale, 1 + kRateMaxScale);
        std::uniform_real_distribution<double> shift(-kRateMaxShift, kRateMaxShift);
        std::uniform_int_distribution<int> quality(35, 75);
        const char* const patterns[] = {"w.w.w.", ".w.w.w", "ww..ww", "......", "wwwwww"};
        for (int k = 1; k <= kRatePages; ++k) {
            Copier copier;
            copier.dpi = 150;
            copier.angle = angle(random) + (k % 2 ? 0 : 180);
            copier.scale = scale(random);
            copier.shift = QPointF(shift(random), shift(random));
            copier.noise = 8;
            copier.jpegQuality = quality(random);
            copier.colour = k % 3 == 0;
            copier.seed = unsigned(k);
            const char* pattern = patterns[k % std::size(patterns)];
            copies.push_back(
                {copyPage(set.page(k, pattern), kPrintDpi, copier), set.mark(k), pattern});
        }
    }
    int read = 0;
    int cutRight = 0;
    for (auto _ : state) {
        read = 0;
        cutRight = 0;
        for (const Copied& copy : copies) {
            const TScanPage page = ReadScanPage(copy.scan, ClassSetPageLayout);
            if (page.kind != TScanPageKind::Pupil || page.mark != copy.mark) continue;
            ++read;
            bool right = true;
            for (int answer = 0; answer < kMarkProblems; ++answer)
                for (const TWritingCutOut& cut : page.answers[answer])
                    right = right && (cut.ink == TInk::Written) == (copy.pattern[answer] == 'w');
            cutRight += right ? 1 : 0;
        }
    }
    state.counters["pages"] = kRatePages;
    state.counters["read_share"] = double(read) / kRatePages;
    state.counters["cut_outs_right_share"] = double(cutRight) / kRatePages;
}
BENCHMARK(BM_ShareOfTheProgramsPagesReadAt150Dpi)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak resident set (kilobytes) of this program reading pdf in a process of its own (pages
// of the program's own set when own), or -1.
long peakOfReading(const QString& pdf, bool own = false) {
    QProcess reader;
    QStringList arguments{QString::fromLatin1(kReadArgument), pdf};
    if (own) arguments << QString::fromLatin1(kOwnArgument);
    reader.start(QCoreApplication::applicationFilePath(), arguments);
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0)
        return -1;
    bool ok = false;
    const long peak = reader.readAllStandardOutput().trimmed().toLong(&ok);
    return ok ? peak : -1;
}

void BM_PeakMemoryOf30PagesOverOne(benchmark::State& state) {
    const Scans& made = scans();
    for (auto _ : state) {
        const long one = peakOfReading(made.one);
        const long thirty = peakOfReading(made.thirty);
        if (one <= 0 || thirty <= 0) {
            state.SkipWithError("reading in a process of its own failed");
            break;
        }
        state.counters["one_page_kb"] = double(one);
        state.counters["thirty_pages_kb"] = double(thirty);
        state.counters["ratio"] = double(thirty) / double(one);
    }
}
BENCHMARK(BM_PeakMemoryOf30PagesOverOne)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemoryOf30OfTheProgramsOwnPagesOverOne(benchmark::State& state) {
    const OwnScans& made = ownScans();
    for (auto _ : state) {
        const long one = peakOfReading(made.one, true);
        const long thirty = peakOfReading(made.thirty, true);
        if (one <= 0 || thirty <= 0) {
            state.SkipWithError("reading in a process of its own failed");
            break;
        }
        state.counters["one_page_kb"] = double(one);
        state.counters["thirty_pages_kb"] = double(thirty);
        state.counters["ratio"] = double(thirty) / double(one);
    }
}
BENCHMARK(BM_PeakMemoryOf30OfTheProgramsOwnPagesOverOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The child mode: reads a PDF and prints its own peak resident set.
int readScanAlone(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString pdf = QString::fromLocal8Bit(argv[2]);
    const bool own = argc == 4 && std::strcmp(argv[3], kOwnArgument) == 0;
    const TScanResult result =
        ReadScan({pdf}, own ? TLayoutProvider(ClassSetPageLayout) : TLayoutProvider(layoutFor));
    if (result.pages.empty() || !allPupilsPages(result, int(result.pages.size()))) return 1;
    std::printf("%ld\n", ownPeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kReadArgument) == 0)
        return readScanAlone(argc, argv);
    // The program's own pages are drawn by its window, set up as the program sets itself up.
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
