// Start-up of the real program to its first painted window.
//
// Each run starts the program in a private Xvfb with the xcb platform and
// OXTAVEL_QUIT_AFTER_FIRST_PAINT=1, so that it quits right after the sheet is first painted;
// the time is from the process start to its exit (the exit adds a few milliseconds). One run
// before the timed ones warms the font and file caches. Every timed start is one repetition;
// run by hand (bench_startup) and read the median of the aggregates.
//
// For comparison, building the window in-process (offscreen, no process start, no display)
// is timed as well.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "worksheet/app_setup.h"
#include "worksheet/form_oxtavel.h"

namespace {

constexpr int kStartTimeoutMs = 10'000;
constexpr int kRunTimeoutMs = 30'000;
constexpr int kStartUpRepetitions = 15;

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
             QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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

struct StartUpContext {
    XServer x;
    QTemporaryDir runtimeDir;  // XDG_RUNTIME_DIR for the program, so Qt does not complain
    QProcessEnvironment env;
};
StartUpContext* g_context = nullptr;

// Runs the program once; the wall time in seconds, or a negative number with *error set.
double runOnce(std::string* error) {
    QProcess program;
    program.setChildProcessModifier(dieWithParent);
    program.setProcessEnvironment(g_context->env);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(OXTAVEL_PROGRAM), {});
    if (!program.waitForFinished(kRunTimeoutMs)) {
        program.kill();
        program.waitForFinished(5000);
        *error = "the program did not quit after its first paint";
        return -1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        *error = "the program failed: " + program.readAllStandardError().toStdString();
        return -1;
    }
    return seconds;
}

void BM_StartUpToFirstPaint(benchmark::State& state) {
    if (!g_context) {
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) {
        std::string error;
        const double seconds = runOnce(&error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToFirstPaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kStartUpRepetitions)
    ->ReportAggregatesOnly(true);

// Building the window with its start-up sequence, in this process.
void BM_BuildWindow(benchmark::State& state) {
    for (auto _ : state) {
        TFormOxtavel form;
        benchmark::DoNotOptimize(form.SheetRect());
    }
}
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // This process draws nothing on screen: its own window is built offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);

    auto context = std::make_unique<StartUpContext>();
    std::string error;
    if (context->x.start(&error) && context->runtimeDir.isValid()) {
        context->env = QProcessEnvironment::systemEnvironment();
        context->env.insert(QStringLiteral("DISPLAY"), context->x.display());
        context->env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        context->env.insert(QStringLiteral("XDG_RUNTIME_DIR"), context->runtimeDir.path());
        context->env.insert(QStringLiteral("OXTAVEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        context->env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        g_context = context.get();
        // Warm-up: the first start loads fonts and libraries from disk.
        if (runOnce(&error) < 0) std::fprintf(stderr, "warm-up run: %s\n", error.c_str());
    } else {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_context = nullptr;
    return 0;
}
