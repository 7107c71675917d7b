// A class set from the command line, as a teacher makes it without a window:
//   oxtavel --pdf F --sheets 30 --answers each      (60 pages)
// timed from the process start to its exit, one process per repetition; and the peak memory of
// 100 sheets with keys against that of one sheet. Run by hand (bench_class_set_cli) and read
// the median of the aggregates and the counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process_run.h"

namespace {

constexpr int kRepetitions = 11;

// The real program without a display.
TProcessRun runProgram(const std::vector<std::string>& args) {
    return RunProcess(OXTAVEL_PROGRAM, args, HeadlessEnvironment());
}

std::string scratchPdf() {
    return (std::filesystem::temp_directory_path() /
            ("oxtavel-bench-" + std::to_string(::getpid()) + ".pdf"))
        .string();
}

void BM_ClassSetOf30WithKeys(benchmark::State& state) {
    const std::string pdf = scratchPdf();
    for (auto _ : state) {
        const TProcessRun run = runProgram({"--pdf", pdf, "--sheets", "30", "--answers", "each"});
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.ms / 1000);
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
        const TProcessRun one = runProgram({"--pdf", pdf});
        const TProcessRun hundred =
            runProgram({"--pdf", pdf, "--sheets", "100", "--answers", "each"});
        if (!one.error.empty() || !hundred.error.empty()) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(hundred.ms / 1000);
        state.counters["one_sheet_kb"] = one.peakMb * 1024;
        state.counters["hundred_with_keys_kb"] = hundred.peakMb * 1024;
        state.counters["ratio"] = hundred.peakMb / one.peakMb;
    }
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_PeakMemoryOf100SheetsWithKeysOverOne)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
