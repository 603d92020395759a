// no_screen.h: what the layer does when nothing can be shown: the plain wait
// for a descriptor, and the display it puts in place of one whose screen has
// gone.
#pragma once

#include "display/display.h"

namespace user {

// Waits until `fd` is readable, a signal's interruption aside: the wait for a
// started program where there is nothing to show meanwhile.
void waitReadable(int fd);

// A display that shows nothing and takes no input, for the last steps of a
// program whose screen has gone.
display::Display &lostDisplay();

}  // namespace user
