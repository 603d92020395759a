/* bench_engine: the posting engine the benchmark puts beside ZELVANE.EXE as
 * VURN.EXE, and which every floor of the Post rows starts too. It is C and
 * links only the C library, so that its own start costs as little as a
 * process start can; it does the same in every row, so that each side of a
 * pair pays it alike.
 *
 *   VURN <journal> <message-file>
 *
 * BENCH_ENGINE_CONTROL names a file whose first word says what to write to
 * the message file: nothing ("0"), that many bytes of message lines ("4096"),
 * or a 1 GiB file ("1g": 4 KiB of lines, then the rest allocated but not
 * written, so that it is quick to make but its blocks must still be freed
 * when the program deletes it), or 4 KiB of lines with 1 GiB allocated in a
 * file of its own beside the message file ("4096+1g": the same run as "1g",
 * as long and leaving as much memory taken, with a small message file; the
 * caller deletes "<message-file>.pad"). With no control file it writes
 * nothing.
 * BENCH_ENGINE_RUNS names a file to which each run appends one line: the
 * CLOCK_MONOTONIC nanoseconds at which the engine is about to exit. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define ONE_GIB (1LL << 30)

/* The control file's first word, or "0". */
static void ControlWord(char *word, size_t size) {
    const char *path = getenv("BENCH_ENGINE_CONTROL");
    strcpy(word, "0");
    if (!path) return;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = read(fd, word, size - 1);
    close(fd);
    if (n <= 0) {
        strcpy(word, "0");
        return;
    }
    word[n] = '\0';
    word[strcspn(word, " \t\r\n")] = '\0';
}

/* Lines of 64 bytes, CR LF at the end of each, as an engine writes them. */
static int WriteLines(int fd, long long bytes) {
    char line[64];
    memset(line, 'm', sizeof line);
    memcpy(line, "E100 line 1: ", 13);
    line[62] = '\r';
    line[63] = '\n';
    while (bytes > 0) {
        long long n = bytes < 64 ? bytes : 64;
        if (write(fd, line, (size_t)n) != n) return 0;
        bytes -= n;
    }
    return 1;
}

/* Blocks allocated, not written: quick to make, and still freed by the
 * delete. Where the file system cannot allocate, a sparse file. */
static int Allocate(int fd, long long from, long long bytes) {
    return fallocate(fd, 0, from, bytes) == 0 || ftruncate(fd, from + bytes) == 0;
}

static void RecordRun(void) {
    const char *path = getenv("BENCH_ENGINE_RUNS");
    if (!path) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char text[32];
    int n = snprintf(text, sizeof text, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (write(fd, text, (size_t)n) != n) { /* a lost record shows as a missing run */
    }
    close(fd);
}

static int WriteMessages(const char *word, const char *messageFile) {
    int huge = strcmp(word, "1g") == 0, padded = strcmp(word, "4096+1g") == 0;
    long long lines = huge || padded ? 4096 : atoll(word);
    int fd = open(messageFile, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return 0;
    int ok = WriteLines(fd, lines);
    if (ok && huge) ok = Allocate(fd, lines, ONE_GIB - lines);
    close(fd);
    if (ok && padded) {
        char pad[4096];
        if (snprintf(pad, sizeof pad, "%s.pad", messageFile) >= (int)sizeof pad) return 0;
        int padFd = open(pad, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ok = padFd >= 0 && Allocate(padFd, 0, ONE_GIB);
        if (padFd >= 0) close(padFd);
    }
    return ok;
}

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    char word[32];
    ControlWord(word, sizeof word);
    if (strcmp(word, "0") != 0 && !WriteMessages(word, argv[2])) return 3;
    RecordRun();
    return 0;
}
