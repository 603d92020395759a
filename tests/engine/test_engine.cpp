// test_engine.cpp: a stand-in for the posting engine whose behaviour the
// journal it is given scripts, so that tests can run real processes.
//
// Usage, as the program starts it:   VURN <journal> <message-file>
//
// The journal (argv[1]) is read whole before anything else happens, then run
// one command per line, top to bottom. Blank lines and lines starting with
// '#' are skipped; a CR before the line's LF is ignored. The message file is
// argv[2]. When the commands run out the engine ends with exit code 0.
//
//   record <side-file>       write what the engine found at its start to
//                            <side-file> (an absolute path: the engine works
//                            in the journal's folder), one "key value" line each:
//                              argc <n>
//                              arg<i> <hex of argv[i]>        (i = 0 .. n-1)
//                              exe <hex of the program file that runs>
//                              cwd <hex of the working directory>
//                              env <hex of the environment, entries NUL-separated>
//                              fds <open descriptors, ascending, blank-separated>
//                              stdin <what descriptor 0 is open on>
//                              ignored <signals ignored, ascending> (may be empty)
//                              blocked <signals blocked, ascending> (may be empty)
//                              message-exists 0|1
//                              message-size <bytes>           (when it exists)
//                              message-mode <octal, e.g. 600> (when it exists)
//                            Texts go as lower-case hex so that every byte,
//                            blanks and quotes included, comes back exactly.
//                            The descriptors and the message file are looked
//                            at as the engine started, before any command ran.
//   write-hex <hex>          append these bytes to the message file
//   write-text <text>        append the text; \r \n \0 \\ are CR, LF, NUL and
//                            a backslash, everything else is taken as it stands
//   write-repeat <b> <count> append <count> copies of one byte: <b> is one
//                            character, or a number (65, 0x41) when longer
//   delete-message-file      remove the message file
//   unreadable-message-file  leave a name that no one can open, root included:
//                            the file is replaced by a symbolic link to itself
//   message-file-becomes link <path>   the message file is replaced by a
//                            symbolic link to <path>
//   message-file-becomes fifo          ... by a FIFO
//   message-file-becomes folder        ... by an empty folder
//   tally <file>             append one line to <file>: one line per run
//   sleep <ms>               wait that long
//   exit <code>              end now with that exit code
//   signal <n>               end now by that signal (its default action)
//
// A command that fails ends the engine with exit code 3 and a line on stderr;
// an unreadable journal or missing arguments end it with exit code 2.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *messageFile = nullptr;

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "test engine: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(3);
}

std::string hex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What the engine saw as it started, taken before any command runs.
struct StartState {
    std::vector<int> fds;
    std::string stdinTarget;
    std::string ignored, blocked;  // signal numbers, blank-separated
    bool messageExists = false;
    long long messageSize = 0;
    unsigned messageMode = 0;
};

StartState lookAround() {
    StartState s;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) fail("cannot list descriptors");
    int own = dirfd(dir);
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        int fd = std::atoi(entry->d_name);
        if (fd != own) s.fds.push_back(fd);
    }
    closedir(dir);
    std::sort(s.fds.begin(), s.fds.end());
    char target[4096];
    ssize_t n = readlink("/proc/self/fd/0", target, sizeof target - 1);
    s.stdinTarget = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "closed";
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            s.ignored += (s.ignored.empty() ? "" : " ") + std::to_string(sig);
        if (sigismember(&mask, sig) == 1) s.blocked += (s.blocked.empty() ? "" : " ") + std::to_string(sig);
    }
    struct stat st;
    if (messageFile && lstat(messageFile, &st) == 0) {
        s.messageExists = true;
        s.messageSize = st.st_size;
        s.messageMode = st.st_mode & 07777;
    }
    return s;
}

void record(const std::string &sideFile, int argc, char **argv, const StartState &s) {
    FILE *out = std::fopen(sideFile.c_str(), "wb");
    if (!out) fail("cannot write " + sideFile);
    std::fprintf(out, "argc %d\n", argc);
    for (int i = 0; i < argc; ++i) std::fprintf(out, "arg%d %s\n", i, hex(argv[i]).c_str());
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::fprintf(out, "exe %s\n", n > 0 ? hex(std::string(exe, static_cast<std::size_t>(n))).c_str() : "");
    char *cwd = getcwd(nullptr, 0);
    std::fprintf(out, "cwd %s\n", cwd ? hex(cwd).c_str() : "");
    std::free(cwd);
    std::string env;
    for (char **entry = environ; *entry; ++entry) {
        if (entry != environ) env += '\0';
        env += *entry;
    }
    std::fprintf(out, "env %s\n", hex(env).c_str());
    std::fprintf(out, "fds");
    for (int fd : s.fds) std::fprintf(out, " %d", fd);
    std::fprintf(out, "\nstdin %s\n", s.stdinTarget.c_str());
    std::fprintf(out, "ignored %s\nblocked %s\n", s.ignored.c_str(), s.blocked.c_str());
    std::fprintf(out, "message-exists %d\n", s.messageExists ? 1 : 0);
    if (s.messageExists)
        std::fprintf(out, "message-size %lld\nmessage-mode %o\n", s.messageSize, s.messageMode);
    if (std::fclose(out) != 0) fail("cannot write " + sideFile);
}

void append(const std::string &bytes) {
    int fd = open(messageFile, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) fail("cannot open the message file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write the message file");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

std::string unescape(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += text[i]; break;
        }
    }
    return out;
}

std::string fromHex(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            errno = EINVAL;
            fail("bad hex: " + text);
        }
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

void run(const std::string &command, const std::string &rest, int argc, char **argv,
         const StartState &start) {
    if (command == "record") {
        record(rest, argc, argv, start);
    } else if (command == "write-hex") {
        append(fromHex(rest));
    } else if (command == "write-text") {
        append(unescape(rest));
    } else if (command == "write-repeat") {
        std::size_t blank = rest.find(' ');
        std::string what = rest.substr(0, blank);
        long long count = blank == std::string::npos ? 0 : std::atoll(rest.c_str() + blank + 1);
        char byte = what.size() == 1 ? what[0]
                                     : static_cast<char>(std::strtoul(what.c_str(), nullptr, 0));
        append(std::string(static_cast<std::size_t>(count), byte));
    } else if (command == "delete-message-file") {
        if (unlink(messageFile) != 0) fail("cannot delete the message file");
    } else if (command == "unreadable-message-file") {
        if (unlink(messageFile) != 0 || symlink(messageFile, messageFile) != 0)
            fail("cannot spoil the message file");
    } else if (command == "message-file-becomes") {
        if (unlink(messageFile) != 0) fail("cannot remove the message file");
        bool made = false;
        if (rest.rfind("link ", 0) == 0) made = symlink(rest.c_str() + 5, messageFile) == 0;
        else if (rest == "fifo") made = mkfifo(messageFile, 0600) == 0;
        else if (rest == "folder") made = mkdir(messageFile, 0700) == 0;
        else errno = EINVAL;
        if (!made) fail("cannot replace the message file by " + rest);
    } else if (command == "tally") {
        int fd = open(rest.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, "run\n", 4) != 4) fail("cannot tally in " + rest);
        close(fd);
    } else if (command == "sleep") {
        long ms = std::atol(rest.c_str());
        struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    } else if (command == "exit") {
        std::exit(std::atoi(rest.c_str()));
    } else if (command == "signal") {
        int sig = std::atoi(rest.c_str());
        std::signal(sig, SIG_DFL);
        raise(sig);
        errno = 0;
        fail("still alive after signal " + rest);
    } else {
        errno = EINVAL;
        fail("unknown command: " + command);
    }
}

}  // namespace

int main(int argc, char **argv) {
    StartState start;
    if (argc >= 3) messageFile = argv[2];
    start = lookAround();
    if (argc < 2) {
        std::fprintf(stderr, "usage: VURN <journal> <message-file>\n");
        return 2;
    }
    std::string script;
    if (FILE *in = std::fopen(argv[1], "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) script.append(buffer, n);
        std::fclose(in);
    } else {
        std::fprintf(stderr, "test engine: cannot read the journal %s\n", argv[1]);
        return 2;
    }
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find('\n', pos);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::size_t blank = line.find(' ');
        std::string command = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        bool needsMessageFile = command.rfind("write-", 0) == 0 ||
                                command.find("message-file") != std::string::npos;
        if (needsMessageFile && !messageFile) {
            std::fprintf(stderr, "test engine: no message file given\n");
            return 2;
        }
        run(command, rest, argc, argv, start);
    }
    return 0;
}
