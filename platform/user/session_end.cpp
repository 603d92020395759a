// session_end.cpp: the end of a session.
//
// SIGTERM and SIGHUP (the desktop's logout, a shutdown, a closed terminal),
// SIGINT (Ctrl+C in the terminal that started the program) and a lost
// display connection end the program as the end of a Windows
// session does: every top-level window is asked (WM_QUERYENDSESSION) and
// told (WM_ENDSESSION), so that the program saves what it must, and the
// process ends. A signal is only noted where it arrives; the message loop
// acts on it when it next looks for a message, so a running posting ends
// first. A program started with SIGINT ignored (a background job of a
// shell) keeps it ignored, as such jobs expect.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include "kernel/process_wait.h"

#include "user/layer.h"
#include "user/layer_start.h"
#include "user/no_screen.h"

namespace user {

namespace {

volatile sig_atomic_t sessionEndAsked = 0;
int wakePipe[2] = {-1, -1};
bool endWhateverTheAnswer = false;  // the display has gone: no window can refuse
bool sessionOver = false;           // the windows have been told; the process ends
int busyWaitEnded = -1;  // the descriptor of the wait for a program in progress

// The signals that end a session, and what each did before the watch began.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction foundActions[std::size(kEndSignals)];
bool watching = false;

void onEndSignal(int) {
    int saved = errno;
    sessionEndAsked = 1;
    if (wakePipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wakePipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// Asks and tells every top-level window; true when none refused.
bool endSessionOfWindows() {
    bool ending = true;
    std::vector<HWND> tops = topLevelWindows();
    for (HWND top : tops)
        if (lookup(top) && !SendMessageA(top, WM_QUERYENDSESSION, 0, 0)) ending = false;
    for (HWND top : tops)
        if (lookup(top)) SendMessageA(top, WM_ENDSESSION, ending ? TRUE : FALSE, 0);
    return ending;
}

// The display has gone: nothing can be shown or asked any more, so the
// session ends whatever a window would answer. Where the display can go on
// (it lost the connection while waiting for a started program), the program
// finishes that step first on a display that shows nothing; otherwise the
// process ends here, once a program being waited for has ended.

void endSessionNow() {
    sessionOver = true;
    endSessionOfWindows();
    std::fflush(nullptr);
    // Straight out: the display's own clean-up at exit would only run into
    // the lost connection.
    std::_Exit(0);
}

void onDisplayLost(bool mayReturn) {
    if (sessionOver) std::_Exit(0);  // the clean-up of a session that has ended
    display::install(&lostDisplay());
    if (mayReturn) {
        endWhateverTheAnswer = true;
        sessionEndAsked = 1;
        return;
    }
    if (busyWaitEnded >= 0) waitReadable(busyWaitEnded);
    endSessionNow();
}

// The kernel's wait for a started program: the windows keep their last
// image, with a busy cursor, and no window procedure runs. Where the screen
// went meanwhile, the program finishes its step showing nothing, and then
// its session ends.
void waitForProgram(int ended) {
    bool shown = true;
    if (display::installed() && !topLevelWindows().empty()) {
        busyWaitEnded = ended;
        shown = display::current().waitWhileBusy(ended);
        busyWaitEnded = -1;
    }
    waitReadable(ended);
    if (!shown) onDisplayLost(true);
}

}  // namespace

void startLayer() {
    platform::kernel::SetWaitService(waitForProgram);
    if (display::installed()) display::current().whenLost([] { onDisplayLost(false); });
}

void watchForSessionEnd() {
    if (watching) return;
    watching = true;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
        sigaction(kEndSignals[i], nullptr, &foundActions[i]);
        if (kEndSignals[i] == SIGINT && foundActions[i].sa_handler == SIG_IGN) continue;
        sigaction(kEndSignals[i], &sa, nullptr);
    }
}

int sessionWakeDescriptor() { return wakePipe[0]; }

void endSessionIfAsked() {
    if (!sessionEndAsked) return;
    sessionEndAsked = 0;
    char drain[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
    }
    if (endWhateverTheAnswer) endSessionNow();
    if (!endSessionOfWindows()) return;
    sessionOver = true;
    std::fflush(nullptr);
    std::exit(0);
}

void resetSessionEndState() {
    if (!watching) return;
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &foundActions[i], nullptr);
    for (int &end : wakePipe) {
        if (end >= 0) close(end);
        end = -1;
    }
    sessionEndAsked = 0;
    endWhateverTheAnswer = false;
    sessionOver = false;
    watching = false;
}

}  // namespace user
