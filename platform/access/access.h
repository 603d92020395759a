// access.h: the program's windows for the desktop's screen readers, through
// ATK and the AT-SPI bridge. The start-up code calls this once the desktop
// display is open; the headless display never starts it.
//
// Nothing is loaded at start: in a desktop session (one with a session bus)
// that does not refuse it with NO_AT_BRIDGE=1, as the desktop's toolkits
// read that, the program loads the module zelvane-access.so with ATK, GLib
// and the bridge once its first wait for input has lasted 200 ms (the
// window is up and painted by then), from beside the
// program, else from where it is installed or was built. The bridge's
// traffic is then served from the display's wait for input
// (display::WaitSource): one thread, and nothing answered from inside a
// window procedure. While the program waits for the engine it answers no
// one, as it answers no input.
#pragma once

namespace accessibility {

void startOnDesktop();

}  // namespace accessibility
