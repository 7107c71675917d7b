// Reading a class set back from the school copier: one PDF of 30 pupils' pages scanned at
// 200 dpi (turned a little, noisy, JPEG-compressed, as the scan tests make them), read in-process
// and timed (the aim: at most 3 s for the 30); and the peak memory (maximum resident set) of a
// process that reads the 30 pages against one that reads one page, which shows that pages do
// not pile up in memory. Run by hand (bench_scan) and
// read the median of the aggregates and the counters.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "scan/scan_reader.h"
#include "test_sheets.h"

namespace {

constexpr int kPages = 30;
constexpr int kRepetitions = 5;
constexpr double kScanDpi = 200;
// The child mode: read one PDF and exit, 0 when every page is a pupil's page.
constexpr const char* kReadArgument = "--read-scan";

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

bool allPupilsPages(const TScanResult& result, int pages) {
    if (int(result.pages.size()) != pages) return false;
    for (const TScanPage& page : result.pages)
        if (page.kind != TScanPageKind::Pupil) return false;
    return true;
}

void BM_Read30PupilsPagesFromOnePdf(benchmark::State& state) {
    const QString pdf = scans().thirty;
    for (auto _ : state) {
        const TScanResult result = ReadScan({pdf}, layoutFor);
        if (!allPupilsPages(result, kPages)) {
            state.SkipWithError("a page was not read as a pupil's page");
            break;
        }
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_Read30PupilsPagesFromOnePdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// This process's peak resident set (kilobytes), VmHWM. Not getrusage's ru_maxrss: Linux carries
// a spawning parent's peak over into its child's (both readings came out as the parent's
// 75 828 kB), so the reading process reports its own.
long ownPeakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident set (kilobytes) of this program reading pdf in a process of its own, or -1.
long peakOfReading(const QString& pdf) {
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kReadArgument), pdf});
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], kReadArgument) == 0) {
        const QString pdf = QString::fromLocal8Bit(argv[2]);
        const TScanResult result = ReadScan({pdf}, layoutFor);
        if (result.pages.empty() || !allPupilsPages(result, int(result.pages.size()))) return 1;
        std::printf("%ld\n", ownPeakKb());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
