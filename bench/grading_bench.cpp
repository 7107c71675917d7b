// The grading window on a scan of 30 pupils' pages already read (the scan tests' copier at
// 150 dpi): opening it, from the scan read to the grid's first paint (the aim: at most 0.5 s);
// going to the next answer with the arrow key, and marking with Space (○ and next, the grading
// file written), each from the key press to the repaint done (the aim: within a frame, 16 ms);
// and Tab to the next question, whose cut-outs are scaled on first sight; reopening a grading of
// 30 pages from its file to the grid's first paint, with the scan kept beside it (the aim: at
// most 1 s); and the class's report of 500 to 5,000 sheets, whose time must grow linearly (the
// aim: 5,000 sheets in at most 2 s). Run by hand, e.g.
//   bench_grading --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// and read the medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <memory>

#include "grading/class_report.h"
#include "grading/grading_file.h"
#include "scan/scan_reader.h"
#include "test_sheets.h"
#include "worksheet/grading_window.h"

namespace {

constexpr int kPages = 30;
const QString kCode = QStringLiteral("7K2MQX");
// Per sheet in turn: which answers the pupil wrote ('w') or left empty ('.').
const char* const kPatterns[] = {"wwwwww", "ww.www", "wwww.w", "w.wwww", "wwwww."};

// The scan, read once for all the benchmarks: one PNG file a page.
struct Scan {
    QTemporaryDir dir;
    QStringList files;
    std::shared_ptr<const TScanResult> result;
};

const Scan& scan() {
    static const std::unique_ptr<Scan> made = [] {
        auto s = std::make_unique<Scan>();
        test_sheets::Copier copier;
        copier.dpi = 150;
        copier.noise = 4;
        for (int k = 1; k <= kPages; ++k) {
            const test_sheets::Sheet sheet = test_sheets::writtenSheet(
                test_sheets::markOf(kCode, k, kPages, test_sheets::unitRow(u"cm")),
                kPatterns[k % std::size(kPatterns)]);
            copier.angle = (k % 5 - 2) * 0.4;
            copier.seed = unsigned(k);
            const QString file =
                s->dir.filePath(QStringLiteral("scan-%1.png").arg(k, 2, 10, QLatin1Char('0')));
            test_sheets::scan(sheet, copier).save(file);
            s->files << file;
        }
        s->result = std::make_shared<TScanResult>(ReadScan(s->files, test_sheets::layoutFor));
        return s;
    }();
    return *made;
}

TGradingOpening opening() {
    TGradingOpening o;
    o.layoutFor = test_sheets::layoutFor;
    o.prompts.reportError = [](const QString&) {};
    return o;
}

// Counts the grid's paint events, so that a benchmark can wait for the repaint a key asked for.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Processes events until the grid has painted again: the paint runs inside processEvents, so
// on return it is done.
void waitForPaint(const PaintCounter& counter, int before) {
    while (counter.paints == before) QApplication::processEvents();
}

// Shows a window just opened, waits for its grid's first paint, and closes it outside the time.
void paintOnceAndClose(benchmark::State& state, std::unique_ptr<TGradingWindow> window) {
    PaintCounter counter;
    window->Grid()->installEventFilter(&counter);
    window->show();
    waitForPaint(counter, 0);
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
}

void pressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// From the scan read to the first paint of the grid: a new grading each time (the grading file
// of the last run removed untimed).
void BM_OpenToFirstPaint(benchmark::State& state) {
    const Scan& s = scan();
    const QString gradingPath = GradingFilePath(s.files);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(gradingPath);
        state.ResumeTiming();
        std::unique_ptr<TGradingWindow> window = OpenGradingWindow(s.result, s.files, opening());
        if (!window) {
            state.SkipWithError("the window did not open");
            return;
        }
        paintOnceAndClose(state, std::move(window));
    }
    state.counters["sheets"] = double(s.result->pages.size());
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key on an open window, from the press to the repaint of the cells it changed. Space marks
// ○ and goes on, writing the grading file; Right only moves; Tab shows the next question.
void keyToRepaint(benchmark::State& state, Qt::Key key) {
    const Scan& s = scan();
    QFile::remove(GradingFilePath(s.files));
    std::unique_ptr<TGradingWindow> window = OpenGradingWindow(s.result, s.files, opening());
    if (!window) {
        state.SkipWithError("the window did not open");
        return;
    }
    PaintCounter counter;
    window->Grid()->installEventFilter(&counter);
    window->show();
    waitForPaint(counter, 0);
    QWidget* grid = window->Grid();
    for (auto _ : state) {
        if (window->CurrentEntry() == kPages - 1) {
            state.PauseTiming();
            pressKey(grid, Qt::Key_Home);
            waitForPaint(counter, counter.paints);
            state.ResumeTiming();
        }
        const int before = counter.paints;
        pressKey(grid, key);
        waitForPaint(counter, before);
    }
}

void BM_MarkAndNext(benchmark::State& state) {
    keyToRepaint(state, Qt::Key_Space);
}
BENCHMARK(BM_MarkAndNext)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NextAnswer(benchmark::State& state) {
    keyToRepaint(state, Qt::Key_Right);
}
BENCHMARK(BM_NextAnswer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NextQuestion(benchmark::State& state) {
    keyToRepaint(state, Qt::Key_Tab);
}
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the grading file to the first paint of the grid, the scan kept beside it (made untimed
// by a first opening).
void BM_ReopenGradingFile(benchmark::State& state) {
    const Scan& s = scan();
    const QString gradingPath = GradingFilePath(s.files);
    QFile::remove(gradingPath);
    if (!OpenScanForGrading(s.files, opening())) {
        state.SkipWithError("the grading was not made");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<TGradingWindow> window = OpenGradingFile(gradingPath, opening());
        if (!window) {
            state.SkipWithError("the grading did not reopen");
            return;
        }
        paintOnceAndClose(state, std::move(window));
    }
}
BENCHMARK(BM_ReopenGradingFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The report of state.range(0) sheets in sets of 100, every tenth missing, the marks mixed with
// a まちがい例 on every third sheet, so that every list is long.
void BM_ClassReport(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir dir;
    TGrading grading;
    grading.scanFiles.push_back({dir.filePath(QStringLiteral("scan.pdf")), 1, {}});
    const TMark marks[] = {TMark::Correct, TMark::Wrong, TMark::Correct, TMark::Unmarked};
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9) continue;
        TGradedSheet sheet;
        const QString code = QStringLiteral("7K2M%1").arg(QChar(u'A' + (i / 100) % 26)) +
                             QChar(u'A' + (i / 2600) % 26);
        sheet.mark = test_sheets::markOf(code, i % 100 + 1, 100, 1);
        sheet.file = grading.scanFiles[0].path;
        sheet.pageInFile = i + 1;
        sheet.scanIndex = i;
        for (int q = 0; q < kMarkProblems; ++q) sheet.marks[q] = marks[(i + q) % 4];
        if (i % 3 == 0) sheet.marks[2] = TMark::EndReading;
        grading.sheets.push_back(sheet);
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        if (!WriteClassReportPdf(grading, path).written()) {
            state.SkipWithError("the report was not written");
            return;
        }
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ClassReport)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

}  // namespace
