// A class set from the command line, as a teacher makes it without a window:
//   oxtavel --pdf F --sheets 30 --answers each      (60 pages)
// timed from the process start to its exit, one process per repetition; and the peak memory of
// 100 sheets with keys against that of one sheet. Run by hand (bench_class_set_cli) and read
// the median of the aggregates and the counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRepetitions = 11;

struct Run {
    double seconds = 0;
    long peakKb = 0;
    std::string error;
};

// The environment without a display, so the program writes its file off-screen.
std::vector<std::string> headlessEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

Run runProgram(const std::vector<std::string>& args) {
    std::vector<std::string> argv{OXTAVEL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = headlessEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = std::string("cannot start ") + OXTAVEL_PROGRAM;
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = "the program failed";
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    return run;
}

std::string scratchPdf() {
    return (std::filesystem::temp_directory_path() /
            ("oxtavel-bench-" + std::to_string(::getpid()) + ".pdf"))
        .string();
}

void BM_ClassSetOf30WithKeys(benchmark::State& state) {
    const std::string pdf = scratchPdf();
    for (auto _ : state) {
        const Run run = runProgram({"--pdf", pdf, "--sheets", "30", "--answers", "each"});
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
    }
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_ClassSetOf30WithKeys)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Peak memory (maximum resident set) of 100 sheets with their keys, 200 pages, over one sheet.
void BM_PeakMemoryOf100SheetsWithKeysOverOne(benchmark::State& state) {
    const std::string pdf = scratchPdf();
    for (auto _ : state) {
        const Run one = runProgram({"--pdf", pdf});
        const Run hundred = runProgram({"--pdf", pdf, "--sheets", "100", "--answers", "each"});
        if (!one.error.empty() || !hundred.error.empty()) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(hundred.seconds);
        state.counters["one_sheet_kb"] = double(one.peakKb);
        state.counters["hundred_with_keys_kb"] = double(hundred.peakKb);
        state.counters["ratio"] = double(hundred.peakKb) / double(one.peakKb);
    }
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_PeakMemoryOf100SheetsWithKeysOverOne)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
