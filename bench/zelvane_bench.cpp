// zelvane_bench: every performance figure of ZELVANE.EXE measured side by
// side with the floor it is held against, in one run, as ratios. Measured,
// never asserted; not a test.
//
//   zelvane_bench [--quick] [--runs N] [--only GROUP] [--program ZELVANE.EXE]
//                 [--empty-lines N] [--verbose]
//   zelvane_bench --lists FOLDER    the load rows' lists as files, nothing measured
//
// `make bench` runs it with no options: every row, 11 pairs each.
//
// The bench starts its own X server (Xvfb) and keeps one connection to it
// for the whole run, so that the server never resets between programs (it
// does when its last client leaves, and a reset would be timed with the next
// start). On that connection it watches every top-level window with the
// DAMAGE extension: "painted, seen from outside" is when the server reports
// the window's pixels changed. Beside that, each program is handed a socket
// in ZELVANE_PLATFORM_FRAME_FD and writes a byte for each frame it puts on
// the screen: "painted, as the program says". Keys are pressed through the
// XTEST extension, as a keyboard would.
//
// Each row runs its two sides in turn (A B A B ...), and its ratio is the
// median of the ratios of the pairs, so that a machine that drifts in speed
// during the run moves both sides of a pair alike. Times are medians too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "list_order.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;

// ---- Settings ---------------------------------------------------------------------

constexpr int kFrameFd = 9;               // the descriptor a program gets its frame socket on
constexpr int kStartTimeoutMs = 20000;    // a start that draws nothing in this long failed
constexpr int kQuietMs = 60;              // no frame for this long: the answer to a key is complete
constexpr int kQuietAfterHugeMs = 700;    // the same where a 1 GiB file is deleted on the way
constexpr int kAnswerTimeoutMs = 10000; // a key that shows nothing in this long is not counted
constexpr int kStartupEntries = 1000;

struct Options {
    bool quick = false;
    int runs = 11;
    long loadTimeoutMs = 30000;  // a load slower than this ends its row
    std::vector<int> loadSizes{10000, 100000, 1000000};
    int emptyLines = 10000000;  // after two entries
    std::string only;  // one group of rows, or all
    bool wants(const char *group) const { return only.empty() || only == group; }
};

long long NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

double Ms(long long ns) { return ns / 1e6; }

double Median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- The X server and the watcher ------------------------------------------------------

struct Session;

struct Watcher {
    ::Display *x = nullptr;
    int damageEvent = 0;
    std::vector<Session *> live;
    Session *newest = nullptr;  // the session started last owns windows created now
};
Watcher watcher;

pid_t serverPid = -1;

// Set by Ctrl+C or SIGTERM: every wait gives up at once, the rows measured so
// far are printed, and the folders and the server go as at a normal end.
volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

int IgnoreXErrors(::Display *, XErrorEvent *) { return 0; }  // a window gone before we looked at it

bool StartServer(std::string &why) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string fdText = std::to_string(fds[1]);
    std::vector<std::string> args{"Xvfb", "-displayfd", fdText, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A process group of its own, so that Ctrl+C at the terminal stops the
    // bench, which then ends the server itself, and not the server first.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawnp(&serverPid, "Xvfb", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        why = "Xvfb could not be started (scripts/install-deps test installs it)";
        return false;
    }
    std::string number;
    char c;
    pollfd readable{fds[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not say which display it took";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    watcher.x = XOpenDisplay(nullptr);
    if (!watcher.x) {
        why = "cannot connect to the bench's own Xvfb";
        return false;
    }
    XSetErrorHandler(IgnoreXErrors);
    int damageError = 0, major = 0, minor = 0, xtestEvent = 0, xtestError = 0;
    if (!XDamageQueryExtension(watcher.x, &watcher.damageEvent, &damageError) ||
        !XTestQueryExtension(watcher.x, &xtestEvent, &xtestError, &major, &minor)) {
        why = "the X server lacks the DAMAGE or XTEST extension";
        return false;
    }
    XSelectInput(watcher.x, DefaultRootWindow(watcher.x), SubstructureNotifyMask);
    XSync(watcher.x, False);
    return true;
}

void StopServer() {
    if (watcher.x) XCloseDisplay(watcher.x);
    if (serverPid > 0) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
    }
}

// ---- Programs under measure ---------------------------------------------------------------

struct Session {
    pid_t pid = -1;
    int sock = -1;    // our end of the frame socket
    int pidfd = -1;   // readable once the program has ended
    long long launched = 0, ended = 0;
    long peakKb = 0;
    std::vector<Window> windows;
    Window mapped = 0;                   // its first mapped top-level window
    std::vector<long long> frames;       // when each frame byte came
    std::vector<long long> damages;      // when the server reported its window painted
    ~Session();
};

void Forget(Session *s) {
    std::erase(watcher.live, s);
    if (watcher.newest == s) watcher.newest = nullptr;
}

Session *Owner(Window w) {
    for (Session *s : watcher.live)
        if (std::find(s->windows.begin(), s->windows.end(), w) != s->windows.end()) return s;
    return nullptr;
}

void HandleXEvent(const XEvent &event, long long at) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(watcher.x)) {
        if (!watcher.newest) return;
        watcher.newest->windows.push_back(event.xcreatewindow.window);
        // Every drawing the server does in the window, one event each.
        XDamageCreate(watcher.x, event.xcreatewindow.window, XDamageReportRawRectangles);
    } else if (event.type == MapNotify) {
        if (Session *s = Owner(event.xmap.window); s && !s->mapped) s->mapped = event.xmap.window;
    } else if (event.type == watcher.damageEvent + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        if (Session *s = Owner(damage.drawable)) s->damages.push_back(at);
    }
}

// Takes in whatever came, waiting at most timeoutMs for something to come.
void Pump(int timeoutMs) {
    std::vector<pollfd> fds{{ConnectionNumber(watcher.x), POLLIN, 0}};
    for (Session *s : watcher.live) {
        if (s->sock >= 0) fds.push_back({s->sock, POLLIN, 0});
        if (s->pidfd >= 0) fds.push_back({s->pidfd, POLLIN, 0});
    }
    if (XPending(watcher.x) == 0) poll(fds.data(), fds.size(), timeoutMs);
    const long long at = NowNs();
    while (XPending(watcher.x) > 0) {
        XEvent event;
        XNextEvent(watcher.x, &event);
        HandleXEvent(event, at);
    }
    for (Session *s : std::vector<Session *>(watcher.live)) {
        char bytes[256];
        if (s->sock >= 0) {
            ssize_t n;
            while ((n = recv(s->sock, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
                for (ssize_t i = 0; i < n; ++i) s->frames.push_back(at);
            if (n == 0) {
                close(s->sock);
                s->sock = -1;
            }
        }
        if (s->pidfd >= 0) {
            pollfd done{s->pidfd, POLLIN, 0};
            if (poll(&done, 1, 0) == 1) {
                int status = 0;
                rusage usage{};
                wait4(s->pid, &status, 0, &usage);
                s->peakKb = usage.ru_maxrss;
                s->ended = at;
                close(s->pidfd);
                s->pidfd = -1;
                s->pid = -1;
            }
        }
    }
}

// Waits until `done` holds or timeoutMs have passed; whether it holds.
bool PumpUntil(const std::function<bool()> &done, long timeoutMs) {
    const long long deadline = NowNs() + timeoutMs * 1000000LL;
    while (!done()) {
        const long long left = deadline - NowNs();
        if (left <= 0 || stopRequested) return false;
        Pump(static_cast<int>(std::min<long long>(left / 1000000 + 1, 50)));
    }
    return true;
}

struct Launch {
    std::string program;
    fs::path folder;  // its working folder, and its TMPDIR unless tmpDir names one
    std::vector<std::string> env;
    fs::path tmpDir = {};
    std::vector<std::string> args = {};  // after the program's name
};

// Whether an environment entry names a variable that `env` sets.
bool SetIn(const char *entry, const std::vector<std::string> &env) {
    const std::size_t nameLength = std::strcspn(entry, "=");
    for (const std::string &e : env)
        if (e.size() > nameLength && e[nameLength] == '=' && e.compare(0, nameLength, entry, nameLength) == 0)
            return true;
    return false;
}

std::unique_ptr<Session> Start(const Launch &how) {
    auto s = std::make_unique<Session>();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return nullptr;
    // Ours in place of the bench's own: the first of two alike is the one read.
    std::vector<std::string> own = how.env;
    own.push_back("ZELVANE_PLATFORM_FRAME_FD=" + std::to_string(kFrameFd));
    own.push_back("TMPDIR=" + (how.tmpDir.empty() ? how.folder : how.tmpDir).string());
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ZELVANE_PLATFORM_", 17) != 0 && !SetIn(*e, own)) envText.push_back(*e);
    envText.insert(envText.end(), own.begin(), own.end());
    std::vector<char *> envp;
    for (std::string &e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = how.program;
    std::vector<std::string> args = how.args;
    std::vector<char *> argv{path.data()};
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], kFrameFd);  // dup2 leaves the copy open across exec
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
    watcher.live.push_back(s.get());
    watcher.newest = s.get();
    s->launched = NowNs();
    const int failed = posix_spawn(&s->pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(sv[1]);
    s->sock = sv[0];
    if (failed) {
        s->pid = -1;
        return nullptr;
    }
    s->pidfd = static_cast<int>(syscall(SYS_pidfd_open, s->pid, 0));
    return s;
}

Session::~Session() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!peakKb) peakKb = usage.ru_maxrss;
    }
    if (sock >= 0) close(sock);
    if (pidfd >= 0) close(pidfd);
    Forget(this);
}

// Ends the program and reaps it; its peak resident size stays in peakKb.
void Kill(std::unique_ptr<Session> &s) {
    if (s && s->pid > 0) {
        kill(s->pid, SIGKILL);
        PumpUntil([&] { return s->pid < 0; }, 5000);
    }
}

bool FirstFrame(Session &s) {
    return PumpUntil([&] { return !s.frames.empty() && !s.damages.empty(); }, kStartTimeoutMs);
}

bool verbose = false;  // --verbose: say what a failed sample saw

// ---- Keys -----------------------------------------------------------------------------------

void PressKeys(Session &s, const std::vector<std::pair<KeySym, KeySym>> &keys) {
    // A key with its modifier (or NoSymbol): modifier down, key down, key up, modifier up.
    XSetInputFocus(watcher.x, s.mapped, RevertToParent, CurrentTime);
    for (const auto &[modifier, key] : keys) {
        const KeyCode m = modifier == NoSymbol ? 0 : XKeysymToKeycode(watcher.x, modifier);
        const KeyCode k = XKeysymToKeycode(watcher.x, key);
        if (m) XTestFakeKeyEvent(watcher.x, m, True, CurrentTime);
        XTestFakeKeyEvent(watcher.x, k, True, CurrentTime);
        XTestFakeKeyEvent(watcher.x, k, False, CurrentTime);
        if (m) XTestFakeKeyEvent(watcher.x, m, False, CurrentTime);
    }
    XFlush(watcher.x);
}

// How long from `since` to the last frame of the answer to a key: the last
// frame byte and the last damage before the program went quiet.
struct Answer {
    bool ok = false;
    double frameMs = 0, damageMs = 0;
};

Answer AwaitAnswer(Session &s, long long since, int quietMs, long timeoutMs = kAnswerTimeoutMs) {
    const std::size_t frames0 = s.frames.size(), damages0 = s.damages.size();
    auto last = [&] {
        long long t = 0;
        if (s.frames.size() > frames0) t = std::max(t, s.frames.back());
        if (s.damages.size() > damages0) t = std::max(t, s.damages.back());
        return t;
    };
    const bool quiet = PumpUntil(
        [&] {
            const long long t = last();
            return s.frames.size() > frames0 && s.damages.size() > damages0 && NowNs() - t >= quietMs * 1000000LL;
        },
        timeoutMs);
    Answer a;
    if (!quiet) {
        if (verbose)
            std::fprintf(stderr, "zelvane_bench: no complete answer: %zu frames, %zu damages came\n",
                         s.frames.size() - frames0, s.damages.size() - damages0);
        return a;
    }
    a.ok = true;
    a.frameMs = Ms(s.frames.back() - since);
    a.damageMs = Ms(s.damages.back() - since);
    return a;
}

// ---- Files --------------------------------------------------------------------------------

void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- Lists ----------------------------------------------------------------------------
// Lists of journals as real books lie on a disk: a few roots, folders of
// random depth whose names recur (a year, a client, a quarter), and file
// names of random length and case. Each list is made afresh from a seed of
// its own, so every run of the bench measures the same lines.

enum class ListKind {
    ascii,  // every byte printable ASCII
    utf8,   // about a third of the names have non-ASCII letters, UTF-8 encoded
};

// One name of minLen..maxLen bytes: a capital or not, then small letters,
// and now and then a digit, a space, '-' or '_'.
std::string Name(std::mt19937 &rng, int minLen, int maxLen) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    static const char kOthers[] = "0123456789 -_";
    const int length = std::uniform_int_distribution<int>(minLen, maxLen)(rng);
    std::string name;
    for (int i = 0; i < length; ++i) {
        const unsigned r = rng();
        if (i > 0 && r % 9 == 0)
            name += kOthers[(r >> 8) % (sizeof kOthers - 1)];
        else
            name += kLetters[(r >> 8) % 26];
        const bool startsWord = i == 0 || name[i - 1] == ' ';
        if (startsWord && r % 3 == 0 && name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
    }
    return name;
}

// Names with letters beyond ASCII, in UTF-8.
const char *const kWideNames[] = {
    "\u00c5rsbokslut", "Kund \u00d6lund", "f\u00e9vrier", "na\u00efve", "\u0141\u00f3d\u017a",
    "S\u00e3o Jo\u00e3o", "K\u00f8benhavn", "\u00d1and\u00fa", "\u0411\u0443\u0445\u0433\u0430\u043b\u0442\u0435\u0440\u0438\u044f",
    "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1", "\u5e33\u7c3f", "\u65e5\u8a18 2021", "M\u00fcller & S\u00f6hne", "\u00c9cole",
    "Stra\u00dfe", "\u00e7a\u011f", "\u017dilina", "Ha\u0307\u0131r",
};

// A name of the kind's bytes: for utf8, a third of them wide.
std::string KindName(std::mt19937 &rng, ListKind kind, int minLen, int maxLen) {
    if (kind == ListKind::utf8 && rng() % 3 == 0) {
        std::string name = kWideNames[rng() % std::size(kWideNames)];
        if (rng() % 2) name += " " + Name(rng, 1, 6);
        return name;
    }
    return Name(rng, minLen, maxLen);
}

// `entries` paths of journals, in the order made (random).
std::vector<std::string> JournalPaths(int entries, ListKind kind) {
    std::mt19937 rng(kind == ListKind::ascii ? 20240 : 20241);
    static const char *const kRoots[] = {"/home/ann/books", "/home/bo/Documents/Accounts", "/srv/ledgers",
                                         "/mnt/archive/old books", "/data", "/home/cy/Work/Clients"};
    // The folders: each level's names come from a small set, so folders
    // share their beginnings as a real tree's do. About 20 journals a folder.
    constexpr int kLevels = 5, kNamesALevel = 40;
    std::vector<std::vector<std::string>> levelNames(kLevels);
    for (auto &names : levelNames)
        for (int i = 0; i < kNamesALevel; ++i) names.push_back(KindName(rng, kind, 2, 14));
    std::discrete_distribution<int> depth({1, 3, 4, 3, 2, 1});
    std::vector<std::string> folders(static_cast<std::size_t>(std::max(1, entries / 20)));
    for (std::string &folder : folders) {
        folder = kRoots[rng() % std::size(kRoots)];
        const int d = depth(rng);
        for (int level = 0; level < d; ++level) folder += "/" + levelNames[level][rng() % kNamesALevel];
        folder += "/";
    }
    // Each path once, as on a disk (a name made twice is made again).
    std::unordered_set<std::string> made;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(entries));
    while (paths.size() < static_cast<std::size_t>(entries)) {
        std::string path = folders[rng() % folders.size()] + KindName(rng, kind, 1, 28);
        path += rng() % 10 == 0 ? ".JNL" : ".jnl";
        if (made.insert(path).second) paths.push_back(std::move(path));
    }
    return paths;
}

// A configuration file: the path picked last, then the lines, CR LF each.
std::string ConfigOf(const std::vector<std::string> &lines) {
    std::string text = "/home/ann/books/last.jnl\r\n";
    for (const std::string &line : lines) text += line + "\r\n";
    return text;
}

// `entries` journals of the kind, in random order or sorted as the list sorts them.
std::string ConfigText(int entries, bool sorted, ListKind kind = ListKind::ascii) {
    std::vector<std::string> paths = JournalPaths(entries, kind);
    if (sorted)
        std::sort(paths.begin(), paths.end(), [](const std::string &a, const std::string &b) {
            return bench_order::Before(a, b);
        });
    return ConfigOf(paths);
}

// Two journals, then `empties` empty lines.
std::string EmptyLinesText(int empties) {
    std::vector<std::string> lines = JournalPaths(2, ListKind::ascii);
    lines.resize(lines.size() + static_cast<std::size_t>(empties));
    return ConfigOf(lines);
}

// The ZELVANE.EXE measured: the one built with the bench, or --program's.
std::string programUnderTest = ZELVANE_EXE;

// A folder with the program, the bench's engine beside it, and a list.
fs::path ProgramFolder(const fs::path &work, const std::string &name, const std::string &config) {
    const fs::path folder = work / name;
    fs::create_directories(folder);
    fs::copy_file(programUnderTest, folder / "ZELVANE.EXE", fs::copy_options::overwrite_existing);
    fs::copy_file(BENCH_ENGINE, folder / "VURN.EXE", fs::copy_options::overwrite_existing);
    WriteFile(folder / "ZELVANE.CFG", config);
    return folder;
}

// Runs a command to its end; how long it took, or a negative number.
double TimedCommand(std::vector<std::string> args, const std::vector<std::string> &env = {}) {
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) envText.push_back(*e);
    for (const std::string &e : env) envText.push_back(e);
    std::vector<char *> envp;
    for (std::string &e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const long long t0 = NowNs();
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const long long t1 = NowNs();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ms(t1 - t0) : -1;
}

// The output of a command, read whole.
std::string CommandOutput(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The save floor on a configuration file: from the word to go to the end
// of its process, in ms, or a negative number. It reads the file before
// the word, as ZELVANE holds its list before Alt+F4.
double TimedSave(const fs::path &config, bool syncFolder) {
    int toFloor[2], fromFloor[2];
    if (pipe2(toFloor, O_CLOEXEC) != 0) return -1;
    if (pipe2(fromFloor, O_CLOEXEC) != 0) {
        close(toFloor[0]);
        close(toFloor[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toFloor[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromFloor[1], 1);
    std::string floor = SAVE_FLOOR, file = config.string(), folder = "folder";
    char *argv[] = {floor.data(), file.data(), syncFolder ? folder.data() : nullptr, nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, floor.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toFloor[0]);
    close(fromFloor[1]);
    char ready[8] = {};
    const bool readied = !failed && read(fromFloor[0], ready, sizeof ready) > 0;
    const long long t0 = NowNs();
    const bool told = readied && write(toFloor[1], "go\n", 3) == 3;
    close(toFloor[1]);
    close(fromFloor[0]);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const long long t1 = NowNs();
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ms(t1 - t0) : -1;
}

std::vector<long long> EngineRuns(const fs::path &runsFile) {
    std::vector<long long> runs;
    std::ifstream in(runsFile);
    long long t;
    while (in >> t) runs.push_back(t);
    return runs;
}

// ---- The table ----------------------------------------------------------------------------

struct Row {
    Row(std::string whatText, std::string referenceText, std::string unitText = "ms")
        : what(std::move(whatText)), reference(std::move(referenceText)), unit(std::move(unitText)) {}
    std::string what, reference, unit;
    std::vector<double> a, b, ratios;  // the pairs
    std::string note;
    bool difference = false;  // show a - b instead of a / b
    void pair(double av, double bv) {
        a.push_back(av);
        b.push_back(bv);
        ratios.push_back(difference ? av - bv : av / bv);
    }
};
std::vector<Row> table;

void Print(const Row &r) {
    if (r.a.empty() && stopRequested) return;  // never measured
    char line[512];
    if (r.a.empty()) {
        std::snprintf(line, sizeof line, "%-66s %12s  %-46s %12s %10s  %s\n", r.what.c_str(), "-", r.reference.c_str(),
                      "-", "-", r.note.c_str());
    } else {
        std::snprintf(line, sizeof line, "%-66s %9.2f %-2s  %-46s %9.2f %-2s %10.2f  n=%zu %s\n", r.what.c_str(),
                      Median(r.a), r.unit.c_str(), r.reference.c_str(), Median(r.b), r.unit.c_str(),
                      Median(r.ratios), r.a.size(), r.note.c_str());
    }
    std::fputs(line, stdout);
    std::fflush(stdout);
}

Row &Add(Row row) {
    table.push_back(std::move(row));
    return table.back();
}

// ---- The measures -------------------------------------------------------------------------

// Start-up: exec to the first frame, ZELVANE with 1,000 entries against the
// two floors, each started afresh and killed once it has drawn; the peak
// resident size of ZELVANE and of the FLTK floor.
long MeasureStartup(const Options &o, const fs::path &work) {
    const fs::path folder = ProgramFolder(work, "startup", ConfigText(kStartupEntries, false));
    const std::string config = ConfigText(kStartupEntries, false);
    Row fltkByte{"first frame, 1,000 entries (frame byte)", "minimal FLTK window"};
    Row fltkDamage{"first frame, 1,000 entries (damage)", "minimal FLTK window"};
    Row xftByte{"first frame, 1,000 entries (frame byte)", "Xlib + Xft window, one string"};
    Row xftDamage{"first frame, 1,000 entries (damage)", "Xlib + Xft window, one string"};
    Row rss{"peak RSS", "minimal FLTK window", "KiB"};
    rss.difference = true;
    struct One {
        bool ok = false;
        double byteMs = 0, damageMs = 0;
        long peakKb = 0;
    };
    auto once = [&](const std::string &program) {
        One r;
        // A fresh list each time: the last start may have saved it.
        WriteFile(folder / "ZELVANE.CFG", config);
        auto s = Start({program, folder, {}});
        if (!s) return r;
        r.ok = FirstFrame(*s);
        if (r.ok) {
            // The program's word for its first frame; from outside, the last
            // change before the window goes quiet: the server's fill with
            // the background as it maps the window, and a plain face a
            // program may show before its first frame, come first.
            PumpUntil([&] { return NowNs() - s->damages.back() >= kQuietMs * 1000000LL; }, kStartTimeoutMs);
            r.byteMs = Ms(s->frames.front() - s->launched);
            r.damageMs = Ms(s->damages.back() - s->launched);
        }
        Kill(s);
        r.peakKb = s->peakKb;
        return r;
    };
    std::vector<double> peaks;
    const int runs = o.wants("startup") ? o.runs : 1;
    for (int i = 0; i < runs && !stopRequested; ++i) {
        const One z = once((folder / "ZELVANE.EXE").string());
        const One f = once(MINIMAL_WINDOW);
        const One x = once(XFT_WINDOW);
        if (z.ok && f.ok) {
            fltkByte.pair(z.byteMs, f.byteMs);
            fltkDamage.pair(z.damageMs, f.damageMs);
            rss.pair(static_cast<double>(z.peakKb), static_cast<double>(f.peakKb));
            peaks.push_back(static_cast<double>(z.peakKb));
        }
        if (z.ok && x.ok) {
            xftByte.pair(z.byteMs, x.byteMs);
            xftDamage.pair(z.damageMs, x.damageMs);
        }
    }
    rss.note = "(ratio column: difference in KiB)";
    if (o.wants("startup"))
        for (Row *r : {&fltkByte, &fltkDamage, &xftByte, &xftDamage, &rss}) Print(Add(*r));
    return peaks.empty() ? 9000 : static_cast<long>(Median(peaks));
}

// Spawn and wait of the no-op engine: the layer's calls against bare
// posix_spawn + waitpid, both in one process of ZELVANE's size.
void MeasureSpawn(const Options &o, long residentKb) {
    Row row{"spawn + wait of the no-op engine, in the layer", "posix_spawn + waitpid, same process size"};
    const std::string out = CommandOutput(std::string(SPAWN_FLOOR) + " " + BENCH_ENGINE + " " +
                                          std::to_string(residentKb) + " pairs " + std::to_string(o.runs * 5));
    const char *p = out.c_str();
    long long layer, bare;
    int used;
    while (std::sscanf(p, "%lld %lld%n", &layer, &bare, &used) == 2) {
        row.pair(Ms(layer), Ms(bare));
        p += used;
    }
    Print(Add(row));
}

// A folder of our own on /dev/shm when it is a tmpfs with 2 GiB free, else none.
fs::path MemoryFolder(const fs::path &work) {
    struct statfs info;
    if (statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC) return {};
    if (static_cast<unsigned long long>(info.f_bavail) * info.f_bsize < (2ULL << 30)) return {};
    const fs::path folder = fs::path("/dev/shm") / work.filename();
    std::error_code error;
    fs::create_directories(folder, error);
    return error ? fs::path() : folder;
}

// Deletes the files an engine allocated beside its message files.
void RemovePads(const fs::path &dir) {
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(dir, error))
        if (entry.path().extension() == ".pad") fs::remove(entry.path(), error);
}

// One ZELVANE with a short list, its engine told what to write by the
// control file: a Post against the same Post by a plain Xlib + Xft program,
// the 200-Post queue against 200 bare spawns, and engine exit to painted
// for message files of three sizes.
void MeasurePosting(const Options &o, const fs::path &work, long residentKb) {
    // The journals lie in the program's folder: the engine works in the journal's folder.
    const fs::path folder = ProgramFolder(work, "posting", "");
    const std::string a = (folder / "a.jnl").string(), b = (folder / "b.jnl").string();
    WriteFile(folder / "ZELVANE.CFG", a + "\r\n" + a + "\r\n" + b + "\r\n");
    const fs::path control = folder / "engine-control", runsFile = folder / "engine-runs",
                   floorRunsFile = folder / "floor-engine-runs";
    WriteFile(control, "0");
    // The message files in memory where a tmpfs has room for the 1 GiB one:
    // there its pages are real and deleting it frees them, as after an
    // engine that wrote it all. Elsewhere its blocks are allocated unwritten.
    const fs::path tmpDir = MemoryFolder(work);
    auto s = Start({(folder / "ZELVANE.EXE").string(), folder,
                    {"BENCH_ENGINE_CONTROL=" + control.string(), "BENCH_ENGINE_RUNS=" + runsFile.string()},
                    tmpDir});
    if (!s || !FirstFrame(*s)) {
        Row failed{"Post rows", ""};
        failed.note = "(ZELVANE did not start)";
        Print(Add(failed));
        return;
    }
    // The same Post done by a plain Xlib + Xft program, beside ZELVANE (a
    // covered window shows no damage), with the same engine doing the same.
    auto floor = Start({XFT_WINDOW, folder,
                        {"BENCH_ENGINE_CONTROL=" + control.string(), "BENCH_ENGINE_RUNS=" + floorRunsFile.string()},
                        tmpDir, {"post", (folder / "VURN.EXE").string(), a}});
    const bool floorUp = floor && FirstFrame(*floor) && floor->mapped;
    if (floorUp) {
        XMoveWindow(watcher.x, floor->mapped, 600, 42);
        XFlush(watcher.x);
        AwaitAnswer(*floor, NowNs(), kQuietMs, 1000);
    }
    // Down selects the first entry and enables Post.
    PressKeys(*s, {{NoSymbol, XK_Down}});
    AwaitAnswer(*s, NowNs(), kQuietMs);
    struct PostResult {
        Answer key;
        bool ran = false;
        double exitToFrameMs = 0, exitToDamageMs = 0;
    };
    auto post = [&](Session &program, const fs::path &runs, const char *word, int quietMs) {
        WriteFile(control, word);
        const std::size_t before = EngineRuns(runs).size();
        const long long t = NowNs();
        PressKeys(program, {{XK_Alt_L, XK_p}});
        PostResult r;
        r.key = AwaitAnswer(program, t, quietMs, kAnswerTimeoutMs);
        const std::vector<long long> ran = EngineRuns(runs);
        r.ran = ran.size() == before + 1;
        if (r.ran && r.key.ok) {
            r.exitToFrameMs = Ms(program.frames.back() - ran.back());
            r.exitToDamageMs = Ms(program.damages.back() - ran.back());
        }
        return r;
    };

    // Each Post after the same 60 ms of quiet, ZELVANE's and the floor's by turns.
    Row postByte{"Post, key to painted (frame)", "the same Post, Xlib + Xft program"};
    Row postDamage{"Post, key to painted (damage)", "the same Post, Xlib + Xft program"};
    for (int i = 0; i < o.runs && floorUp && !stopRequested; ++i) {
        const PostResult z = post(*s, runsFile, "0", kQuietMs);
        const PostResult f = post(*floor, floorRunsFile, "0", kQuietMs);
        if (z.ran && z.key.ok && f.ran && f.key.ok) {
            postByte.pair(z.key.frameMs, f.key.frameMs);
            postDamage.pair(z.key.damageMs, f.key.damageMs);
        }
    }
    if (!floorUp) postByte.note = postDamage.note = "(the Xlib + Xft floor did not start)";
    Print(Add(postByte));
    Print(Add(postDamage));
    Kill(floor);

    // 200 Posts in a row, each pressed as soon as the last one's messages
    // are painted (its two frames, the cleared texts and the messages, have
    // come and its engine has run): what a Post costs when Posts follow each
    // other, against a bare spawn. Presses made during a run are dropped by
    // the program, so they are never sent at once. A press that shows
    // nothing within 20 ms (it came as the last run's input was dropped) is
    // made again; the time is divided by the engine runs made.
    Row chain{"200 Posts, each once the last one's messages are painted, per Post",
              "200 bare spawns, same process size, per spawn"};
    auto runsBytes = [&] {
        struct stat info;
        return stat(runsFile.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0LL;
    };
    int pressedAgain = 0;
    for (int i = 0; i < o.runs && !stopRequested; ++i) {
        WriteFile(control, "0");
        const std::size_t before = EngineRuns(runsFile).size();
        const long long t = NowNs();
        bool ok = true;
        for (int k = 0; k < 200 && ok && !stopRequested; ++k) {
            const std::size_t frames0 = s->frames.size();
            const long long runs0 = runsBytes();
            for (int attempt = 0; attempt < 5; ++attempt) {
                PressKeys(*s, {{XK_Alt_L, XK_p}});
                const long long pressed = NowNs();
                ok = PumpUntil(
                    [&] {
                        return (s->frames.size() >= frames0 + 2 && runsBytes() > runs0) ||
                               (s->frames.size() == frames0 && NowNs() - pressed >= 20000000LL);
                    },
                    kAnswerTimeoutMs);
                if (!ok || s->frames.size() > frames0) break;
                ++pressedAgain;
            }
            ok = ok && s->frames.size() >= frames0 + 2;
        }
        const int ran = static_cast<int>(EngineRuns(runsFile).size() - before);
        const std::string out = CommandOutput(std::string(SPAWN_FLOOR) + " " + BENCH_ENGINE + " " +
                                              std::to_string(residentKb) + " bare 200");
        const double bare = std::atof(out.c_str()) / 1e6;
        if (ok && ran > 0 && bare > 0) chain.pair(Ms(s->frames.back() - t) / ran, bare / 200);
        // The last frames settle before the next row's first key.
        AwaitAnswer(*s, NowNs(), kQuietMs, 1000);
    }
    if (pressedAgain > 0) chain.note = "(" + std::to_string(pressedAgain) + " presses made again)";
    Print(Add(chain));

    auto exitRows = [&](const char *bigWord, const char *smallWord, int quietMs, const std::string &what,
                        const std::string &reference) {
        Row byte{what + " (frame)", reference};
        Row damage{what + " (damage)", reference};
        for (int i = 0; i < o.runs && !stopRequested; ++i) {
            const PostResult big = post(*s, runsFile, bigWord, quietMs);
            const PostResult small = post(*s, runsFile, smallWord, quietMs);
            RemovePads(tmpDir.empty() ? folder : tmpDir);
            if (big.ran && small.ran && big.key.ok && small.key.ok) {
                byte.pair(big.exitToFrameMs, small.exitToFrameMs);
                damage.pair(big.exitToDamageMs, small.exitToDamageMs);
            }
        }
        Print(Add(byte));
        Print(Add(damage));
    };
    exitRows("4096", "0", kQuietMs, "repaint after a Post with 4 KiB of messages, exit to painted",
             "the same with an empty box");
    // Against an engine that runs as long and takes as much memory, with a
    // small message file: a program that slept through a long run wakes
    // later than one that slept 2 ms, whatever file it then reads.
    exitRows("1g", "4096+1g", kQuietAfterHugeMs,
             std::string("engine exit to painted, 1 GiB message file") + (tmpDir.empty() ? "" : " in tmpfs"),
             "4 KiB, engine allocating 1 GiB beside it");
    Kill(s);
    if (!tmpDir.empty()) fs::remove_all(tmpDir);
}

// One list the load and save rows measure.
struct LoadCase {
    std::string what;  // "1,000,000 entries, random order"
    std::string text;  // the configuration file
    bool keysFloor = true;  // also held against the sort by keys
};

std::string Count(int n) {
    std::string digits = std::to_string(n), text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Load (exec to first frame) and save (Alt+F4 to the end of the process) of
// one list, each round: ZELVANE's load and save, then the list floors on
// the same lines (the read and std::sort, the sort by keys, LC_ALL=C sort
// -f) and the save floor on the bytes ZELVANE saved, with and without the
// folder's fsync that makes the rename last.
void MeasureLoadCase(const Options &o, const fs::path &work, const LoadCase &c) {
    const fs::path folder = ProgramFolder(work, "load", "");
    const fs::path lines = folder / "lines";
    WriteFile(lines, c.text);
    Row full{"load " + c.what + " (exec to first frame)", "read + std::sort, one thread"};
    Row keys{"load " + c.what + " (exec to first frame)", "read + std::sort by 8 folded bytes"};
    Row sortF{"load " + c.what + " (exec to first frame)", "LC_ALL=C sort -f of the same lines"};
    Row save{"save " + c.what + " (Alt+F4 to exit)", "write the same bytes, fsync, rename"};
    Row saveLasting{"save " + c.what + " (Alt+F4 to exit)", "the same, and fsync the folder"};
    const std::vector<std::string> sortArgs{"sort", "-f", lines.string(), "-o", "/dev/null"};
    for (int i = 0; i < o.runs && !stopRequested; ++i) {
        WriteFile(folder / "ZELVANE.CFG", c.text);
        auto s = Start({(folder / "ZELVANE.EXE").string(), folder, {}});
        const bool drawn = s && PumpUntil([&] { return !s->frames.empty() && !s->damages.empty(); }, o.loadTimeoutMs);
        if (!drawn) {
            full.note = stopRequested ? "(stopped)"
                                      : "(no frame within " + std::to_string(o.loadTimeoutMs / 1000) + " s: row stopped)";
            if (save.a.empty()) save.note = "(nothing loaded to save)";
            break;
        }
        const double loadMs = Ms(s->frames.front() - s->launched);
        const long long t = NowNs();
        PressKeys(*s, {{XK_Alt_L, XK_F4}});
        const bool ended = PumpUntil([&] { return s->pid < 0; }, o.loadTimeoutMs);
        const double saveMs = Ms(s->ended - t);
        const double fullMs = TimedCommand({LIST_FLOOR, lines.string(), "full"});
        if (fullMs > 0) full.pair(loadMs, fullMs);
        if (c.keysFloor) {
            const double keysMs = TimedCommand({LIST_FLOOR, lines.string(), "keys"});
            if (keysMs > 0) keys.pair(loadMs, keysMs);
        }
        const double sortMs = TimedCommand(sortArgs, {"LC_ALL=C"});
        if (sortMs > 0) sortF.pair(loadMs, sortMs);
        if (!ended) {
            save.note = "(did not end within " + std::to_string(o.loadTimeoutMs / 1000) + " s: row stopped)";
            break;
        }
        const double floorMs = TimedSave(folder / "ZELVANE.CFG", false);
        if (floorMs > 0) save.pair(saveMs, floorMs);
        const double lastingMs = TimedSave(folder / "ZELVANE.CFG", true);
        if (lastingMs > 0) saveLasting.pair(saveMs, lastingMs);
    }
    Print(Add(full));
    if (c.keysFloor) Print(Add(keys));
    Print(Add(sortF));
    Print(Add(save));
    Print(Add(saveLasting));
}

// Every list the load and save rows measure: varied paths of each size,
// random and sorted; names with UTF-8 beside ASCII ones; empty lines.
std::vector<LoadCase> LoadCases(const Options &o) {
    std::vector<LoadCase> cases;
    for (const bool sorted : {false, true})
        for (const int n : o.loadSizes)
            cases.push_back({Count(n) + " entries, " + (sorted ? "sorted" : "random order"), ConfigText(n, sorted)});
    const int wide = o.loadSizes.back();
    cases.push_back({Count(wide) + " entries with UTF-8 names, random order", ConfigText(wide, false, ListKind::utf8)});
    cases.push_back({"2 entries and " + Count(o.emptyLines) + " empty lines", EmptyLinesText(o.emptyLines), false});
    return cases;
}

void MeasureLoadSave(const Options &o, const fs::path &work) {
    for (const LoadCase &c : LoadCases(o)) {
        if (stopRequested) return;
        MeasureLoadCase(o, work, c);
    }
}

// Down and Up by turns in a list of 1,000 entries against a plain Xlib +
// Xft window that redraws one line for each; and the same key in a list of
// 100,000 against the list of 1,000. The three programs side by side (a
// covered window shows no damage), the keys by turns.
void MeasureListKeys(const Options &o, const fs::path &work) {
    const fs::path bigFolder = ProgramFolder(work, "keys-100k", ConfigText(100000, true));
    const fs::path smallFolder = ProgramFolder(work, "keys-1k", ConfigText(1000, true));
    auto big = Start({(bigFolder / "ZELVANE.EXE").string(), bigFolder, {}});
    const bool bigUp = big && PumpUntil([&] { return !big->frames.empty(); }, o.loadTimeoutMs);
    if (bigUp && big->mapped) {
        XMoveWindow(watcher.x, big->mapped, 600, 42);
        XFlush(watcher.x);
    }
    auto xft = Start({XFT_WINDOW, smallFolder, {}, {}, {"list"}});
    const bool xftUp = xft && FirstFrame(*xft) && xft->mapped;
    if (xftUp) {
        XMoveWindow(watcher.x, xft->mapped, 89, 500);
        XFlush(watcher.x);
    }
    auto small = Start({(smallFolder / "ZELVANE.EXE").string(), smallFolder, {}});
    Row floorByte{"Down key in a 1,000-entry list, key to painted (frame)", "Xlib + Xft window redrawing one line"};
    Row floorDamage{"Down key in a 1,000-entry list, key to painted (damage)",
                    "Xlib + Xft window redrawing one line"};
    Row byte{"key to painted in a 100,000-entry list (frame)", "the same key in a 1,000-entry list"};
    Row damage{"key to painted in a 100,000-entry list (damage)", "the same key in a 1,000-entry list"};
    if (bigUp && xftUp && small && FirstFrame(*small) && !big->damages.empty()) {
        auto key = [&](Session &s, KeySym k) {
            const long long t = NowNs();
            PressKeys(s, {{NoSymbol, k}});
            return AwaitAnswer(s, t, kQuietMs);
        };
        // The first Down selects the first entry; the pairs go down and up from there.
        for (Session *s : {big.get(), small.get(), xft.get()}) key(*s, XK_Down);
        bool down = true;
        for (int i = 0; i < o.runs && !stopRequested; ++i) {
            const KeySym k = down ? XK_Down : XK_Up;
            down = !down;
            const Answer a = key(*big, k), b = key(*small, k), f = key(*xft, k);
            if (b.ok && f.ok) {
                floorByte.pair(b.frameMs, f.frameMs);
                floorDamage.pair(b.damageMs, f.damageMs);
            }
            if (a.ok && b.ok) {
                byte.pair(a.frameMs, b.frameMs);
                damage.pair(a.damageMs, b.damageMs);
            }
        }
    } else {
        floorByte.note = byte.note = "(a program did not start)";
    }
    for (Row *r : {&floorByte, &floorDamage, &byte, &damage}) Print(Add(*r));
    Kill(big);
    Kill(small);
    Kill(xft);
}

// --lists FOLDER: the load rows' lists as files there, to run the program
// on by hand (under a profiler, say); nothing is measured.
bool WriteLists(const Options &o, const fs::path &folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    for (const LoadCase &c : LoadCases(o)) {
        std::string name = c.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
        WriteFile(folder / (name + ".CFG"), c.text);
        std::printf("%s\n", (folder / (name + ".CFG")).c_str());
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    int emptyLines = -1;  // --empty-lines, else the default for the run
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            o.quick = true;
        } else if (std::strcmp(argv[i], "--lists") == 0 && i + 1 < argc) {
            return WriteLists(o, argv[++i]) ? 0 : 1;
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            programUnderTest = argv[++i];
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            o.only = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--empty-lines") == 0 && i + 1 < argc) {
            emptyLines = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: zelvane_bench [--quick] [--runs N] [--only startup|posting|keys|files] [--program ZELVANE.EXE] [--empty-lines N] [--verbose] [--lists FOLDER]\n");
            return 2;
        }
    }
    if (o.quick) {
        o.runs = std::min(o.runs, 3);
        o.loadTimeoutMs = 10000;
        o.loadSizes = {10000, 100000};
        o.emptyLines = 1 << 20;
    }
    if (emptyLines >= 0) o.emptyLines = emptyLines;
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    std::string why;
    if (!StartServer(why)) {
        std::fprintf(stderr, "zelvane_bench: %s\n", why.c_str());
        StopServer();
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "zelvane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path work = pattern;
    // The engine does the same in every row: the bare spawns of the floors
    // read a control file and record the run, as ZELVANE's engine does.
    WriteFile(work / "engine-control", "0");
    setenv("BENCH_ENGINE_CONTROL", (work / "engine-control").c_str(), 1);
    setenv("BENCH_ENGINE_RUNS", (work / "engine-runs").c_str(), 1);

    std::printf("zelvane_bench: %d pairs a row%s; times are medians, ratios the median of the pairs' ratios\n",
                o.runs, o.quick ? " (quick)" : "");
    std::printf("%-66s %12s  %-46s %12s %10s\n", "what", "ZELVANE", "reference", "", "ratio");
    // The start-up rows give the program's size, which the spawn floors take on.
    const long residentKb = MeasureStartup(o, work);
    if (o.wants("posting") && !stopRequested) {
        MeasureSpawn(o, residentKb);
        MeasurePosting(o, work, residentKb);
    }
    if (o.wants("keys") && !stopRequested) MeasureListKeys(o, work);
    if (o.wants("files") && !stopRequested) MeasureLoadSave(o, work);
    if (stopRequested) std::printf("(stopped: the rows not printed were not measured)\n");

    std::error_code ignored;
    fs::remove_all(work, ignored);
    StopServer();
    return 0;
}
