// process_wait.h: how a wait for a started program lets the window layer
// keep the screen alive. The kernel knows nothing of windows; the layer
// hands it a service when it starts, and WaitForSingleObject uses it for
// every wait without a time limit.
#pragma once

namespace platform::kernel {

// Called while a program still runs: returns once `ended`, a descriptor that
// becomes readable when the program has ended, is readable. It must not run
// any of the program's code.
using WaitService = void (*)(int ended);
void SetWaitService(WaitService service);

}  // namespace platform::kernel
