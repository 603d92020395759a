// message_box.cpp: MessageBoxA with MB_OK. The layer's own modal dialog: a
// surface titled with the caption, the text as a static (CR LF breaks
// lines), one OK button that is the default, centred on its owner. The
// owner is disabled while the box is open. Enter, Esc, Space on OK, the
// close box and Alt+F4 all end it with IDOK.
#include <algorithm>

#include "user/control.h"
#include "user/layer.h"

namespace user {

namespace {

// Sizes in pixels, from the classic box at dialog base units 6 x 13.
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTitleAllowance = 64;  // the close box and the icon beside the caption
constexpr int kMinTextWidth = 120;
constexpr int kUnownedPosition = 100;
constexpr int kTextId = 0xFFFF;

struct BoxState {
    bool ended = false;
};

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    return lines;
}

INT_PTR CALLBACK MessageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        if (auto *s = static_cast<BoxState *>(controlData(hwnd))) s->ended = true;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

}  // namespace user

using namespace user;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    (void)uType;  // only MB_OK is offered: one button, no icon
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "Error";
    Window *owner = topLevelOf(lookup(hWnd));

    int lineHeight = fontMetrics().height;
    std::vector<std::string> lines = linesOf(text);
    int textWidthPx = kMinTextWidth;
    for (const std::string &line : lines) textWidthPx = std::max(textWidthPx, textWidth(line));
    int textHeight = static_cast<int>(lines.size()) * lineHeight;
    int width = std::max({textWidthPx + 2 * kMargin, kButtonWidth + 2 * kMargin,
                          textWidth(caption) + kTitleAllowance});
    int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

    int x = kUnownedPosition, y = kUnownedPosition;
    if (owner) {
        display::Rect o = display::current().clientOnScreen(owner->surface);
        x = o.left + (o.width() - width) / 2;
        y = o.top + (o.height() - height) / 2;
    }
    x = std::max(x, 0);
    y = std::max(y, 0);

    auto dialog = std::make_unique<DialogData>();
    dialog->proc = MessageBoxProc;
    HWND box = createWindow(dialogClass(), caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
                            display::Rect{x, y, x + width, y + height}, owner ? owner->handle : nullptr, 0,
                            std::move(dialog));
    if (!box) return 0;
    BoxState boxState;
    setControlData(box, &boxState);
    createWindow(findClass(kStaticAtom), text, WS_CHILD | WS_VISIBLE | SS_LEFT | kStaticNoPrefix, 0,
                 display::Rect{kMargin, kMargin, kMargin + textWidthPx, kMargin + textHeight}, box, kTextId);
    int buttonLeft = (width - kButtonWidth) / 2;
    int buttonTop = height - kMargin - kButtonHeight;
    createWindow(findClass(kButtonAtom), "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                 0, display::Rect{buttonLeft, buttonTop, buttonLeft + kButtonWidth, buttonTop + kButtonHeight},
                 box, IDOK);

    ModalOwner modal = beginModal(owner ? owner->handle : nullptr);
    ShowWindow(box, SW_SHOWNORMAL);

    MSG msg;
    bool quit = false;
    while (IsWindow(box) && !boxState.ended) {
        if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
            quit = true;
            break;
        }
        if (!IsDialogMessageA(box, &msg)) DispatchMessageA(&msg);
    }
    if (IsWindow(box)) {
        setControlData(box, nullptr);
        DestroyWindow(box);
    }
    endModal(modal);
    // The quit request belongs to the loop outside the box.
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    return IDOK;
}
