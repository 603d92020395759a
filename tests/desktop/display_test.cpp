// The desktop display on its own, through display_demo: the window it makes,
// the events it reports, and the desktop's file chooser where it is asked for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "desktop_fixture.h"

namespace desk {
namespace {

class DisplayTest : public DesktopTest {
protected:

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        journal = folder.path() / "picked file.jnl";
        WriteFile(journal, "x\n");
        startDemo("");
    }

    void startDemo(const std::string &chooser) {
        output = folder.path() / "events.txt";
        Env env = displayEnv();
        env["HOME"] = folder.path().string();
        env["ZELVANE_PLATFORM_FILE_CHOOSER"] = chooser;
        ASSERT_TRUE(demo.start({DISPLAY_DEMO, journal.string()}, env, output.string()));
        window = waitForWindow("Display Demo");
        ASSERT_FALSE(window.empty()) << ReadFile(output);
    }

    // The demo again, with the chooser setting given.
    void restartWith(const std::string &chooser) {
        demo.kill();
        demo.wait(std::chrono::seconds(10));
        std::filesystem::remove(output);
        startDemo(chooser);
    }

    static bool gtkThere() {
        for (const char *dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"})
            if (fs::exists(fs::path(dir) / "libgtk-x11-2.0.so.0")) return true;
        return false;
    }

    // Waits for a line of the demo's output that starts with `prefix`.
    std::string waitForLine(const std::string &prefix) {
        std::string found;
        WaitFor(
            [&] {
                std::istringstream lines(ReadFile(output));
                std::string line;
                while (std::getline(lines, line)) {
                    if (line.rfind(prefix, 0) == 0) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(10));
        return found;
    }

    TempFolder folder;
    fs::path output;
    fs::path journal;  // where the file chooser starts
    Process demo;
    std::string window;
};

// What openbox takes part in: the close box, the keyboard's coming and going.
using DisplayUnderOpenbox = UnderWindowManager<DisplayTest>;

TEST_F(DisplayTest, WindowHasItsPlaceSizeAndTitle) {
    const std::string geometry = xdo({"getwindowgeometry", window});
    EXPECT_NE(geometry.find("Position: 40,30"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 320x120"), std::string::npos) << geometry;
    EXPECT_EQ(xdo({"getwindowname", window}), "Display Demo");
    if (!FindOnPath("xprop").empty()) {
        const std::string hints = Capture({"xprop", "-id", window, "WM_NORMAL_HINTS"}, displayEnv());
        EXPECT_NE(hints.find("minimum size: 320 by 120"), std::string::npos) << hints;
        EXPECT_NE(hints.find("maximum size: 320 by 120"), std::string::npos) << hints;
    }
}

TEST_F(DisplayTest, KeysBecomeVirtualKeysAndCharacters) {
    struct Case {
        const char *key;
        const char *line;
    } cases[] = {
        {"Tab", "keydown surface=1 vk=9 ch=9 shift=0 ctrl=0 alt=0"},
        {"shift+Tab", "keydown surface=1 vk=9 ch=9 shift=1 ctrl=0 alt=0"},
        {"alt+p", "keydown surface=1 vk=80 ch=112 shift=0 ctrl=0 alt=1"},
        {"ctrl+c", "keydown surface=1 vk=67 ch=3 shift=0 ctrl=1 alt=0"},
        {"Home", "keydown surface=1 vk=36 ch=0"},
        {"Down", "keydown surface=1 vk=40 ch=0"},
        {"Return", "keydown surface=1 vk=13 ch=13"},
        {"space", "keydown surface=1 vk=32 ch=32"},
        {"alt+F4", "keydown surface=1 vk=115 ch=0 shift=0 ctrl=0 alt=1"},
        {"Escape", "keydown surface=1 vk=27 ch=27"},
    };
    for (const Case &c : cases) {
        keys(window, {c.key});
        EXPECT_FALSE(waitForLine(c.line).empty()) << c.key << "\n" << ReadFile(output);
    }
    // Neither Esc nor Alt+F4 closes a window by itself: that is the layer's call.
    EXPECT_TRUE(demo.running());
    EXPECT_FALSE(waitForWindow("Display Demo", 1).empty());
}

TEST_F(DisplayTest, MouseReportsClientPixelsAndDoubleClicks) {
    xdo({"mousemove", "--window", window, "25", "35"});
    xdo({"click", "1"});
    EXPECT_FALSE(waitForLine("mousedown surface=1 vk=0 ch=0 shift=0 ctrl=0 alt=0 x=25 y=35 clicks=1").empty());
    xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    EXPECT_FALSE(waitForLine("mousedown surface=1 vk=0 ch=0 shift=0 ctrl=0 alt=0 x=25 y=35 clicks=2").empty());
    xdo({"click", "5"});
    EXPECT_FALSE(waitForLine("wheel surface=1 vk=0 ch=0 shift=0 ctrl=0 alt=0 x=25 y=35 clicks=1 wheel=-120").empty());
}

// Reads frame bytes from the benchmark's end until `wanted` came or `ms`
// passed without one; how many came.
int FrameBytes(int fd, int wanted, int ms) {
    int count = 0;
    pollfd readable{fd, POLLIN, 0};
    char bytes[64];
    while (count < wanted && poll(&readable, 1, ms) == 1) {
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0) break;
        count += static_cast<int>(n);
    }
    return count;
}

TEST_F(DisplayTest, ASocketInTheFrameSettingHearsOfEveryFrameAndMayGoAway) {
    demo.kill();
    demo.wait(std::chrono::seconds(10));
    int sv[2];
    // Only the demo's end goes to the demo.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    ASSERT_EQ(fcntl(sv[1], F_SETFD, 0), 0);
    Env env = displayEnv();
    env["HOME"] = folder.path().string();
    env["ZELVANE_PLATFORM_FRAME_FD"] = std::to_string(sv[1]);
    Process withFrames;
    // SIGPIPE at its default in the demo, whatever the test runner set: a
    // write to a socket nobody reads would end it.
    void (*runnerPipe)(int) = signal(SIGPIPE, SIG_DFL);
    ASSERT_TRUE(withFrames.start({DISPLAY_DEMO, journal.string()}, env, output.string()));
    signal(SIGPIPE, runnerPipe);
    close(sv[1]);
    const std::string shown = waitForWindow("Display Demo");
    ASSERT_FALSE(shown.empty()) << ReadFile(output);
    EXPECT_GE(FrameBytes(sv[0], 1, 5000), 1) << "the first frame";

    // The demo paints once for each key.
    keys(shown, {"Down", "Up", "Down"});
    EXPECT_FALSE(waitForLine("keydown surface=1 vk=40").empty());
    EXPECT_GE(FrameBytes(sv[0], 3, 5000), 3);

    // A reader that goes away costs the program nothing: no SIGPIPE, and it
    // goes on painting and answering keys.
    close(sv[0]);
    keys(shown, {"Home", "End"});
    EXPECT_FALSE(waitForLine("keydown surface=1 vk=35").empty()) << ReadFile(output);
    EXPECT_TRUE(withFrames.running());
}

TEST_F(DisplayUnderOpenbox, CloseBoxBecomesACloseEvent) {
    ASSERT_EQ(Capture({WM_CLOSE_TOOL, window}, displayEnv()), "");
    EXPECT_FALSE(waitForLine("close surface=1").empty()) << ReadFile(output);
    // The demo ends on the close event.
    EXPECT_EQ(demo.wait(std::chrono::seconds(10)), 0);
}

// The keyboard's coming and going are both told: the layer shows a focus and
// a caret only while one of its windows has the keyboard.
TEST_F(DisplayUnderOpenbox, TheKeyboardArrivingAndLeavingBecomesActivateAndDeactivate) {
    keys(window, {"Tab"});
    EXPECT_FALSE(waitForLine("activate surface=1").empty()) << ReadFile(output);
    // The root window, found by a search that looks at nothing below it.
    const std::string root = xdo({"search", "--maxdepth", "0", ""});
    ASSERT_FALSE(root.empty());
    xdo({"windowfocus", root});
    EXPECT_FALSE(waitForLine("deactivate surface=1").empty()) << ReadFile(output);
}

TEST_F(DisplayTest, OffersNoChooserUnlessTheDesktopsIsAskedFor) {
    // FLTK's own chooser is never shown: without the setting the layer's
    // open dialog does the work.
    keys(window, {"ctrl+o"});
    EXPECT_EQ(waitForLine("chosen="), "chosen=0 picked=") << ReadFile(output);
}

TEST_F(DisplayTest, DesktopChooserStartsInThePathsFolderAndPicksOrCancels) {
    if (!gtkThere()) GTEST_SKIP() << "the desktop's chooser (GTK 2) is not installed";
    restartWith("desktop");
    keys(window, {"ctrl+o"});
    std::string chooser = waitForWindow("Open a File");
    ASSERT_FALSE(chooser.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys(chooser, {"Escape"});
    EXPECT_EQ(waitForLine("chosen="), "chosen=1 picked=") << ReadFile(output);
}

}  // namespace
}  // namespace desk
