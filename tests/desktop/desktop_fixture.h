// desktop_fixture.h: one Xvfb server for a whole suite, and the xdotool calls
// the desktop tests make. A machine without Xvfb or xdotool skips the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"

namespace desk {

class DesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServer(false); }
    static void TearDownTestSuite();
    // The suite's Xvfb, with openbox managing it when asked.
    static void StartServer(bool windowManager);
    void SetUp() override;

    // xdotool on our server; returns its output with the last newline cut.
    std::string xdo(const std::vector<std::string> &args, int *code = nullptr);
    // The id of the first window whose whole name is `title`, waiting up to
    // `seconds` for it; empty when none came.
    std::string waitForWindow(const std::string &title, int seconds = 10);
    bool windowGone(const std::string &title);
    // Gives the window the keyboard (a window manager would), then types.
    void keys(const std::string &window, const std::vector<std::string> &keyNames);
    // Types UTF-8 text through the keyboard (XTEST), mapping a spare key to
    // each character the keyboard lacks, as an input method would type it.
    void typeText(const std::string &window, const std::string &utf8);
    Env displayEnv() const;
    // The numbers of a window's 32-bit property, as xprop reads them; empty
    // when the window has no such property or xprop is missing.
    std::vector<long> propertyNumbers(const std::string &window, const std::string &property);
    // A server of the test's own (one it means to stop) in place of the
    // suite's, for everything above; empty for the suite's.
    std::string ownDisplay;

    static std::unique_ptr<XServer> server;
    static std::string skipReason;
};

// The tests of `Fixture` on a server that openbox manages, as a user's
// desktop would: for what a window manager takes part in (focus,
// activation, modal boxes, title bars).
template <class Fixture>
class UnderWindowManager : public Fixture {
public:
    static void SetUpTestSuite() { DesktopTest::StartServer(true); }
};

}  // namespace desk
