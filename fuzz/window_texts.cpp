// Any bytes as the main window's two texts, through the window layer: the
// input up to its first NUL becomes the message box's text, and each
// NUL-separated piece after it an entry of the sorted journal list. The
// dialog is the program's pair of controls with the program's styles, on
// the headless display; it is painted, and the keys a user would press move
// through the list and the messages. Both controls give back exactly the
// bytes they were given, and the list's selection stays inside the list.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <win32.h>

#include "display/headless.h"
#include "fuzz_check.h"
#include "user/layer.h"

namespace {

constexpr int kList = 100;
constexpr int kMessages = 102;

void PutWord(std::vector<BYTE> &out, unsigned v) {
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}
void PutDword(std::vector<BYTE> &out, unsigned long v) {
    PutWord(out, static_cast<unsigned>(v & 0xFFFF));
    PutWord(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}
void PutText(std::vector<BYTE> &out, std::string_view text) {
    for (unsigned char c : text) PutWord(out, c);
    PutWord(out, 0);
}
void AlignToDword(std::vector<BYTE> &out) {
    while (out.size() % 4) out.push_back(0);
}
void PutItem(std::vector<BYTE> &out, DWORD style, short x, short y, short cx, short cy, int id, unsigned atom) {
    AlignToDword(out);
    PutDword(out, style | WS_CHILD | WS_VISIBLE);
    PutDword(out, 0);
    for (short v : {x, y, cx, cy}) PutWord(out, static_cast<unsigned short>(v));
    PutWord(out, static_cast<unsigned>(id));
    PutWord(out, 0xFFFF);
    PutWord(out, atom);
    PutText(out, "");
    PutWord(out, 0);  // no creation data
}

// The journal list and the message box where the program's window has them.
const std::vector<BYTE> &TwoControlsTemplate() {
    static const std::vector<BYTE> bytes = [] {
        std::vector<BYTE> t;
        PutDword(t, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
        PutDword(t, 0);
        PutWord(t, 2);
        for (short v : {51, 24, 212, 234}) PutWord(t, static_cast<unsigned short>(v));
        PutWord(t, 0);  // no menu
        PutWord(t, 0);  // the dialog manager's own class
        PutText(t, "Texts");
        PutItem(t, LBS_SORT | WS_VSCROLL | WS_TABSTOP, 10, 17, 192, 100, kList, 0x83);
        PutItem(t, ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_TABSTOP, 10, 134, 192, 60,
                kMessages, 0x81);
        return t;
    }();
    return bytes;
}

INT_PTR CALLBACK TextsDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Through the list and over to the messages, as a user reads them.
void ScriptKeys(display::Headless &screen) {
    display::KeyModifiers shift, ctrl;
    shift.shift = true;
    ctrl.ctrl = true;
    for (int vk : {VK_DOWN, VK_NEXT, VK_END, VK_UP, VK_PRIOR, VK_HOME}) screen.key(vk);
    screen.type('j');
    screen.key(VK_TAB);
    for (int vk : {VK_NEXT, VK_DOWN, VK_END, VK_PRIOR, VK_HOME}) screen.key(vk);
    screen.key(VK_END, 0, ctrl);
    screen.key(VK_HOME, 0, shift);
    // The loop sees the quit once the display has handed over one more
    // event: a Shift press, which the controls ignore.
    screen.call([] { PostQuitMessage(0); });
    screen.keyDown(VK_SHIFT);
}

std::string TextOf(HWND control) {
    const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    FUZZ_CHECK(length >= 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
    FUZZ_CHECK(got == length);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::vector<std::string> EntriesOf(HWND list) {
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    FUZZ_CHECK(count >= 0);
    std::vector<std::string> entries;
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        FUZZ_CHECK(length >= 0);
        std::string entry(static_cast<std::size_t>(length) + 1, '\0');
        FUZZ_CHECK(SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data())) ==
                   length);
        FUZZ_CHECK(entry[static_cast<std::size_t>(length)] == '\0');
        entry.resize(static_cast<std::size_t>(length));
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string messages(input.substr(0, end));
    std::vector<std::string> pieces;
    for (std::size_t at = end + 1; at <= input.size();) {
        const std::size_t next = std::min(input.find('\0', at), input.size());
        pieces.emplace_back(input.substr(at, next - at));
        at = next + 1;
    }

    display::Headless screen;
    display::install(&screen);
    user::resetLayer();

    const std::vector<BYTE> &bytes = TwoControlsTemplate();
    HWND dlg = user::createDialogFromTemplate(GetModuleHandleA(nullptr), bytes.data(), bytes.size(), nullptr,
                                              TextsDlgProc, 0);
    FUZZ_CHECK(dlg != nullptr);
    HWND list = GetDlgItem(dlg, kList);
    HWND box = GetDlgItem(dlg, kMessages);
    FUZZ_CHECK(list && box);

    SetWindowTextA(box, messages.c_str());
    std::vector<std::string> added;
    for (const std::string &piece : pieces) {
        if (SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(piece.c_str())) >= 0) added.push_back(piece);
    }
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
    SetFocus(list);
    ScriptKeys(screen);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0))
        if (!IsDialogMessageA(dlg, &msg)) DispatchMessageA(&msg);
    FUZZ_CHECK(IsWindow(dlg));
    FUZZ_CHECK(screen.failures().empty());

    FUZZ_CHECK(TextOf(box) == messages);
    std::vector<std::string> entries = EntriesOf(list);
    std::sort(entries.begin(), entries.end());
    std::sort(added.begin(), added.end());
    FUZZ_CHECK(entries == added);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    FUZZ_CHECK(selected >= -1 && selected < static_cast<LRESULT>(entries.size()));

    DestroyWindow(dlg);
    user::resetLayer();
    display::install(nullptr);
    return 0;
}
