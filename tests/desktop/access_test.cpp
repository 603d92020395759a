// ZELVANE.EXE as a screen reader meets it: the program on an X server of
// each test's own, with a D-Bus session and an accessibility bus of its own
// (dbus-run-session, at-spi2-core's bus launcher), read and driven through
// AT-SPI by a pyatspi client (access_client.py) that plays one scene.
// Machines without them skip.
#include <gtest/gtest.h>

#include <unistd.h>

#include "harness.h"

namespace desk {
namespace {

const char *const kBusLauncher = "/usr/libexec/at-spi-bus-launcher";

// The Python that has pyatspi: the system's, before one a user put first on PATH.
std::string SystemPython() {
    if (access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
    return FindOnPath("python3");
}

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string python = SystemPython();
        if (FindOnPath("dbus-run-session").empty() || ::access(kBusLauncher, X_OK) != 0)
            GTEST_SKIP() << "dbus or at-spi2-core is not installed";
        if (python.empty() || FindOnPath("xdotool").empty()) GTEST_SKIP() << "python3 or xdotool is not installed";
        int code = -1;
        Capture({python, "-c", "import pyatspi"}, {}, &code);
        if (code != 0) GTEST_SKIP() << "python3-pyatspi is not installed";
        std::string why;
        // A server of its own: the bus launcher leaves its address on the
        // screen's root window, which must not lead the next test astray.
        if (!server.start(why)) GTEST_SKIP() << why;
        app = folder.path() / "app";
        books = folder.path() / "books";
        for (const fs::path &p : {app, books, folder.path() / "home", folder.path() / "tmp", folder.path() / "empty"})
            fs::create_directory(p);
        fs::copy_file(ZELVANE_EXE, app / "ZELVANE.EXE");
        // The test engine writes these messages for either journal.
        for (const char *name : {"a.jnl", "b.jnl"})
            WriteFile(books / name, "write-text first line\\r\\nsecond line\\r\\n\n");
        // The last pick, which the Add dialog opens at, then the list.
        const std::string a = (books / "a.jnl").string(), b = (books / "b.jnl").string();
        WriteFile(app / "ZELVANE.CFG", a + "\r\n" + a + "\r\n" + b + "\r\n");
        pythonPath = python;
    }

    // Plays a scene; its report is the failure message.
    void play(const std::string &scene, bool withEngine = true) {
        if (withEngine) fs::copy_file(TEST_ENGINE, app / "VURN.EXE");
        Env env;
        env["DISPLAY"] = server.display();
        env["HOME"] = (folder.path() / "home").string();
        env["TMPDIR"] = (folder.path() / "tmp").string();
        env["ZELVANE_PLATFORM_FILE_CHOOSER"] = "";
        env["ZELVANE_TEST_BOOKS"] = books.string();
        env["ZELVANE_TEST_LOG"] = (folder.path() / "program.txt").string();
        // No engine anywhere but beside the program.
        env["ZELVANE_TEST_PROGRAM_PATH"] = (folder.path() / "empty").string();
        env["AT_SPI_BUS_ADDRESS"] = "";
        env["NO_AT_BRIDGE"] = "";
        int code = -1;
        const std::string report =
            Capture({"dbus-run-session", "--", pythonPath, ACCESS_CLIENT, scene, (app / "ZELVANE.EXE").string()}, env,
                    &code, std::chrono::seconds(90));
        if (code == 77) GTEST_SKIP() << report;
        EXPECT_EQ(code, 0) << report << "\nprogram: " << ReadFile(folder.path() / "program.txt");
    }

    XServer server;
    TempFolder folder;
    fs::path app, books;
    std::string pythonPath;
};

TEST_F(AccessTest, TheMainWindowsTreeHasItsRolesNamesAndStates) { play("tree"); }

TEST_F(AccessTest, TabIsHeardAsAFocusEventOnTheControlThatHasTheFocus) { play("focus"); }

TEST_F(AccessTest, AnEntrySelectedThroughSelectionEnablesPost) { play("select"); }

TEST_F(AccessTest, PostPressedThroughActionShowsTheHeadingAndMessagesReadThroughText) { play("post"); }

TEST_F(AccessTest, TheAddDialogsTreeHoldsItsFileList) { play("add"); }

TEST_F(AccessTest, TheMissingEngineBoxIsAnAlertWithItsTextAndOk) { play("alert", false); }

TEST_F(AccessTest, TheMessagesContextMenuIsAMenuWhoseItemIsChosenThroughAction) { play("menu"); }

}  // namespace
}  // namespace desk
