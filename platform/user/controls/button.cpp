// button.cpp: the push button (class "BUTTON", BS_PUSHBUTTON and
// BS_DEFPUSHBUTTON). It is pressed by the mouse (clicked when released over
// it) or by Space (clicked when Space comes up), and tells its parent with
// WM_COMMAND / BN_CLICKED.
#include "user/controls/control.h"

namespace user {

namespace {

constexpr DWORD kButtonTypeMask = 0x0F;
constexpr int kFocusInset = 4;  // the focus rectangle's distance inside the button, at 96 DPI

struct ButtonState {
    bool pushed = false;     // drawn pressed
    bool mouseDown = false;  // the left button went down on it
    bool spaceDown = false;  // Space went down while it had the focus
};

ButtonState *stateOf(HWND hwnd) { return static_cast<ButtonState *>(controlData(hwnd)); }

bool isDefault(HWND hwnd) { return (styleOf(hwnd) & kButtonTypeMask) == BS_DEFPUSHBUTTON; }

// Whether the button wears the default button's frame: in a dialog, the
// frame shows which button Enter presses.
bool drawnAsDefault(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!isDialog(parent)) return isDefault(hwnd);
    return dialogEnterButton(parent) == hwnd;
}

// A push button's focus coming or going moves the frame to or from the
// dialog's default button, which repaints too.
void repaintDialogDefault(HWND hwnd) {
    const DWORD type = styleOf(hwnd) & kButtonTypeMask;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return;
    HWND button = dialogDefaultButton(GetParent(hwnd));
    if (button && button != hwnd) InvalidateRect(button, nullptr, TRUE);
}

// Whether the pointer of a mouse message is over the button.
bool isOver(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void setPushed(HWND hwnd, ButtonState *s, bool pushed) {
    if (s->pushed == pushed) return;
    s->pushed = pushed;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void paintButton(HWND hwnd) {
    ButtonState *s = stateOf(hwnd);
    RECT client{};
    const bool exists = GetClientRect(hwnd, &client) != FALSE;
    display::Canvas &canvas = beginPaint(hwnd);
    if (exists && s) {
        const std::string text = ownText(hwnd);
        display::Rect r{0, 0, client.right, client.bottom};
        canvas.fill(r, display::kButtonFace);
        const int ring = edgeRing();
        if (drawnAsDefault(hwnd)) {
            // The default button wears a black frame, one ring wide, around its edge.
            canvas.fill({r.left, r.top, r.right, r.top + ring}, display::kDarkShadow);
            canvas.fill({r.left, r.bottom - ring, r.right, r.bottom}, display::kDarkShadow);
            canvas.fill({r.left, r.top, r.left + ring, r.bottom}, display::kDarkShadow);
            canvas.fill({r.right - ring, r.top, r.right, r.bottom}, display::kDarkShadow);
            r = {r.left + ring, r.top + ring, r.right - ring, r.bottom - ring};
        }
        display::drawEdge(canvas, r, s->pushed ? display::Edge::Pressed : display::Edge::Raised, ring);
        std::string shown = withoutPrefixes(text);
        int offset = s->pushed ? ring : 0;
        int x = r.left + (r.width() - textWidth(shown)) / 2 + offset;
        int y = r.top + (r.height() - fontMetrics().height) / 2 + offset;
        display::Color color = IsWindowEnabled(hwnd) ? display::kWindowText : display::kGrayText;
        drawMnemonicText(canvas, x, y, text, color, true);
        if (GetFocus() == hwnd) {
            const int inset = scaledPixels(kFocusInset) - ring;
            display::drawFocusRect(canvas,
                                   display::Rect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset},
                                   display::kWindowText, GetSystemMetrics(SM_CXFOCUSBORDER));
        }
    }
    endPaint(hwnd);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState *s = stateOf(hwnd);
    switch (message) {
    case WM_NCCREATE:
        setControlData(hwnd, new ButtonState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        delete s;
        setControlData(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (isDefault(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_PAINT:
        paintButton(hwnd);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (!(s = stateOf(hwnd))) return 0;
        s->mouseDown = true;
        setPushed(hwnd, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->mouseDown) setPushed(hwnd, s, isOver(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (s && s->mouseDown) {
            bool over = isOver(hwnd, lParam);
            s->mouseDown = false;
            setPushed(hwnd, s, false);
            if (over) notifyParent(hwnd, BN_CLICKED);
        }
        return 0;
    case WM_KEYDOWN:
        if (s && wParam == VK_SPACE && !s->mouseDown) {
            s->spaceDown = true;
            setPushed(hwnd, s, true);
        }
        return 0;
    case WM_KEYUP:
        if (s && wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            setPushed(hwnd, s, false);
            notifyParent(hwnd, BN_CLICKED);
        }
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        repaintDialogDefault(hwnd);
        return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // Whatever was half pressed comes up without a click.
        if (s) {
            s->spaceDown = false;
            s->mouseDown = false;
            setPushed(hwnd, s, false);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        if (message == WM_KILLFOCUS) repaintDialogDefault(hwnd);
        return 0;
    case BM_GETSTATE:
        return (s && s->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (s) setPushed(hwnd, s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = styleOf(hwnd);
        setWindowStyle(hwnd, (style & ~kButtonTypeMask) | (static_cast<DWORD>(wParam) & kButtonTypeMask));
        return 0;
    }
    case BM_CLICK:
        // A disabled button gives no command, from the keyboard or from code.
        if (IsWindowEnabled(hwnd)) notifyParent(hwnd, BN_CLICKED);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace user
