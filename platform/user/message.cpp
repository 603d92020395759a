// message.cpp: sending, posting and retrieving messages, and turning the
// display's input events into the messages Windows would make of them.
//
// GetMessageA looks, in this order, at the posted messages, the quit
// request, the windows that wait for a paint, and only then asks the display
// for the next input event, as Windows does.
//
// Keys: the message's lParam carries, where Windows keeps the scan code
// (bits 16 to 23), the character byte that the key types (0 when it types
// none), and in bits 32 to 55 the bytes after it of a character of several
// (UTF-8). The layer has no keyboard layout of its own; this is how the
// translation in IsDialogMessageA learns which WM_CHARs a key makes.
#include <array>
#include <deque>

#include "user/accessible.h"
#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

constexpr int kVkLButton = 0x01;
constexpr int kVkRButton = 0x02;
constexpr int kVkMButton = 0x04;
constexpr SHORT kKeyDown = static_cast<SHORT>(0x8000);
constexpr SHORT kKeyToggled = 0x0001;
// lParam bits of a key message.
constexpr DWORD kPreviousStateBit = 1u << 30;
constexpr DWORD kRepeatOnce = 1;

struct MessageState {
    std::deque<MSG> posted;
    std::deque<MSG> input;  // keys and clicks taken from the display, not yet retrieved
    bool quitPosted = false;
    int quitCode = 0;
    HWND capture = nullptr;
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
    DWORD lastTime = 0;
    POINT lastPoint{0, 0};
};

MessageState &state() {
    static MessageState s;
    return s;
}

// The deepest visible child under a point of a window's client area, or the
// window itself. A static without SS_NOTIFY lets the mouse through, as
// Windows' statics do.
Window *windowAt(Window *w, int x, int y) {
    constexpr DWORD kStaticNotify = 0x100;  // SS_NOTIFY
    for (HWND child : w->children) {
        Window *c = lookup(child);
        if (!c || !(c->style & WS_VISIBLE) || !c->rect.contains(x, y)) continue;
        if (c->cls && c->cls->system && c->cls->atom == kStaticAtom && !(c->style & kStaticNotify))
            continue;
        return windowAt(c, x - c->rect.left, y - c->rect.top);
    }
    return w;
}

// A point of the surface in a window's client pixels.
POINT toClient(Window *w, int x, int y) {
    POINT p{x, y};
    for (; w && !isTopLevel(*w); w = lookup(w->parent)) {
        p.x -= w->rect.left;
        p.y -= w->rect.top;
    }
    return p;
}

// A point as a mouse message's lParam: signed 16-bit x and y.
LPARAM pointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

WPARAM mouseKeys(const display::Event &e, bool buttonDown) {
    WPARAM keys = buttonDown ? MK_LBUTTON : 0;
    if (state().down[kVkRButton]) keys |= MK_RBUTTON;
    if (state().down[kVkMButton]) keys |= MK_MBUTTON;
    if (e.shift) keys |= MK_SHIFT;
    if (e.ctrl) keys |= MK_CONTROL;
    return keys;
}

void noteModifiers(const display::Event &e) {
    MessageState &s = state();
    s.down[VK_SHIFT] = e.shift;
    s.down[VK_CONTROL] = e.ctrl;
    s.down[VK_MENU] = e.alt;
}

MSG message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const display::Event &e) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = e.time;
    m.pt = state().lastPoint;
    return m;
}

}  // namespace

LPARAM keyParam(DWORD bits, std::string_view typed) {
    static_assert(sizeof(LPARAM) >= 8, "a key's character needs bits 32 to 55 of lParam");
    std::uint64_t param = bits;
    if (!typed.empty()) param |= static_cast<std::uint64_t>(static_cast<unsigned char>(typed[0])) << 16;
    for (std::size_t i = 1; i < typed.size() && i < 4; ++i)
        param |= static_cast<std::uint64_t>(static_cast<unsigned char>(typed[i])) << (32 + 8 * (i - 1));
    return static_cast<LPARAM>(param);
}

std::string typedCharacter(LPARAM lParam) {
    const std::uint64_t param = static_cast<std::uint64_t>(lParam);
    std::string bytes;
    const char first = static_cast<char>((param >> 16) & 0xFF);
    if (!first) return bytes;
    bytes += first;
    for (int shift = 32; shift < 56; shift += 8)
        if (const char next = static_cast<char>((param >> shift) & 0xFF)) bytes += next;
        else break;
    return bytes;
}

namespace {

// A key's press or release in the key state; answers whether it was down before.
bool noteKey(const display::Event &e) {
    MessageState &s = state();
    bool isDown = e.kind == display::Event::Kind::KeyDown;
    int vk = e.vk & 0xFF;
    bool wasDown = s.down[static_cast<std::size_t>(vk)];
    noteModifiers(e);
    if (isDown && !wasDown) s.toggled[static_cast<std::size_t>(vk)] = !s.toggled[static_cast<std::size_t>(vk)];
    s.down[static_cast<std::size_t>(vk)] = isDown;
    if (vk == VK_MENU) s.down[VK_MENU] = isDown;
    return wasDown;
}

bool translateKey(const display::Event &e, Window *top, MSG &out) {
    bool isDown = e.kind == display::Event::Kind::KeyDown;
    int vk = e.vk & 0xFF;
    bool wasDown = noteKey(e);
    if (!top || !acceptsInput(top->handle)) return false;
    HWND target = GetFocus();
    if (!target || topLevelOf(lookup(target)) != top || !acceptsInput(target)) target = top->handle;
    bool system = e.alt || vk == kVkF10 || vk == VK_MENU;
    UINT msg = isDown ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    DWORD bits = kRepeatOnce;
    if (e.alt) bits |= static_cast<DWORD>(KF_ALTDOWN) << 16;
    if (!isDown) bits |= (static_cast<DWORD>(KF_UP) << 16) | kPreviousStateBit;
    else if (wasDown) bits |= kPreviousStateBit;
    out = message(target, msg, static_cast<WPARAM>(vk), keyParam(bits, e.typed()), e);
    return true;
}

// The right button: WM_RBUTTONDOWN and WM_RBUTTONUP to the window under the
// pointer (or the one that holds the left button's capture); the up is what
// the default procedure turns into WM_CONTEXTMENU.
bool translateRightButton(const display::Event &e, Window *top, MSG &out) {
    MessageState &s = state();
    const bool down = e.kind == display::Event::Kind::MouseDown;
    s.down[kVkRButton] = down;
    Window *target = lookup(s.capture);
    if (!target || topLevelOf(target) != top) target = windowAt(top, e.x, e.y);
    if (!acceptsInput(target->handle)) return false;
    if (down && activeWindow() != top->handle) {
        activate(top->handle);
        if (!lookup(target->handle)) return false;
    }
    POINT p = toClient(target, e.x, e.y);
    LPARAM point = pointParam(p.x, p.y);
    out = message(target->handle, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, mouseKeys(e, s.down[kVkLButton]), point, e);
    return true;
}

// The virtual key of the event's mouse button, whose state `down` keeps.
int buttonKey(const display::Event &e) {
    switch (e.button) {
    case display::Event::Button::Right: return kVkRButton;
    case display::Event::Button::Middle: return kVkMButton;
    default: return kVkLButton;
    }
}

// The middle button: WM_MBUTTONDOWN and WM_MBUTTONUP to the window under the
// pointer (an edit control pastes the primary selection there). It takes no
// capture.
bool translateMiddleButton(const display::Event &e, Window *top, MSG &out) {
    MessageState &s = state();
    const bool down = e.kind == display::Event::Kind::MouseDown;
    s.down[kVkMButton] = down;
    Window *target = windowAt(top, e.x, e.y);
    if (!acceptsInput(target->handle)) return false;
    if (down && activeWindow() != top->handle) {
        activate(top->handle);
        if (!lookup(target->handle)) return false;
    }
    POINT p = toClient(target, e.x, e.y);
    out = message(target->handle, down ? WM_MBUTTONDOWN : WM_MBUTTONUP, mouseKeys(e, s.down[kVkLButton]),
                  pointParam(p.x, p.y), e);
    return true;
}

// WM_MOUSEWHEEL for `target`: the keys and the turn, and the pointer on the screen.
MSG wheelMessage(HWND target, const display::Event &e) {
    MessageState &s = state();
    WPARAM wParam = MAKEWPARAM(static_cast<WORD>(mouseKeys(e, s.down[kVkLButton])),
                               static_cast<WORD>(static_cast<short>(e.wheelDelta)));
    return message(target, WM_MOUSEWHEEL, wParam,
                   MAKELPARAM(static_cast<WORD>(s.lastPoint.x), static_cast<WORD>(s.lastPoint.y)), e);
}

bool translateMouse(const display::Event &e, Window *top, MSG &out) {
    MessageState &s = state();
    noteModifiers(e);
    if (!top) return false;
    if (e.kind == display::Event::Kind::Wheel) {
        // The wheel turns what is under the pointer, focused or not; what
        // does not scroll passes the turn up to its parent.
        HWND target = windowAt(top, e.x, e.y)->handle;
        if (!acceptsInput(target)) return false;
        out = wheelMessage(target, e);
        return true;
    }
    if (e.button == display::Event::Button::Right && e.kind != display::Event::Kind::MouseMove)
        return translateRightButton(e, top, out);
    if (e.button == display::Event::Button::Middle && e.kind != display::Event::Kind::MouseMove)
        return translateMiddleButton(e, top, out);
    Window *target = nullptr;
    Window *captured = lookup(s.capture);
    if (captured && topLevelOf(captured) == top) {
        target = captured;
    } else {
        s.capture = nullptr;
        target = windowAt(top, e.x, e.y);
    }
    UINT msg = WM_MOUSEMOVE;
    bool buttonDown = s.down[kVkLButton];
    switch (e.kind) {
    case display::Event::Kind::MouseDown:
        buttonDown = true;
        s.down[kVkLButton] = true;
        msg = (e.clicks >= 2 && target->cls && (target->cls->system || (target->cls->style & 0x0008)))
                  ? WM_LBUTTONDBLCLK  // system classes and CS_DBLCLKS classes hear double clicks
                  : WM_LBUTTONDOWN;
        break;
    case display::Event::Kind::MouseUp:
        buttonDown = false;
        s.down[kVkLButton] = false;
        msg = WM_LBUTTONUP;
        s.capture = nullptr;
        break;
    default:
        break;
    }
    if (!acceptsInput(target->handle)) return false;
    if (e.kind == display::Event::Kind::MouseDown) {
        // The window pressed on hears the mouse until the button comes up.
        s.capture = target->handle;
        if (activeWindow() != top->handle) activate(top->handle);
        if (!lookup(target->handle)) return false;
    }
    POINT p = toClient(target, e.x, e.y);
    out = message(target->handle, msg, mouseKeys(e, buttonDown),
                  pointParam(p.x, p.y), e);
    return true;
}

bool isKey(const display::Event &e) {
    return e.kind == display::Event::Kind::KeyDown || e.kind == display::Event::Kind::KeyUp;
}

bool isMouse(const display::Event &e) {
    using Kind = display::Event::Kind;
    return e.kind == Kind::MouseDown || e.kind == Kind::MouseUp || e.kind == Kind::MouseMove || e.kind == Kind::Wheel;
}

// Input for a window that a modal box has disabled goes to the box, as the
// platform does it: a click, the close box or the window manager's switch to
// the owner brings the box to the front with the keyboard and does nothing
// else; a key the desktop still sent to the owner reaches the box. Returns
// the window the event is for now, or nullptr when it has done its work.
Window *redirectToModalBox(const display::Event &e, Window *top) {
    if (!top || !(top->style & WS_DISABLED)) return top;
    using Kind = display::Event::Kind;
    if (e.kind != Kind::MouseDown && e.kind != Kind::Close && e.kind != Kind::Activate && !isKey(e)) return top;
    Window *box = modalBoxOf(top);
    if (!box) return top;
    if (e.kind != Kind::KeyUp) bringForward(box);
    if (!isKey(e)) return nullptr;
    return lookup(box->handle);
}

// Input on an open popup of a control's own (a drop-down list) is the
// control's: keys as its top-level window's, the mouse as if the control
// held the capture, wherever the pointer is. A right-button release makes no
// message: the press closed the list, and no context menu follows.
bool translatePopupEvent(const display::Event &e, Window *control, MSG &out) {
    MessageState &s = state();
    s.lastTime = e.time;
    Window *top = topLevelOf(control);
    if (isKey(e)) return translateKey(e, top, out);
    if (!isMouse(e)) return false;
    using Kind = display::Event::Kind;
    noteModifiers(e);
    display::Rect popup = display::current().clientOnScreen(e.surface);
    s.lastPoint = POINT{popup.left + e.x, popup.top + e.y};
    POINT origin = screenOrigin(control);
    LPARAM point = pointParam(s.lastPoint.x - origin.x, s.lastPoint.y - origin.y);
    const bool right = e.button == display::Event::Button::Right;
    if (e.button == display::Event::Button::Middle && e.kind != Kind::MouseMove) {
        // Nothing on an open list takes the middle button.
        s.down[kVkMButton] = e.kind == Kind::MouseDown;
        return false;
    }
    UINT msg = WM_MOUSEMOVE;
    switch (e.kind) {
    case Kind::MouseDown:
        s.down[buttonKey(e)] = true;
        if (!right) s.capture = control->handle;
        msg = right ? WM_RBUTTONDOWN : e.clicks >= 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        break;
    case Kind::MouseUp:
        s.down[buttonKey(e)] = false;
        if (right) return false;
        s.capture = nullptr;
        msg = WM_LBUTTONUP;
        break;
    case Kind::Wheel:
        if (!acceptsInput(control->handle)) return false;
        out = wheelMessage(control->handle, e);
        return true;
    default: break;
    }
    if (!acceptsInput(control->handle)) return false;
    out = message(control->handle, msg, mouseKeys(e, s.down[kVkLButton]), point, e);
    return true;
}

// The messages an input event makes, or false when it is dropped.
bool translateEvent(const display::Event &e, MSG &out) {
    MessageState &s = state();
    tooltipSeesInput(e);
    if (Window *control = popupInputOwner(e.surface)) return translatePopupEvent(e, control, out);
    Window *top = windowOfSurface(e.surface);
    if (!top && e.kind == display::Event::Kind::MouseUp) {
        // A release on a surface already gone (a popup closed by the press)
        // still ends the press.
        s.down[buttonKey(e)] = false;
        if (e.button == display::Event::Button::Left) s.capture = nullptr;
    }
    if (top && isMouse(e)) {
        display::Rect r = display::current().clientOnScreen(top->surface);
        s.lastPoint = POINT{r.left + e.x, r.top + e.y};
    }
    s.lastTime = e.time;
    if (top && !(top = redirectToModalBox(e, top))) return false;
    switch (e.kind) {
    case display::Event::Kind::KeyDown:
    case display::Event::Kind::KeyUp:
        return translateKey(e, top, out);
    case display::Event::Kind::MouseDown:
    case display::Event::Kind::MouseUp:
    case display::Event::Kind::MouseMove:
    case display::Event::Kind::Wheel:
        return translateMouse(e, top, out);
    case display::Event::Kind::Close:
        // A window that a modal box has disabled does not close.
        if (!top || !acceptsInput(top->handle)) return false;
        out = message(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0, e);
        return true;
    case display::Event::Kind::Activate:
        // The window manager switched to one of our windows: it becomes the
        // active one, as a click on its title bar makes it on the platform.
        if (top && acceptsInput(top->handle) && activeWindow() != top->handle) activate(top->handle);
        return false;
    case display::Event::Kind::Deactivate:
        // The keyboard went elsewhere: the window shows no focus and no
        // caret until it is activated again. A switch to another of our
        // windows has made that one active already, and changes nothing.
        if (top) deactivateIfActive(top->handle);
        return false;
    case display::Event::Kind::Leave:
    case display::Event::Kind::Timeout:
    case display::Event::Kind::None:
        break;
    }
    return false;
}

// Input the display holds already becomes messages in our queue, where
// PeekMessageA can find (and drop) it.
void takeArrivedInput() {
    if (!display::installed()) return;
    MessageState &s = state();
    display::Event e;
    MSG m;
    while (display::current().pendingEvent(e))
        if (translateEvent(e, m)) s.input.push_back(m);
}

bool inRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The window filter's own value for the messages of the thread alone, those
// without a window.
HWND threadMessagesOnly() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)); }

// NULL lets every message through; a window, its own and its children's.
bool forWindow(const MSG &m, HWND hwnd) {
    if (!hwnd) return true;
    if (hwnd == threadMessagesOnly()) return !m.hwnd;
    return m.hwnd && isAncestor(hwnd, m.hwnd);
}

bool passes(const MSG &m, HWND hwnd, UINT first, UINT last) {
    return inRange(m.message, first, last) && forWindow(m, hwnd);
}

// The top-level window whose paint passes the filter, or nullptr.
Window *paintFor(HWND hwnd, UINT first, UINT last) {
    if (!inRange(WM_PAINT, first, last)) return nullptr;
    if (!hwnd) return windowNeedingPaint();
    Window *w = lookup(hwnd);
    return w && isTopLevel(*w) && windowNeedingPaint(w) ? w : nullptr;
}

MSG paintMessage(Window *top) {
    MSG m{};
    m.hwnd = top->handle;
    m.message = WM_PAINT;
    m.time = state().lastTime;
    m.pt = state().lastPoint;
    return m;
}

// The first message of a queue that passes the filter; removed with `remove`.
bool takeFrom(std::deque<MSG> &queue, LPMSG out, HWND hwnd, UINT first, UINT last, bool remove) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!passes(*it, hwnd, first, last)) continue;
        *out = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

}  // namespace

void purgePostedMessagesFor(HWND hwnd) {
    auto &posted = state().posted;
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->hwnd == hwnd)
            it = posted.erase(it);
        else
            ++it;
    }
}

void noteInputState(const display::Event &e) {
    MessageState &s = state();
    s.lastTime = e.time;
    switch (e.kind) {
    case display::Event::Kind::KeyDown:
    case display::Event::Kind::KeyUp: noteKey(e); return;
    case display::Event::Kind::MouseDown:
    case display::Event::Kind::MouseUp:
        noteModifiers(e);
        s.down[buttonKey(e)] = e.kind == display::Event::Kind::MouseDown;
        return;
    default: return;
    }
}

void forgetCapture(HWND hwnd) {
    if (state().capture == hwnd) state().capture = nullptr;
    forgetTooltip(hwnd);
}

void resetMessageState() {
    state() = MessageState{};
    resetTooltipState();
}

}  // namespace user

using namespace user;

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *w = lookup(hWnd);
    if (!w || !w->proc) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    const LRESULT result = w->proc(hWnd, Msg, wParam, lParam);
    access::noteDelivered(hWnd, Msg, wParam, lParam, result);
    return result;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !lookup(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    MSG m{};
    m.hwnd = hWnd;
    m.message = Msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = state().lastTime;
    m.pt = state().lastPoint;
    state().posted.push_back(m);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    state().quitPosted = true;
    state().quitCode = nExitCode;
}

// Waits for a message that passes the filter (a window and its children, a
// range of messages); input that does not stays queued for a later call.
// The quit request passes any filter, so that no filtered loop outlives it.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != threadMessagesOnly() && !lookup(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return -1;
    }
    MessageState &s = state();
    watchForSessionEnd();
    if (display::installed()) display::current().wakeOn(sessionWakeDescriptor());
    for (;;) {
        endSessionIfAsked();
        if (takeFrom(s.posted, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        if (s.quitPosted) {
            s.quitPosted = false;
            *lpMsg = MSG{};
            lpMsg->message = WM_QUIT;
            lpMsg->wParam = static_cast<WPARAM>(s.quitCode);
            lpMsg->time = s.lastTime;
            lpMsg->pt = s.lastPoint;
            return FALSE;
        }
        if (Window *w = paintFor(hWnd, wMsgFilterMin, wMsgFilterMax)) {
            takePaint(w);
            *lpMsg = paintMessage(w);
            return TRUE;
        }
        if (takeFrom(s.input, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) return TRUE;
        display::Event e = display::current().nextEvent();
        if (access::keptByReader(e)) continue;
        MSG m;
        if (!translateEvent(e, m)) continue;
        if (passes(m, hWnd, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = m;
            return TRUE;
        }
        s.input.push_back(m);
    }
}

// Looks without waiting: the posted messages, then the input that has
// arrived, then the quit request and a window waiting for its paint, as far
// as they pass the filter (a window and its children, a range of messages).
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MessageState &s = state();
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (takeFrom(s.posted, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    takeArrivedInput();
    if (takeFrom(s.input, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    if (s.quitPosted && forWindow(MSG{}, hWnd) && inRange(WM_QUIT, wMsgFilterMin, wMsgFilterMax)) {
        if (remove) s.quitPosted = false;
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = static_cast<WPARAM>(s.quitCode);
        return TRUE;
    }
    if (Window *w = paintFor(hWnd, wMsgFilterMin, wMsgFilterMax)) {
        if (remove) takePaint(w);
        *lpMsg = paintMessage(w);
        return TRUE;
    }
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    if (!lpMsg || !lpMsg->hwnd) return 0;
    Window *w = lookup(lpMsg->hwnd);
    if (!w || !w->proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LRESULT result = w->proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    access::noteDelivered(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam, result);
    return result;
}

SHORT WINAPI GetKeyState(int nVirtKey) {
    std::size_t vk = static_cast<std::size_t>(nVirtKey) & 0xFF;
    SHORT result = state().down[vk] ? kKeyDown : 0;
    if (state().toggled[vk]) result = static_cast<SHORT>(result | kKeyToggled);
    return result;
}

DWORD WINAPI GetMessageTime(void) { return state().lastTime; }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *w = lookup(hWnd);
    if (!w) return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT: {
        const char *text = reinterpret_cast<const char *>(lParam);
        w->text = text ? text : "";
        if (isTopLevel(*w) && w->surface != display::kNoSurface)
            display::current().setTitle(w->surface, w->text);
        invalidate(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buffer = reinterpret_cast<char *>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(wParam) - 1);
        w->text.copy(buffer, n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT:
        beginPaint(hWnd);
        endPaint(hWnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_QUERYENDSESSION:
        return TRUE;  // the session may end
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the top-level window to close; posted, because the
        // window that hears the key may be the one that goes away.
        if (wParam == VK_F4 && (HIWORD(lParam) & KF_ALTDOWN)) {
            if (Window *top = topLevelOf(w)) PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        // Shift+F10 asks for the context menu, at no point of the screen (-1).
        if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)
            SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), -1);
        return 0;
    case WM_KEYUP:
        // So does the Menu key, when it is let go.
        if (wParam == VK_APPS) SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), -1);
        return 0;
    case WM_RBUTTONUP: {
        // The right click asks for the context menu at its point of the screen.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &p);
        SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), pointParam(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        // A child without a menu of its own leaves it to its parent.
        if (!isTopLevel(*w)) return SendMessageA(w->parent, Msg, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        // Unused turns go up to the parent.
        if (!isTopLevel(*w)) return SendMessageA(w->parent, Msg, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        // A plain window takes the focus itself when it becomes active.
        if (LOWORD(wParam) != kActivateInactive && !focusRestoreSuppressed()) {
            HWND focus = GetFocus();
            if (!focus || !isAncestor(hWnd, focus)) SetFocus(hWnd);
        }
        return 0;
    }
    return 0;
}
