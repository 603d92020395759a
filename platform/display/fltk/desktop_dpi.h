// desktop_dpi.h: the resolution the desktop asks its programs to draw for.
//
// A desktop's settings (its settings daemon, or the user's ~/.Xresources)
// put the figure in the Xft.dpi X resource, which toolkits follow; the X
// server's own figure comes from the monitor's size, which a HiDPI set-up
// usually leaves at 96. Both are read once, when the display opens: a change
// of the setting while the program runs shows at its next start.
#pragma once

namespace display::fltk {

// Dots per inch the program draws for, from the lowest to the highest.
constexpr int kLowestDpi = 72;
constexpr int kHighestDpi = 288;

// Xft.dpi in an X resource string, as the RESOURCE_MANAGER property holds
// it, rounded to a whole figure; 0 when it is missing or not a number.
int XftDpiSetting(const char *resources);

// The desktop's setting when there is one (held to the range above), else
// the server's figure when it is sensible, else the classic 96.
int ChooseDpi(int setting, float serverDpi);

}  // namespace display::fltk
