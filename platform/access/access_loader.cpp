// access_loader.cpp: loads the accessibility module once the program has
// waited for input a moment (access.h). Part of the program; no ATK here.
#include "access.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <win32.h>

#include "display/display.h"

namespace accessibility {

namespace {

constexpr const char *kModuleName = "zelvane-access.so";
constexpr const char *kEntry = "ZelvaneAccessibilityStart";
using Entry = display::WaitSource *(*)();

// A session with a desktop bus for the bridge to reach, which the user has
// not told to go without.
bool wanted() {
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char *off = std::getenv("NO_AT_BRIDGE");
    return bus && *bus && !(off && std::strcmp(off, "1") == 0);
}

std::string programFolder() {
    char path[4096];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string whole(path, length < sizeof path ? length : 0);
    const std::size_t slash = whole.rfind('/');
    return slash == std::string::npos ? "." : whole.substr(0, slash);
}

// Where the module may be: beside the program (a copy that a launcher made
// runs elsewhere), then where it was installed, then where it was built.
std::vector<std::string> moduleFolders() {
    std::vector<std::string> folders{programFolder()};
    const std::string known = ZELVANE_ACCESS_MODULE_DIRS;
    for (std::size_t from = 0; from <= known.size();) {
        const std::size_t colon = std::min(known.find(':', from), known.size());
        if (colon > from) folders.push_back(known.substr(from, colon - from));
        from = colon + 1;
    }
    return folders;
}

display::WaitSource *loadBridge() {
    std::string why = "not found";
    for (const std::string &folder : moduleFolders()) {
        const std::string path = folder + "/" + kModuleName;
        void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (const char *error = dlerror(); error && !std::strstr(error, "No such file")) why = error;
            continue;
        }
        auto start = reinterpret_cast<Entry>(dlsym(module, kEntry));
        if (display::WaitSource *bridge = start ? start() : nullptr) return bridge;
        why = "the bridge did not start";
        break;
    }
    std::fprintf(stderr, "ZELVANE.EXE: no screen reader can read the windows: %s: %s\n", kModuleName, why.c_str());
    return nullptr;
}

// How long the program has waited for input before the bridge is loaded:
// the window is up and painted by then, and the reader hears of it at once.
constexpr auto kQuietBeforeLoading = std::chrono::milliseconds(200);

// Stands for the bridge until the program has been waiting a moment, then
// loads it and hands each wait on to it.
class LoadingWait final : public display::WaitSource {
public:
    void watch(std::vector<display::WaitFd> &fds, int &timeoutMs) override {
        if (!tried && std::chrono::steady_clock::now() >= loadAt()) {
            tried = true;
            bridge = loadBridge();
        }
        if (bridge) {
            bridge->watch(fds, timeoutMs);
        } else if (!tried) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(loadAt() - std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)) + 1;
        }
    }
    bool serve() override { return bridge && bridge->serve(); }

private:
    std::chrono::steady_clock::time_point loadAt() {
        if (firstWait == std::chrono::steady_clock::time_point{}) firstWait = std::chrono::steady_clock::now();
        return firstWait + kQuietBeforeLoading;
    }

    bool tried = false;
    display::WaitSource *bridge = nullptr;
    std::chrono::steady_clock::time_point firstWait{};
};

}  // namespace

void startOnDesktop() {
    if (!wanted()) return;
    static LoadingWait wait;
    display::setWaitSource(&wait);
}

}  // namespace accessibility
