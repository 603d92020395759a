// startup_bench: how long ZELVANE.EXE takes from exec to its first painted
// frame, and how much memory it holds at its peak, with a journal list of
// 1,000 entries in its configuration file; the same for a minimal FLTK
// window program; and the ratio of the two. Measured, not asserted.
//
//   startup_bench [runs]     (on an X display: run it under xvfb-run -a)
//
// Each run starts the program from a fresh copy in a temporary folder with a
// pipe named in ZELVANE_PLATFORM_FRAME_FD; the program writes to it when its
// first painted frame reaches the screen. The program is then killed and its
// peak resident size read from wait4's resource usage. Medians are reported.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 1000;
constexpr int kFrameTimeoutMs = 30000;

struct Sample {
    bool ok = false;
    double frameMs = 0;
    long peakKb = 0;
};

double NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

Sample RunOnce(const std::string &program, const fs::path &workDir) {
    Sample sample;
    int fds[2];
    if (pipe(fds) != 0) return sample;
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        if (std::string(*e).rfind("ZELVANE_PLATFORM_", 0) != 0) envText.push_back(*e);
    }
    envText.push_back("ZELVANE_PLATFORM_FRAME_FD=" + std::to_string(fds[1]));
    envText.push_back("TMPDIR=" + workDir.string());
    std::vector<char *> envp;
    for (std::string &entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char *argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const double started = NowMs();
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        return sample;
    }
    pollfd readable{fds[0], POLLIN, 0};
    char mark = 0;
    if (poll(&readable, 1, kFrameTimeoutMs) == 1 && read(fds[0], &mark, 1) == 1) {
        sample.frameMs = NowMs() - started;
        sample.ok = true;
    }
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.peakKb = usage.ru_maxrss;
    return sample;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Result {
    double frameMs = 0;
    long peakKb = 0;
    int good = 0;
};

Result Measure(const std::string &program, const fs::path &workDir, int runs) {
    std::vector<double> frames;
    std::vector<long> peaks;
    for (int i = 0; i < runs; ++i) {
        const Sample s = RunOnce(program, workDir);
        if (!s.ok) continue;
        frames.push_back(s.frameMs);
        peaks.push_back(s.peakKb);
    }
    Result r;
    r.good = static_cast<int>(frames.size());
    if (r.good) {
        r.frameMs = Median(frames);
        r.peakKb = Median(peaks);
    }
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench needs an X display: run it under xvfb-run -a\n");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "zelvane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path work = pattern;
    fs::copy_file(ZELVANE_EXE, work / "ZELVANE.EXE");
    {
        // Line 1 is the path picked last; then the list, in no order.
        std::ofstream config(work / "ZELVANE.CFG", std::ios::binary);
        config << (work / "journals" / "last.jnl").string() << "\r\n";
        for (int i = 0; i < kEntries; ++i) {
            config << (work / "journals" / ("journal-" + std::to_string((i * 7919) % 100000) + ".jnl")).string()
                   << "\r\n";
        }
    }

    const Result program = Measure((work / "ZELVANE.EXE").string(), work, runs);
    const Result baseline = Measure(MINIMAL_WINDOW, work, runs);
    fs::remove_all(work);

    std::printf("runs: %d each (medians)\n", runs);
    std::printf("%-34s %14s %14s\n", "", "first frame ms", "peak RSS KiB");
    std::printf("%-34s %14.1f %14ld   (%d/%d runs drew)\n", "ZELVANE.EXE, 1,000 journal entries", program.frameMs,
                program.peakKb, program.good, runs);
    std::printf("%-34s %14.1f %14ld   (%d/%d runs drew)\n", "minimal FLTK window", baseline.frameMs,
                baseline.peakKb, baseline.good, runs);
    if (program.good && baseline.good && baseline.frameMs > 0 && baseline.peakKb > 0) {
        std::printf("%-34s %14.2f %14.2f\n", "ratio (ZELVANE / minimal)", program.frameMs / baseline.frameMs,
                    static_cast<double>(program.peakKb) / baseline.peakKb);
        return 0;
    }
    std::fprintf(stderr, "startup_bench: a program never drew its first frame\n");
    return 1;
}
