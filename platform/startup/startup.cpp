// The platform's start-up code: what the C runtime of a Windows GUI program
// does before and after WinMain. It opens the desktop display, hands WinMain
// its four arguments, and ends the process with WinMain's result after the
// standard exit processing (functions registered with atexit, every stream
// flushed and closed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <win32.h>

#include "access.h"
#include "display/display.h"
#include "kernel/code_page.h"
#include "fltk_display.h"
#include "user/layer_start.h"

// The program's entry, defined by the program.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

namespace {

// The command line less the program's own name: here the arguments the
// program was started with, joined by blanks.
std::string CommandTail(int argc, char **argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    return tail;
}

// The show command the starter prescribed, or SW_SHOWDEFAULT when it
// prescribed none.
int StartupShowCommand() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

int main(int argc, char **argv) {
    // The texts' code page follows the user's locale, before the display
    // opens: its input method and compose sequences follow the locale too.
    platform::SetCodePage(platform::CodePageOfLocale());
    std::string whyNot;
    // The display lives until the process ends: windows may be shown to the
    // last moment, and exit processing must not run into a closed display.
    static std::unique_ptr<display::Display> desktop = display::OpenDesktopDisplay(whyNot);
    if (!desktop) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 && argv[0] ? argv[0] : "ZELVANE.EXE", whyNot.c_str());
        return 1;
    }
    display::install(desktop.get());
    user::startLayer();
    // Screen readers can read the windows once the program waits for input.
    accessibility::startOnDesktop();

    std::string commandTail = CommandTail(argc, argv);
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandTail.data(), StartupShowCommand());
    std::fflush(nullptr);
    std::exit(result);
}
