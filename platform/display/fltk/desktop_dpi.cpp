// The desktop's resolution (desktop_dpi.h).
#include "desktop_dpi.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <string_view>

namespace display::fltk {

namespace {

constexpr int kClassic = 96;

// A figure as "192" or "144.5", blanks around it allowed; read by hand so
// that the locale's decimal separator does not matter. 0 when it is none.
double ParseFigure(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\0')) text.remove_suffix(1);
    double value = 0, scale = 0;
    bool digits = false;
    for (char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
            if (value > 1e6) return 0;
        } else {
            return 0;
        }
    }
    return digits ? value : 0;
}

}  // namespace

int XftDpiSetting(const char *resources) {
    if (!resources || !*resources) return 0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return 0;
    char *type = nullptr;
    XrmValue value{};
    int dpi = 0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = static_cast<int>(std::lround(ParseFigure(std::string_view(value.addr, value.size))));
    XrmDestroyDatabase(database);
    return dpi;
}

int ChooseDpi(int setting, float serverDpi) {
    if (setting > 0) return setting < kLowestDpi ? kLowestDpi : setting > kHighestDpi ? kHighestDpi : setting;
    // A server that reports nonsense (0, or a wild figure from a missing
    // monitor size) gets the classic 96.
    const int server = static_cast<int>(serverDpi + 0.5f);
    return server < kLowestDpi || server > kHighestDpi ? kClassic : server;
}

}  // namespace display::fltk
