// The desktop tests' harness (harness.h).
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Starts and reaps child processes, brings up Xvfb and openbox on top of them, and reads back the
// text dump and the pictures that tests compare. WaitFor is the polling loop beneath the waits for
// a child's end and for openbox. Process owns one child at a time, Capture wraps a Process around
// a temporary file, and XServer holds one Process for the server and one for the window manager.
// Destructors kill the children and remove the folders.
extern char **environ;

namespace desk {

std::string FindOnPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is asked before the clock, so a timeout of zero still asks once.
        // Process::running() depends on that.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// ---- Process -----------------------------------------------------------------------

Process::~Process() { kill(); }

bool Process::start(const std::vector<std::string> &argv, const Env &extra, const std::string &stdoutFile,
                    const std::string &workDir) {
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // An inherited variable that the caller also sets is left out, so that the child sees each
        // of those names once, with the caller's value.
        if (!extra.count(key)) envText.push_back(entry);
    }
    for (const auto &[key, value] : extra) envText.push_back(key + "=" + value);
    std::vector<char *> envp, args;
    // The pointers lead into the strings of envText, so that vector must be complete before this
    // loop and stay unchanged until the spawn. The same holds for argCopy.
    for (std::string &entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string &arg : argCopy) args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With an output file, errors go there too.
    if (!stdoutFile.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // File actions run in the order they were added. With the folder change last, a relative
    // stdoutFile is still opened from the caller's folder.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // posix_spawnp returns an error number instead of setting errno, so anything but 0 means that
    // no child runs.
    const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) pid_ = -1;
    // Forgetting the old status lets one Process be started again after its earlier child was
    // killed and waited for.
    status_.reset();
    return !failed;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    // A child can be reaped just once, so its status is kept and later calls return the same
    // answer. No value means that nothing was started or that the child outlived the timeout.
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    const bool ended = WaitFor(
        [&] {
            const pid_t got = waitpid(pid_, &status, WNOHANG);
            return got == pid_ || got < 0;
        },
        timeout);
    if (!ended) return std::nullopt;
    // A child ended by a signal reports 128 plus the signal's number, as shells do: SIGKILL, 9,
    // gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the number may go to another process, so it is dropped before a later kill()
    // could use it.
    pid_ = -1;
    return status_;
}

bool Process::running() { return pid_ > 0 && !wait(std::chrono::milliseconds(0)); }

void Process::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting after the signal reaps the child, which would otherwise stay behind as a zombie.
    wait(std::chrono::seconds(5));
}

std::string Capture(const std::vector<std::string> &argv, const Env &extra, int *code,
                    std::chrono::milliseconds timeout) {
    // Output goes to a file and not a pipe, so a talkative child cannot block on a full pipe while
    // we wait for its end. Its error output lands in the same file.
    char name[] = "/tmp/zelvane-capture-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    close(fd);
    Process process;
    std::string out;
    int result = -1;
    if (process.start(argv, extra, name)) {
        if (const auto ended = process.wait(timeout)) result = *ended;
        // Does nothing for a child that has ended; one that ran into the timeout is stopped before
        // its output is read.
        process.kill();
        out = ReadFile(name);
    }
    std::remove(name);
    if (code) *code = result;
    return out;
}

// ---- XServer -------------------------------------------------------------------------

XServer::~XServer() {
    // The window manager is a client of the server, so it goes first, and its settings folder is
    // removed after both are stopped.
    windowManager_.kill();
    server_.kill();
    std::error_code ignored;
    if (!wmConfig_.empty()) fs::remove_all(wmConfig_, ignored);
}

bool XServer::start(std::string &why, const std::vector<std::string> &options) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        why = "Xvfb is not installed";
        return false;
    }
    // Xvfb picks a free display number and writes it to the descriptor we
    // give it, so that tests running side by side never collide.
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return false;
    }
    std::vector<std::string> argv = {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    const bool started = server_.start(argv, {});
    // With our copy of the writing end closed, a server that dies early shows up as end of file on
    // the reading end, and the loop need not run out its 15 seconds.
    close(fds[1]);
    std::string number;
    if (started) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            pollfd readable{fds[0], POLLIN, 0};
            // Waiting in slices of 100 ms brings the loop back to its deadline while nothing
            // arrives.
            if (poll(&readable, 1, 100) <= 0) continue;
            char buffer[32];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
            // The number may come in pieces and is complete at the newline: "99\n" becomes the
            // display ":99".
            if (number.find('\n') != std::string::npos) break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        why = "Xvfb did not start";
        server_.kill();
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool XServer::startWindowManager(std::string &why) {
    if (FindOnPath("openbox").empty() || FindOnPath("xprop").empty()) {
        why = "openbox or xprop is not installed";
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "zelvane-openbox-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "no folder for openbox's settings";
        return false;
    }
    wmConfig_ = pattern;
    // Pointing both folders at an empty one keeps the user's own openbox settings out of the
    // tests.
    const Env env = {{"DISPLAY", display_}, {"XDG_CONFIG_HOME", wmConfig_}, {"HOME", wmConfig_}};
    if (!windowManager_.start({"openbox", "--sm-disable"}, env)) {
        why = "openbox did not start";
        return false;
    }
    // A window manager that has taken the screen names its check window on
    // the root window.
    const bool managing = WaitFor(
        [&] {
            const std::string out = Capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", display_}});
            return out.find("window id #") != std::string::npos;
        },
        std::chrono::seconds(10));
    if (!managing) why = "openbox did not take the screen";
    return managing;
}

// ---- TempFolder ---------------------------------------------------------------------------

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zelvane-desktop-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

// ---- The dump ------------------------------------------------------------------------------

namespace {

std::string Unescape(const std::string &escaped) {
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // Turns \xE9 back into one byte: the two digits after the x are read as hex, and i skips
        // three characters, with the loop adding the fourth. A backslash without room for two
        // digits after it is copied as it stands.
        if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

}  // namespace

// The result points into this surface's list, so it holds while the surface lives and its texts
// stay unchanged. The first match wins.
const Text *Surface::text(const std::string &bytes) const {
    for (const Text &t : texts) {
        if (t.bytes == bytes) return &t;
    }
    return nullptr;
}

std::string Surface::allTexts() const {
    std::string out;
    for (const Text &t : texts) out += t.bytes + "\n";
    return out;
}

const Surface *Dump::byTitle(const std::string &title) const {
    for (const Surface &s : surfaces) {
        if (s.title == title) return &s;
    }
    return nullptr;
}

std::optional<Dump> ReadDump(const fs::path &folder) {
    std::ifstream in(folder / "surfaces.txt", std::ios::binary);
    if (!in) return std::nullopt;
    Dump dump;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "font") {
            words >> dump.fontHeight >> dump.fontAscent >> dump.lettersWidth;
        } else if (kind == "surface") {
            Surface s;
            std::string ownerWord, titleWord;
            words >> s.id >> s.state >> s.x >> s.y >> s.width >> s.height >> ownerWord >> s.owner >> titleWord;
            std::string rest;
            std::getline(words, rest);
            // The rest of the line starts with the blank that separates it from the word before.
            // Cutting just that one keeps titles with blanks of their own whole.
            s.title = Unescape(rest.empty() ? rest : rest.substr(1));
            dump.surfaces.push_back(s);
        } else if (kind == "text" && !dump.surfaces.empty()) {
            Text t;
            words >> t.x >> t.y >> t.width >> t.color;
            std::string rest;
            std::getline(words, rest);
            t.bytes = Unescape(rest.empty() ? rest : rest.substr(1));
            // A text line belongs to the surface line last read above it, so the order of lines in
            // the dump matters.
            dump.surfaces.back().texts.push_back(t);
        }
    }
    return dump;
}

bool Picture::read(const fs::path &file) {
    const std::string bytes = ReadFile(file);
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    if (magic != "P6" || width <= 0 || height <= 0) return false;
    // Exactly one whitespace byte ends a P6 header. Skipping more could swallow pixels whose
    // values happen to look like blanks.
    in.get();
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    if (bytes.size() < start + size) return false;
    rgb.assign(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(start + size));
    return true;
}

std::string Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return "";
    // Rows follow each other without padding, three bytes a pixel: in a picture 320 wide, x=3 y=2
    // starts at (2 * 320 + 3) * 3 = 1929.
    const unsigned char *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    char out[8];
    std::snprintf(out, sizeof out, "%02X%02X%02X", p[0], p[1], p[2]);
    return out;
}

std::string ReadFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty, so a caller can poll for output that has not
    // been written yet.
    if (!in) return "";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path &file, const std::string &bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace desk
