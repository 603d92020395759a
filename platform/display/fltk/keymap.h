// keymap.h: FLTK's key numbers as Win32 virtual-key codes.
#pragma once

namespace display::fltk {

// The virtual-key code of an FLTK key (Fl::event_key()), by the US layout for
// the punctuation keys; 0 for a key that has none.
int VirtualKeyOf(int fltkKey);

}  // namespace display::fltk
