// bench_engine: the posting engine the benchmark puts beside ZELVANE.EXE as
// VURN.EXE. It does as little as an engine can, so that a Post costs the
// program's own work and one process start.
//
//   VURN <journal> <message-file>
//
// BENCH_ENGINE_CONTROL names a file whose first word says what to write to
// the message file: nothing ("0"), that many bytes of message lines ("4096"),
// or a 1 GiB file ("1g": 4 KiB of lines, then the rest allocated but not
// written, so that it is quick to make but its blocks must still be freed
// when the program deletes it), or 4 KiB of lines with 1 GiB allocated in a
// file of its own beside the message file ("4096+1g": the same run as "1g",
// as long and leaving as much memory taken, with a small message file; the
// caller deletes "<message-file>.pad"). With no control file it writes
// nothing.
// BENCH_ENGINE_RUNS names a file to which each run appends one line: the
// CLOCK_MONOTONIC nanoseconds at which the engine is about to exit.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long long kOneGiB = 1LL << 30;

std::string ControlWord() {
    const char *path = std::getenv("BENCH_ENGINE_CONTROL");
    if (!path) return "0";
    char word[32] = "0";
    if (FILE *f = std::fopen(path, "r")) {
        if (std::fscanf(f, "%31s", word) != 1) std::strcpy(word, "0");
        std::fclose(f);
    }
    return word;
}

bool WriteLines(int fd, long long bytes) {
    // Lines of 64 bytes, CR LF at the end of each, as an engine writes them.
    char line[64];
    std::memset(line, 'm', sizeof line);
    std::memcpy(line, "E100 line 1: ", 13);
    line[62] = '\r';
    line[63] = '\n';
    while (bytes > 0) {
        const long long n = bytes < 64 ? bytes : 64;
        if (write(fd, line, static_cast<std::size_t>(n)) != n) return false;
        bytes -= n;
    }
    return true;
}

void RecordRun() {
    const char *path = std::getenv("BENCH_ENGINE_RUNS");
    if (!path) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (write(fd, text, static_cast<std::size_t>(n)) != n) { /* a lost record shows as a missing run */ }
    close(fd);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const std::string word = ControlWord();
    if (word != "0") {
        const int fd = open(argv[2], O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return 3;
        const bool huge = word == "1g", padded = word == "4096+1g";
        const long long lines = huge || padded ? 4096 : std::atoll(word.c_str());
        bool ok = WriteLines(fd, lines);
        // Blocks allocated, not written: quick to make, and still freed by
        // the delete. Where the file system cannot allocate, a sparse file.
        if (ok && huge && fallocate(fd, 0, lines, kOneGiB - lines) != 0) ok = ftruncate(fd, kOneGiB) == 0;
        close(fd);
        if (ok && padded) {
            const std::string pad = std::string(argv[2]) + ".pad";
            const int padFd = open(pad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ok = padFd >= 0;
            if (ok && fallocate(padFd, 0, 0, kOneGiB) != 0) ok = ftruncate(padFd, kOneGiB) == 0;
            if (padFd >= 0) close(padFd);
        }
        if (!ok) return 3;
    }
    RecordRun();
    return 0;
}
