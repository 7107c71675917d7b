// Reading a class set photographed with a tablet: 30 JPEG photos of 12 megapixels (the page in
// perspective on a desk, light falling off, a colour cast, EXIF-turned, as the scan tests make
// them), read in-process and timed (the aim: at most 4 s for the 30); and the peak memory
// (VmHWM) of a process that reads a PDF page declared 5 m × 5 m (the aim: at most 300 MB).
// Run by hand (bench_photo) and read the median of the aggregates and the counters.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

#include "photo_pages.h"
#include "scan/scan_reader.h"
#include "support/peak_memory.h"
#include "test_sheets.h"

namespace {

using namespace test_sheets;
using namespace photo_pages;

constexpr int kPhotos = 30;
constexpr int kRepetitions = 5;
// The child mode: read one file and print its own peak resident set.
constexpr const char* kReadArgument = "--read-file";
const QString kCode = QStringLiteral("7K2MQX");

struct Files {
    QTemporaryDir dir;
    QStringList photos;
    QString hugePdf;
};

// Made once: 30 photos, each of another sheet, taken a little differently.
const Files& files() {
    static Files made = [] {
        Files f;
        const char* const patterns[] = {"w.w.w.", "ww..ww", ".w.w.w", "wwwwww", "w....w"};
        for (int k = 1; k <= kPhotos; ++k) {
            Camera camera;
            camera.frame = {4000, 3000};
            camera.pageWidth = 0.72 + 0.01 * (k % 6);
            camera.offset = {0.01 * (k % 5 - 2), 0.01 * (k % 3 - 1)};
            camera.angle = (k % 2 ? 180 : 0) + (k % 7 - 3) * 0.7;
            camera.keystone = 0.02 + 0.08 * (k % 4) / 3;
            camera.keystoneSideways = k % 3 == 0;
            camera.lightFalloff = 0.3 + 0.05 * (k % 4);
            camera.colourCast = true;
            camera.exifOrientation = (k % 4 == 0) ? 6 : (k % 4 == 1) ? 1 : (k % 4 == 2) ? 3 : 8;
            camera.seed = unsigned(k);
            const Sheet sheet =
                writtenSheet(markOf(kCode, k, kPhotos, unitRow(u"cm-mm")), patterns[k % 5]);
            const QString path = f.dir.filePath(QStringLiteral("photo%1.jpg").arg(k));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(storedPhoto(photograph(sheet, camera), camera));
            f.photos << path;
        }
        f.hugePdf = f.dir.filePath(QStringLiteral("five-metres.pdf"));
        QPdfWriter writer(f.hugePdf);
        writer.setPageSize(QPageSize(QSizeF(5000, 5000), QPageSize::Millimeter));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRectF(100, 100, 4000, 4000), Qt::black);
        return f;
    }();
    return made;
}

void BM_Read30TwelveMegapixelPhotos(benchmark::State& state) {
    const Files& made = files();
    for (auto _ : state) {
        const TScanResult result = ReadScan(made.photos, layoutFor);
        int pupils = 0;
        for (const TScanPage& page : result.pages) pupils += page.kind == TScanPageKind::Pupil;
        state.counters["identified"] = pupils;
        if (pupils != kPhotos) {
            state.SkipWithError("a photo was not read as a pupil's page");
            break;
        }
    }
}
// CPU time of the whole process: Qt converts and scales large images on threads of its own.
BENCHMARK(BM_Read30TwelveMegapixelPhotos)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Where a photo's time goes: its decoding (reduced, grey and upright, as the scan reads it), and
// the reading of the decoded page (the QR code, the registration, the cut-outs).
void BM_DecodeOnePhoto(benchmark::State& state) {
    const Files& made = files();
    int k = 0;
    for (auto _ : state) {
        const QImage grey = ReadScanPageGrey(made.photos[k++ % kPhotos], 1);
        benchmark::DoNotOptimize(grey.constBits());
    }
}
BENCHMARK(BM_DecodeOnePhoto)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPhotos);

void BM_ReadOneDecodedPhoto(benchmark::State& state) {
    const Files& made = files();
    std::vector<QImage> pages;
    for (const QString& photo : made.photos) pages.push_back(ReadScanPageGrey(photo, 1));
    int k = 0;
    for (auto _ : state) {
        const TScanPage page = ReadScanPage(pages[std::size_t(k++ % kPhotos)], layoutFor);
        if (page.kind != TScanPageKind::Pupil) {
            state.SkipWithError("a photo was not read as a pupil's page");
            break;
        }
    }
}
BENCHMARK(BM_ReadOneDecodedPhoto)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPhotos);

void BM_PeakMemoryOfAFiveMetrePdfPage(benchmark::State& state) {
    const Files& made = files();
    for (auto _ : state) {
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kReadArgument), made.hugePdf});
        bool ok = reader.waitForFinished(600000) && reader.exitStatus() == QProcess::NormalExit &&
                  reader.exitCode() == 0;
        const long peak = reader.readAllStandardOutput().trimmed().toLong(&ok);
        if (!ok || peak <= 0) {
            state.SkipWithError("reading in a process of its own failed");
            break;
        }
        state.counters["peak_mb"] = double(peak) / 1024;
    }
}
BENCHMARK(BM_PeakMemoryOfAFiveMetrePdfPage)->Unit(benchmark::kMillisecond)->Iterations(1);

int readAlone(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const TScanResult result = ReadScan({QString::fromLocal8Bit(argv[2])}, layoutFor);
    if (result.pages.size() != 1) return 1;
    std::printf("%ld\n", ownPeakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kReadArgument) == 0) return readAlone(argc, argv);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
