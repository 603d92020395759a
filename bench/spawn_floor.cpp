// spawn_floor: starting and waiting for the no-op engine, through the
// layer (CreateProcessA, WaitForSingleObject) and bare (posix_spawn,
// waitpid), in a process that holds as much memory as ZELVANE.EXE does, so
// that both pay what a process of that size pays for a start.
//
//   spawn_floor <engine> <resident KiB> pairs <n>   n pairs, layer and bare by turns:
//                                                   one line "<layer ns> <bare ns>" each
//   spawn_floor <engine> <resident KiB> bare <n>    n bare starts one after the other:
//                                                   one line, their total ns
//   spawn_floor <engine> <resident KiB> serve 0     one bare start for each line read
//                                                   on stdin: one line, its ns
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <win32.h>

extern char **environ;

namespace {

long long NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The engine's arguments as the program hands them: a journal and a message file.
const char kJournal[] = "/dev/null";
const char kMessages[] = "/dev/null";

bool LayerSpawn(const std::string &engine) {
    std::string line = engine + " " + kJournal + " " + kMessages;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

bool BareSpawn(const std::string &engine) {
    std::string path = engine, journal = kJournal, messages = kMessages;
    char *argv[] = {path.data(), journal.data(), messages.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: spawn_floor <engine> <resident KiB> pairs|bare|serve <n>\n");
        return 2;
    }
    const std::string engine = argv[1];
    const long kib = std::atol(argv[2]);
    const std::string mode = argv[3];
    const int n = std::atoi(argv[4]);
    // Resident memory of the program's size: every page touched.
    std::vector<char> ballast(static_cast<std::size_t>(kib > 0 ? kib : 0) * 1024);
    for (std::size_t i = 0; i < ballast.size(); i += 4096) ballast[i] = 1;

    if (mode == "pairs") {
        // Which of the two goes first changes from pair to pair, so that
        // neither always finds the caches as the other left them.
        for (int i = 0; i < n; ++i) {
            long long layer = 0, bare = 0;
            for (int turn = 0; turn < 2; ++turn) {
                const bool layerTurn = (turn == 0) == (i % 2 == 0);
                const long long t0 = NowNs();
                if (!(layerTurn ? LayerSpawn(engine) : BareSpawn(engine))) return 1;
                (layerTurn ? layer : bare) = NowNs() - t0;
            }
            std::printf("%lld %lld\n", layer, bare);
        }
    } else if (mode == "bare") {
        const long long t0 = NowNs();
        for (int i = 0; i < n; ++i)
            if (!BareSpawn(engine)) return 1;
        std::printf("%lld\n", NowNs() - t0);
    } else if (mode == "serve") {
        // One bare spawn for each line read, its time written back: spawns
        // made when the caller asks, after however long the machine was
        // quiet, as a Post's spawn is made after the user's pause.
        char line[16];
        while (std::fgets(line, sizeof line, stdin)) {
            const long long t0 = NowNs();
            if (!BareSpawn(engine)) return 1;
            std::printf("%lld\n", NowNs() - t0);
            std::fflush(stdout);
        }
    } else {
        return 2;
    }
    // Read back, so that no compiler drops the ballast as unused.
    volatile char kept = ballast.empty() ? 0 : ballast[ballast.size() / 2];
    (void)kept;
    return 0;
}
