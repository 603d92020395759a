// The resolution the desktop display draws for: the desktop's Xft.dpi
// setting as the RESOURCE_MANAGER property holds it, else the server's
// figure. Needs no X server: resource strings are parsed on their own.
#include <gtest/gtest.h>

#include "desktop_dpi.h"

namespace display::fltk {
namespace {

TEST(DesktopDpi, XftDpiIsReadFromTheResourceString) {
    struct Case {
        const char *resources;
        int dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},                          // as xrdb -query prints it
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120.6\n", 121},                         // settings daemons may write a fraction
        {"*dpi: 168\n", 168},                              // a looser binding matches too
        {"Xft*dpi: 110\nXft.dpi: 130\n", 130},             // the tighter binding wins
        {"xterm*faceSize: 11\n", 0},                       // no setting
        {"Xft.dpi: ninety-six\n", 0},                      // not a figure
        {"Xft.dpi: 96dpi\n", 0},
        {"Xft.dpi:\n", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(XftDpiSetting(c.resources), c.dpi) << (c.resources ? c.resources : "null");
}

TEST(DesktopDpi, TheSettingGoesBeforeTheServersFigure) {
    struct Case {
        int setting;
        float server;
        int dpi;
    } cases[] = {
        {192, 96, 192},  // the usual HiDPI set-up: the server says 96
        {96, 144, 96},   // the user's setting holds either way
        {0, 144, 144},   // no setting: the server's figure
        {0, 100.4f, 100},
        {0, 0, 96},      // a server that knows no size
        {0, 1000, 96},   // nor a sensible one
        {384, 96, 288},  // a setting beyond what the program draws is held to its range
        {50, 96, 72},
    };
    for (const Case &c : cases) EXPECT_EQ(ChooseDpi(c.setting, c.server), c.dpi) << c.setting << " " << c.server;
}

}  // namespace
}  // namespace display::fltk
