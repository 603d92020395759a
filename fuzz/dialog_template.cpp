// The dialog manager over any template bytes: CreateDialogParamA's parsing
// and creation, then a paint and a few keys through the dialog's keyboard
// interface, on the headless display. A template may be refused; nothing
// may read outside it or leave the layer broken.
#include <cstdint>

#include <win32.h>

#include "display/headless.h"
#include "fuzz_check.h"
#include "user/layer.h"

namespace {

// A private dialog class under the program's own class name, so that
// templates naming a class by text find one besides the four controls',
// and the program's own template is a seed as it stands.
const char kFuzzClass[] = "ZELVANECLASS";

INT_PTR CALLBACK FuzzDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void RegisterFuzzClass() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kFuzzClass;
    RegisterClassA(&wc);
}

// The keys a user would try on a dialog: through the tab stops and back,
// the arrows, a mnemonic, Space, Enter and Esc; then the loop ends.
void ScriptKeys(display::Headless &screen) {
    display::KeyModifiers shift, alt;
    shift.shift = true;
    alt.alt = true;
    screen.key(VK_TAB);
    screen.key(VK_TAB, 0, shift);
    screen.key(VK_DOWN);
    screen.key(VK_RIGHT);
    screen.key('A', 'a', alt);
    screen.type('x');
    screen.key(VK_SPACE, ' ');
    screen.key(VK_RETURN, '\r');
    screen.key(VK_ESCAPE, 0x1B);
    screen.call([] { PostQuitMessage(0); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    display::Headless screen;
    display::install(&screen);
    user::resetLayer();
    RegisterFuzzClass();

    HWND dlg = user::createDialogFromTemplate(GetModuleHandleA(nullptr), data, size, nullptr, FuzzDlgProc, 0);
    if (dlg) {
        FUZZ_CHECK(IsWindow(dlg));
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
        ScriptKeys(screen);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0))
            if (!IsDialogMessageA(dlg, &msg)) DispatchMessageA(&msg);
        if (IsWindow(dlg)) DestroyWindow(dlg);
    }

    user::resetLayer();
    display::install(nullptr);
    return 0;
}
