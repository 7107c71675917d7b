/*
 * Starts another program as a child process, waits for it with a time limit and turns the outcome
 * into measurements or an error text. HeadlessEnvironment filters this process's environment into
 * a list that a caller can pass to RunProcess; the two share no state. On failure the measurements
 * keep their initial zeros and only the error is filled.
 */
#include "process_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

extern char** environ;

std::vector<std::string> HeadlessEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Each prefix includes the "=", so only the exact variable names are dropped.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

TProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, const std::string& errorFile,
                       int timeoutMs) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    // The pointers lead into argv's own strings, so argv must stay unchanged until the spawn; the
    // null pointer marks the list's end.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    TProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = "cannot start " + program;
        return run;
    }
    // Waits on a pid file descriptor, so that a hung child is killed after the timeout while a
    // finished one is reaped at once.
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd watch{pidFd, POLLIN, 0};
        // poll returns 0 only when the time ran out. The kill lets wait4 return, and a child ended
        // by a signal fails the WIFEXITED test below.
        if (::poll(&watch, 1, timeoutMs) == 0) ::kill(pid, SIGKILL);
        ::close(pidFd);
    }
    int status = 0;
    rusage usage{};
    // Gives the usage of this child alone, not mixed with that of children run before it.
    const pid_t reaped = ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (reaped != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string said;
        if (!errorFile.empty()) {
            std::ifstream errors(errorFile);
            said.assign(std::istreambuf_iterator<char>(errors), {});
            // Keeps at most the first 2000 bytes.
            said.resize(std::min<std::size_t>(said.size(), 2000));
        }
        run.error = program + " failed" + (said.empty() ? std::string() : ": " + said);
        return run;
    }
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    // Adds up in microseconds: 1 s and 500 000 µs give 1 500 000 µs, so 1500 ms.
    run.cpuMs = (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) /
                1e3;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes
    return run;
}
