#pragma once

#include <string>
#include <vector>

// Runs the real program (or any process) from a benchmark, as a teacher's shell runs it.

// One process run to its end: its wall time from just before the spawn to its exit, the CPU
// time it used (user and system: what a loaded machine stretches least), its peak resident
// memory; or why it failed (empty when it exited with 0).
struct TProcessRun {
    double ms = 0;
    double cpuMs = 0;
    double peakMb = 0;
    std::string error;
};

// This process's environment without a display, so that the program writes its files
// off-screen.
std::vector<std::string> HeadlessEnvironment();

// Runs program with args in environment, its output to /dev/null and its error output to
// errorFile (none: /dev/null), and waits for it; a process that outlives timeoutMs is killed and
// counts as failed. A failure's error quotes the start of the error output.
TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment,
                       const std::string& errorFile = {}, int timeoutMs = 60'000);
