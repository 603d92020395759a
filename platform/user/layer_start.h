// layer_start.h: what the window layer hooks up before a program runs.
#pragma once

namespace user {

// Has the kernel's wait for a started program (WaitForSingleObject without a
// time limit) keep the windows alive through the display in use: their last
// image, a busy cursor, input kept for later; and has a display that loses
// its screen end the session. The start-up code calls it once the display is
// installed; a test calls it where it waits for programs while windows are
// shown.
void startLayer();

}  // namespace user
