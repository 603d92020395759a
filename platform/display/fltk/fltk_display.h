// fltk_display.h: the desktop display, one FLTK window per surface.
//
// This folder is the only place that includes FLTK or X11 headers; the rest
// of the platform sees the desktop through display::Display alone, and the
// open dialog also through display::FileChooser, which this display offers.
//
// Environment variables of the platform (read when the display opens):
//   ZELVANE_PLATFORM_FILE_CHOOSER=desktop
//                                       use the desktop's (GTK) file chooser,
//                                       where there is one, in place of the
//                                       layer's open dialog; it opens the
//                                       folder of the start path with no
//                                       file chosen
//   ZELVANE_PLATFORM_DUMP=<folder>      after every change that is shown,
//                                       write what each surface shows into
//                                       the folder: surfaces.txt (titles,
//                                       places, sizes, the texts on screen)
//                                       and surface-<id>.ppm/.png (pixels)
//   ZELVANE_PLATFORM_FRAME_FD=<n>       write one byte to descriptor n when
//                                       a painted frame reaches the screen:
//                                       for every frame when n is a socket,
//                                       else for the first, then close it
//                                       (benchmarks)
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

namespace display {

// Opens the X display named by DISPLAY and the desktop display on it. Returns
// nullptr, with the reason in `whyNot`, when no X display can be opened.
std::unique_ptr<Display> OpenDesktopDisplay(std::string &whyNot);

}  // namespace display
