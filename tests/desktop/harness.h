// harness.h: running real programs on a private Xvfb server and driving them
// with xdotool, for the desktop tests. Every wait here is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desk {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// The full path of a program on PATH, or empty.
std::string FindOnPath(const std::string &name);

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout);

// A child process with the caller's environment plus `extra`; its standard
// output and errors go to `stdoutFile` when given, else output to /dev/null.
class Process {
public:
    Process() = default;
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    ~Process();

    bool start(const std::vector<std::string> &argv, const Env &extra, const std::string &stdoutFile = "",
               const std::string &workDir = "");
    // The exit code when the process ended within `timeout` (128 + n for a
    // signal), nothing otherwise.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command to its end (at most `timeout`) and returns its output; the
// exit code goes to `code` (-1 on a timeout).
std::string Capture(const std::vector<std::string> &argv, const Env &extra, int *code = nullptr,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A private X server: Xvfb on a display number it picks itself, with
// `options` added to its command line (as "-dpi", "96").
class XServer {
public:
    ~XServer();
    bool start(std::string &why, const std::vector<std::string> &options = {});
    // Starts openbox on the server, with its stock settings, and waits until
    // it manages the screen: for tests that must see the windows as a
    // user's desktop shows them (focus, activation, title bars).
    bool startWindowManager(std::string &why);
    const std::string &display() const { return display_; }

private:
    Process windowManager_;
    Process server_;
    std::string display_;
    std::string wmConfig_;  // an empty settings folder, so that no user's openbox settings count
};

// A fresh folder under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// ---- What the desktop display's debug dump says (ZELVANE_PLATFORM_DUMP) -------

struct Text {
    int x = 0, y = 0, width = 0;
    std::string color;  // RRGGBB
    std::string bytes;  // unescaped
};

struct Surface {
    int id = 0;
    std::string state;
    int x = 0, y = 0, width = 0, height = 0;
    int owner = 0;
    std::string title;
    std::vector<Text> texts;

    // The first text that is exactly `bytes`, or nullptr.
    const Text *text(const std::string &bytes) const;
    // Every text, top to bottom, one a line.
    std::string allTexts() const;
};

struct Dump {
    int fontHeight = 0, fontAscent = 0, lettersWidth = 0;
    std::vector<Surface> surfaces;

    const Surface *byTitle(const std::string &title) const;
    // Dialog base units from the font, as the layer computes them.
    int baseX() const { return (lettersWidth + 26) / 52; }
    int baseY() const { return fontHeight; }
};

std::optional<Dump> ReadDump(const fs::path &folder);

// A P6 picture of a surface as the dump wrote it.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool read(const fs::path &file);
    // The pixel's colour as RRGGBB.
    std::string at(int x, int y) const;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const fs::path &file);
void WriteFile(const fs::path &file, const std::string &bytes);

}  // namespace desk
