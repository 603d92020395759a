// The desktop tests' fixture (desktop_fixture.h).
#include "desktop_fixture.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace desk {

// Runs one Xvfb server for a suite and steers it through child processes of xdotool and xprop. The
// server and the reason for skipping are static: StartServer leaves either a running server or a
// reason, and SetUp turns a reason into a skip, so displayEnv can use the server without a check.
// The helpers find a window by its title, then hand the id that xdotool printed to the calls that
// type or read properties.
std::unique_ptr<XServer> DesktopTest::server;
std::string DesktopTest::skipReason;

void DesktopTest::StartServer(bool windowManager) {
    skipReason.clear();
    if (FindOnPath("xdotool").empty()) {
        skipReason = "xdotool is not installed";
        return;
    }
    server = std::make_unique<XServer>();
    std::string why;
    // The window manager needs the server's display, so it comes second. If it fails, the server
    // is dropped as well and the suite skips.
    if (!server->start(why) || (windowManager && !server->startWindowManager(why))) {
        skipReason = why;
        server.reset();
    }
}

void DesktopTest::TearDownTestSuite() { server.reset(); }

void DesktopTest::SetUp() {
    // The skip returns from this function alone, so a derived SetUp has to ask IsSkipped() before
    // it goes on.
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
}

Env DesktopTest::displayEnv() const { return {{"DISPLAY", ownDisplay.empty() ? server->display() : ownDisplay}}; }

std::string DesktopTest::xdo(const std::vector<std::string> &args, int *code) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out = Capture(argv, displayEnv(), code);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string DesktopTest::waitForWindow(const std::string &title, int seconds) {
    std::string id;
    WaitFor(
        [&] {
            int code = 0;
            // xdotool takes the name as a regular expression. The anchors keep a search for "Open"
            // from finding "Open a File".
            const std::string found = xdo({"search", "--onlyvisible", "--name", "^" + title + "$"}, &code);
            id = found.substr(0, found.find('\n'));
            return code == 0 && !id.empty();
        },
        std::chrono::seconds(seconds));
    return id;
}

bool DesktopTest::windowGone(const std::string &title) {
    int code = 0;
    const std::string found = xdo({"search", "--onlyvisible", "--name", "^" + title + "$"}, &code);
    return found.empty();
}

void DesktopTest::keys(const std::string &window, const std::vector<std::string> &keyNames) {
    xdo({"windowfocus", "--sync", window});
    std::vector<std::string> args = {"key", "--delay", "40"};
    args.insert(args.end(), keyNames.begin(), keyNames.end());
    xdo(args);
}

void DesktopTest::typeText(const std::string &window, const std::string &utf8) {
    xdo({"windowfocus", "--sync", window});
    xdo({"type", "--delay", "60", utf8});
}

std::vector<long> DesktopTest::propertyNumbers(const std::string &window, const std::string &property) {
    // xprop prints "NAME(TYPE) = 0x3, 0x24, ..." for a property it can read.
    const std::string out = Capture({"xprop", "-id", window, property}, displayEnv());
    const std::size_t equals = out.find(" = ");
    std::vector<long> numbers;
    // A property the window lacks gives a line without the type in brackets, and so an empty list.
    if (out.rfind(property + "(", 0) != 0 || equals == std::string::npos) return numbers;
    std::istringstream items(out.substr(equals + 3));
    std::string item;
    while (std::getline(items, item, ',')) numbers.push_back(std::strtol(item.c_str(), nullptr, 0));
    return numbers;
}

}  // namespace desk
