// Start-up of the real program against the floor (bench/floor_program.cpp, the least a Qt
// Widgets program does to show one line of Japanese in the IPA face), side by side.
//
// A private CUPS scheduler with a default queue runs throughout, as on a teacher's machine, and
// CUPS_SERVER points both programs at it. The runs alternate between the floor and the program
// (which goes first alternates too), so that a slow moment of the machine falls on both; one run
// of each before the timed ones warms the font and file caches. Each run is one process, timed
// from just before it is spawned to its exit (the exit adds a few milliseconds to both), and its
// peak memory is the maximum resident set the kernel reports for it (wait4).
//   window: a private Xvfb with the xcb platform; both quit right after their first paint
//           (the program with OXTAVEL_QUIT_AFTER_FIRST_PAINT=1)
//   --pdf:  one landscape A4 page, without a display
// Every benchmark reports medians as counters (milliseconds, megabytes) and the ratios of the
// program to the floor. Run by hand (bench_startup) and read the counters.
//
// The class set from the command line (60 pages) and building the window in-process (offscreen,
// no process start, no display) are timed as well.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "private_cups.h"
#include "process_run.h"
#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"

namespace {

constexpr int kStartTimeoutMs = 10'000;
constexpr int kRunTimeoutMs = 60'000;
// Timed runs of each program per benchmark; odd, so that the median is one run.
constexpr int kSideBySideRuns = 15;
constexpr int kClassSetRuns = 11;

// Children end with the benchmark, however it ends.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// A private X server; Xvfb picks a free display number itself and reports it (-displayfd).
class XServer {
public:
    ~XServer() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(std::string* error) {
        m_process.setChildProcessModifier(dieWithParent);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
             QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
             // The server would reset whenever its last client left, refusing whoever
             // connects meanwhile: the next run, started at once.
             QStringLiteral("-noreset")});
        if (!m_process.waitForStarted(kStartTimeoutMs)) {
            *error = "Xvfb did not start: " + m_process.errorString().toStdString();
            return false;
        }
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains('\n') && waited.elapsed() < kStartTimeoutMs) {
            if (!m_process.waitForReadyRead(int(kStartTimeoutMs - waited.elapsed()))) break;
            out += m_process.readAllStandardOutput();
        }
        bool ok = false;
        const int display = out.trimmed().toInt(&ok);
        if (!ok) {
            *error = "Xvfb reported no display: " + m_process.readAllStandardError().toStdString();
            return false;
        }
        m_display = QStringLiteral(":%1").arg(display);
        return true;
    }

    const QString& display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

using Run = TProcessRun;

using Environment = std::vector<std::string>;

std::vector<std::string> toStrings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// Runs one process to its end (see RunProcess); one that outlives kRunTimeoutMs counts as failed.
Run runProcess(const std::string& program, const std::vector<std::string>& args,
               const Environment& environment, const std::string& errorFile) {
    return RunProcess(program, args, environment, errorFile, kRunTimeoutMs);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Context {
    XServer x;
    QTemporaryDir scratch;  // XDG_RUNTIME_DIR for the children, their PDFs and error output
    std::unique_ptr<testcups::PrivateCups> cups;
    Environment windowEnv;  // the private display, xcb, quit after the first paint
    Environment fileEnv;    // no display

    std::string path(const char* name) const {
        return (scratch.path() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }
};
Context* g_context = nullptr;

struct Side {
    const char* program;
    std::vector<std::string> args;
};

// Runs the floor and the program kSideBySideRuns times each, alternating, and reports the
// medians and the program's ratios to the floor.
void sideBySide(benchmark::State& state, const Side& floor, const Side& program,
                const Environment& env) {
    const std::string errors = g_context->path("stderr.txt");
    // Warm-up: the first start of each loads fonts and libraries from disk.
    for (const Side* side : {&floor, &program}) {
        const Run warm = runProcess(side->program, side->args, env, errors);
        if (!warm.error.empty()) {
            state.SkipWithError(warm.error.c_str());
            return;
        }
    }
    std::vector<double> floorMs, floorCpu, floorMb, programMs, programCpu, programMb;
    for (auto _ : state) {
        for (int i = 0; i < kSideBySideRuns; ++i) {
            for (int k = 0; k < 2; ++k) {
                const bool floorNow = (i + k) % 2 == 0;
                const Side& side = floorNow ? floor : program;
                const Run run = runProcess(side.program, side.args, env, errors);
                if (!run.error.empty()) {
                    state.SkipWithError(run.error.c_str());
                    return;
                }
                (floorNow ? floorMs : programMs).push_back(run.ms);
                (floorNow ? floorCpu : programCpu).push_back(run.cpuMs);
                (floorNow ? floorMb : programMb).push_back(run.peakMb);
            }
        }
        state.SetIterationTime(median(programMs) / 1000.0);
    }
    const double fMs = median(floorMs), pMs = median(programMs);
    const double fMb = median(floorMb), pMb = median(programMb);
    state.counters["floor_ms"] = fMs;
    state.counters["oxtavel_ms"] = pMs;
    state.counters["time_ratio"] = pMs / fMs;
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["oxtavel_cpu_ms"] = median(programCpu);
    state.counters["cpu_ratio"] = median(programCpu) / median(floorCpu);
    state.counters["floor_MB"] = fMb;
    state.counters["oxtavel_MB"] = pMb;
    state.counters["memory_ratio"] = pMb / fMb;
}

// Target: time_ratio ≤ 1.3, memory_ratio ≤ 1.2.
void BM_WindowToFirstPaint(benchmark::State& state) {
    if (!g_context || g_context->windowEnv.empty()) {
        state.SkipWithError("no X server or no CUPS scheduler");
        return;
    }
    sideBySide(state, {OXTAVEL_FLOOR, {}}, {OXTAVEL_PROGRAM, {}}, g_context->windowEnv);
}
BENCHMARK(BM_WindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Target: time_ratio ≤ 1.3.
void BM_OnePagePdf(benchmark::State& state) {
    if (!g_context || g_context->fileEnv.empty()) {
        state.SkipWithError("no CUPS scheduler");
        return;
    }
    sideBySide(state, {OXTAVEL_FLOOR, {"--pdf", g_context->path("floor.pdf")}},
               {OXTAVEL_PROGRAM, {"--pdf", g_context->path("oxtavel.pdf")}}, g_context->fileEnv);
}
BENCHMARK(BM_OnePagePdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A class set of 30 sheets, each followed by its key: 60 pages.
void BM_ClassSetOf30WithKeys(benchmark::State& state) {
    if (!g_context || g_context->fileEnv.empty()) {
        state.SkipWithError("no CUPS scheduler");
        return;
    }
    const std::string errors = g_context->path("stderr.txt");
    const std::vector<std::string> args =
        toStrings({QStringLiteral("--pdf"), QString::fromStdString(g_context->path("set.pdf")),
                   QStringLiteral("--sheets"), QStringLiteral("30"), QStringLiteral("--answers"),
                   QStringLiteral("each")});
    std::vector<double> ms, cpu, mb;
    for (auto _ : state) {
        for (int i = 0; i <= kClassSetRuns; ++i) {
            const Run run = runProcess(OXTAVEL_PROGRAM, args, g_context->fileEnv, errors);
            if (!run.error.empty()) {
                state.SkipWithError(run.error.c_str());
                return;
            }
            if (i == 0) continue;  // warm-up
            ms.push_back(run.ms);
            cpu.push_back(run.cpuMs);
            mb.push_back(run.peakMb);
        }
        state.SetIterationTime(median(ms) / 1000.0);
    }
    state.counters["oxtavel_ms"] = median(ms);
    state.counters["oxtavel_cpu_ms"] = median(cpu);
    state.counters["oxtavel_MB"] = median(mb);
}
BENCHMARK(BM_ClassSetOf30WithKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Building the window with its start-up sequence, in this process.
void BM_BuildWindow(benchmark::State& state) {
    for (auto _ : state) {
        TFormOxtavel form;
        benchmark::DoNotOptimize(form.SheetRect());
    }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

Environment environmentOf(const QProcessEnvironment& env) {
    return toStrings(env.toStringList());
}

}  // namespace

int main(int argc, char** argv) {
    // This process draws nothing on screen: its own window is built offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    auto context = std::make_unique<Context>();
    QString cupsError;
    context->cups = testcups::PrivateCups::start(&cupsError);
    if (context->cups && (!context->cups->addNullQueue(QStringLiteral("Classroom"), &cupsError) ||
                          !context->cups->setDefault(QStringLiteral("Classroom"), &cupsError)))
        context->cups.reset();
    if (!context->cups)
        std::fprintf(stderr, "bench_startup: no CUPS scheduler: %s\n", qPrintable(cupsError));
    if (context->cups && context->scratch.isValid()) {
        QProcessEnvironment file = context->cups->clientEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            file.remove(QString::fromLatin1(name));
        file.insert(QStringLiteral("XDG_RUNTIME_DIR"), context->scratch.path());
        context->fileEnv = environmentOf(file);

        std::string error;
        if (context->x.start(&error)) {
            QProcessEnvironment window = file;
            window.insert(QStringLiteral("DISPLAY"), context->x.display());
            window.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            window.insert(QStringLiteral("OXTAVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
            context->windowEnv = environmentOf(window);
        } else {
            std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        }
    }
    g_context = context.get();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_context = nullptr;
    return 0;
}
