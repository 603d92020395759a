// window.cpp: window classes and windows as handles, their creation and
// destruction, their state (text, style, rectangles, enabled, shown), the
// focus and the active window.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

#include "kernel/ascii_text.h"
#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

// Win32 error codes the layer reports that win32.h has no name for.
constexpr DWORD kErrorClassAlreadyExists = 1410;
// GetWindowLongA reports this for an index that is neither a known GWL_ value nor inside the
// window's extra memory.
constexpr DWORD kErrorInvalidIndex = 1413;

// Handles count up from here and are never reused.
constexpr std::uintptr_t kFirstHandle = 0x10010;
// lookup() divides by this step to pick a cache slot, so consecutive handles land in consecutive
// slots: 0x10010 / 4 = 16388, slot 4 of 16, and 0x10014 gives slot 5.
constexpr std::uintptr_t kHandleStep = 4;
// Private class atoms, as Windows numbers them.
constexpr ATOM kFirstClassAtom = 0xC000;
// How much extra window memory a class may ask for.
constexpr int kMaxWindowExtra = 1024;
// Windows whose lookup is remembered, by handle: a dialog, its controls and
// the top-level window they paint in are looked up over and over for each
// message, and a handful of slots holds them all.
constexpr std::size_t kRecentSlots = 16;

// A window remembered by its handle, and the control GetDlgItem found last.
struct RecentWindow {
    HWND handle = nullptr;
    // Borrowed from WindowState::windows, which owns the window. forgetWindow() and resetLayer()
    // empty the slot when the window goes.
    Window *window = nullptr;
};
// Nothing clears this when a control is destroyed. GetDlgItem checks the item through lookup()
// before it trusts the entry, and since handles are not reused a dead one cannot match a newer
// control.
struct RecentItem {
    HWND dialog = nullptr;
    WORD id = 0;
    HWND item = nullptr;
};

// The state behind every function here, one instance reached through state(). Sending a message
// can run a handler that changes any of it, so code that sends one looks its window up again by
// handle before it goes on.
struct WindowState {
    // Held by pointer, so that the Window::cls of existing windows stays valid when the vector
    // grows.
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Owns the windows. A Window keeps its address while the map rehashes, which the raw pointers
    // in `recent` depend on; it dies when its entry is erased.
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // creation order
    std::uintptr_t nextHandle = kFirstHandle;
    ATOM nextAtom = kFirstClassAtom;
    HWND focus = nullptr;
    HWND active = nullptr;
    // True while SetFocus activates a top-level window on the way to a focus it will set itself;
    // read through focusRestoreSuppressed().
    bool suppressFocusRestore = false;
    bool systemClassesRegistered = false;
    std::array<RecentWindow, kRecentSlots> recent{};
    RecentItem lastItem;
};

// Made at its first use; every use after that is one load, as every
// message sent looks a window up here.
WindowState *theState = nullptr;

[[gnu::noinline]] WindowState &makeState() {
    static WindowState s;
    theState = &s;
    return s;
}

inline WindowState &state() { return theState ? *theState : makeState(); }

// The atom comes from the caller and not from nextAtom, so the built-in classes do not shift the
// numbers RegisterClassA hands out.
void addSystemClass(const char *name, WNDPROC proc, ATOM atom, int extra = 0) {
    auto cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->atom = atom;
    cls->cbWndExtra = extra;
    cls->system = true;
    state().classes.push_back(std::move(cls));
}

// Both findClass() overloads call this first. RegisterClassA looks for its name through
// findClass(), so the built-in names are taken before a program can register one of them. After
// resetLayer() the next search adds them again.
void ensureSystemClasses() {
    WindowState &s = state();
    if (s.systemClassesRegistered) return;
    s.systemClassesRegistered = true;
    addSystemClass("BUTTON", ButtonProc, kButtonAtom);
    addSystemClass("EDIT", EditProc, kEditAtom);
    addSystemClass("STATIC", StaticProc, kStaticAtom);
    addSystemClass("LISTBOX", ListBoxProc, kListBoxAtom);
    addSystemClass("COMBOBOX", ComboBoxProc, kComboBoxAtom);
    // The dialog manager's own class, for dialogs whose template names none.
    addSystemClass("#32770", DefDlgProcA, kDialogAtom, DLGWINDOWEXTRA);
}

// The handle is used up even when createWindow fails afterwards.
HWND newHandle() {
    WindowState &s = state();
    HWND h = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += kHandleStep;
    return h;
}

// Every window of a subtree, parents before their children.
void collectSubtree(HWND hwnd, std::vector<HWND> &out) {
    // Handles are collected, not pointers, so a caller can walk the list although windows in it
    // may disappear meanwhile. A handle with no window adds nothing.
    Window *w = lookup(hwnd);
    if (!w) return;
    out.push_back(hwnd);
    for (HWND child : w->children) collectSubtree(child, out);
}

// Takes the focus away when it is on hwnd itself or on a window inside it; a window owned by hwnd
// is not inside it. WM_KILLFOCUS is sent before this returns, so callers must look their window up
// again.
void releaseFocusIn(HWND hwnd) {
    HWND focus = GetFocus();
    if (focus && isAncestor(hwnd, focus)) SetFocus(nullptr);
}

// The last steps of one window's destruction: WM_DESTROY has been sent to it
// and its children are gone.
void forgetWindow(HWND hwnd) {
    WindowState &s = state();
    Window *w = lookup(hwnd);
    if (!w) return;
    // Without this the parent would keep a dead handle among its children, and GetDlgItem and
    // collectSubtree would go on visiting it.
    if (Window *parent = lookup(w->parent)) {
        auto &siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    }
    if (w->surface != display::kNoSurface) display::current().destroySurface(w->surface);
    s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), hwnd), s.topLevels.end());
    // Cleared without WM_KILLFOCUS or WM_ACTIVATE: the window has already had its WM_NCDESTROY.
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    // Dialogs that remembered it as their focus forget it.
    for (HWND top : s.topLevels) {
        Window *t = lookup(top);
        if (t && t->dialog && t->dialog->savedFocus == hwnd) t->dialog->savedFocus = nullptr;
    }
    forgetCapture(hwnd);
    purgePostedMessagesFor(hwnd);
    // The slot holds a raw pointer, and lookup() would return it after the window is freed. It is
    // emptied after the calls above, since a lookup made during them can fill it again.
    for (RecentWindow &slot : s.recent)
        if (slot.handle == hwnd) slot = RecentWindow{};
    s.windows.erase(hwnd);
}

// Destroys hwnd and everything under it, depth first: a child is completely forgotten before its
// parent receives WM_NCDESTROY. Owned top-level windows are not children and are not visited.
void destroyTree(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return;
    // A handler that calls DestroyWindow on this window from here on gets TRUE at once, so the
    // teardown does not start a second time.
    w->destroying = true;
    // WM_DESTROY while the children still exist, then the children, then
    // WM_NCDESTROY, as Windows orders it.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may have changed the window or removed it altogether.
    w = lookup(hwnd);
    if (!w) return;
    // A copy, because each child's forgetWindow() erases it from w->children during the loop.
    // Taken after WM_DESTROY, it also includes children that the handler added.
    std::vector<HWND> children = w->children;
    for (HWND child : children) destroyTree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    forgetWindow(hwnd);
}

// A maximised window counts as Normal, because its surface keeps its size.
display::ShowState currentShowState(const Window &w) {
    return (w.style & WS_MINIMIZE) ? display::ShowState::Minimised : display::ShowState::Normal;
}

// Changes visibility for child and top-level windows alike. WM_SHOWWINDOW goes out only when
// WS_VISIBLE is about to change, and before it does, so the handler still sees the old state.
// Going from minimised to normal therefore sends no message but still reaches the display.
void setShown(Window *w, bool visible, display::ShowState state) {
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (visible != wasVisible) SendMessageA(w->handle, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    w = lookup(w->handle);
    if (!w) return;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    display::ShowState now = visible ? state : display::ShowState::Hidden;
    // Children have no surface of their own; for them the style bit and the repaint are the whole
    // change.
    if (w->surface != display::kNoSurface && now != w->shown) {
        w->shown = now;
        display::current().show(w->surface, now);
    }
    w->shown = now;
    if (visible) invalidate(w);
}

}  // namespace

// ---- Lookup and relations ---------------------------------------------------------

Window *lookup(HWND hwnd) {
    if (!hwnd) return nullptr;
    WindowState &s = state();
    // Handles step by kHandleStep, so neighbours made one after another
    // fall in different slots.
    RecentWindow &slot = s.recent[(reinterpret_cast<std::uintptr_t>(hwnd) / kHandleStep) % kRecentSlots];
    // A hit skips the map. This is right only as long as a slot is emptied before its window is
    // freed.
    if (slot.handle == hwnd) return slot.window;
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return nullptr;
    // Replaces whatever shared the slot: handles 64 apart collide, such as 0x10010 and 0x10050 (16
    // slots times a step of 4). The loser is found in the map next time. Failed lookups are not
    // remembered.
    slot = {hwnd, it->second.get()};
    return slot.window;
}

// Decided by WS_CHILD alone, so owned pop-ups and dialogs count as top-level too.
bool isTopLevel(const Window &w) { return (w.style & WS_CHILD) == 0; }

// Returns w itself when it is top-level already, and null for null, so the result of lookup() can
// be passed in unchecked.
Window *topLevelOf(Window *w) {
    while (w && !isTopLevel(*w)) w = lookup(w->parent);
    return w;
}

// A window counts as its own ancestor. The walk ends at the first top-level window, so ownership
// does not make an ancestor.
bool isAncestor(HWND ancestor, HWND hwnd) {
    for (Window *w = lookup(hwnd); w; w = lookup(w->parent)) {
        if (w->handle == ancestor) return true;
        if (isTopLevel(*w)) break;
    }
    return false;
}

// Every window from hwnd up to its top level must be enabled and visible: an enabled button in a
// disabled dialog accepts nothing. A chain that breaks before reaching a top-level window also
// gives false.
bool acceptsInput(HWND hwnd) {
    for (Window *w = lookup(hwnd); w; w = lookup(w->parent)) {
        if (w->style & WS_DISABLED) return false;
        if (!(w->style & WS_VISIBLE)) return false;
        if (isTopLevel(*w)) return true;
    }
    return false;
}

// Surfaces made by openPopup() have no Window and give null here; popupInputOwner() answers for
// those that pass their input on.
Window *windowOfSurface(display::SurfaceId surface) {
    if (surface == display::kNoSurface) return nullptr;
    for (HWND top : state().topLevels) {
        Window *w = lookup(top);
        if (w && w->surface == surface) return w;
    }
    return nullptr;
}

// Returns a copy, so a caller may create or destroy windows while going through it.
std::vector<HWND> topLevelWindows() { return state().topLevels; }

// ---- Classes -----------------------------------------------------------------------

const WindowClass *findClass(std::string_view name) {
    // Names match whatever their case. The returned class stays valid until resetLayer() clears
    // the list, since nothing else removes one.
    ensureSystemClasses();
    for (auto &cls : state().classes)
        if (platform::SameTextIgnoringCase(cls->name, name)) return cls.get();
    return nullptr;
}

const WindowClass *findClass(ATOM atom) {
    ensureSystemClasses();
    for (auto &cls : state().classes)
        if (cls->atom == atom) return cls.get();
    return nullptr;
}

const WindowClass *dialogClass() { return findClass(kDialogAtom); }

// ---- Creation -------------------------------------------------------------------------

HWND createWindow(const WindowClass *cls, std::string_view text, DWORD style, DWORD exStyle,
                  const display::Rect &rect, HWND parentOrOwner, int id,
                  std::unique_ptr<DialogData> dialog) {
    WindowState &s = state();
    if (!cls) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto w = std::make_unique<Window>();
    HWND hwnd = newHandle();
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;  // shown below, once it exists
    w->exStyle = exStyle;
    w->id = id;
    w->text = std::string(text);
    w->rect = rect;
    w->extra.assign(static_cast<std::size_t>(cls->cbWndExtra), 0);
    w->dialog = std::move(dialog);
    if (style & WS_CHILD) {
        Window *parent = lookup(parentOrOwner);
        if (!parent) {
            SetLastError(kErrorInvalidWindowHandle);
            return nullptr;
        }
        w->parent = parentOrOwner;
        parent->children.push_back(hwnd);
    } else {
        Window *owner = topLevelOf(lookup(parentOrOwner));
        w->owner = owner ? owner->handle : nullptr;
        display::SurfaceSpec request;
        request.x = rect.left;
        request.y = rect.top;
        request.clientWidth = rect.width();
        request.clientHeight = rect.height();
        request.title = w->text;
        if (const IconImage *icon = iconImage(cls->icon))
            for (const auto &sized : icon->desktopSizes) request.icons.push_back({sized->size, sized->argb.data()});
        request.owner = owner ? owner->surface : display::kNoSurface;
        request.closeBox = (style & WS_SYSMENU) != 0;
        request.minimiseBox = (style & WS_MINIMIZEBOX) != 0;
        w->surface = display::current().createSurface(request);
        s.topLevels.push_back(hwnd);
    }
    s.windows[hwnd] = std::move(w);

    if (!SendMessageA(hwnd, WM_NCCREATE, 0, 0)) {
        if (lookup(hwnd)) DestroyWindow(hwnd);
        return nullptr;
    }
    if (!lookup(hwnd)) return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, 0) == -1) {
        if (lookup(hwnd)) DestroyWindow(hwnd);
        return nullptr;
    }
    Window *created = lookup(hwnd);
    if (!created) return nullptr;
    if (style & WS_VISIBLE) {
        if (isTopLevel(*created))
            ShowWindow(hwnd, SW_SHOWNORMAL);
        else
            setShown(created, true, display::ShowState::Normal);
    }
    return lookup(hwnd) ? hwnd : nullptr;
}

// ---- Activation and modal boxes -------------------------------------------------------------

HWND activeWindow() { return lookup(state().active) ? state().active : nullptr; }

// Hidden windows and children are refused, so a window must be shown before it is activated. The
// old window hears of the change first, then the new one; `active` is set before either, so both
// handlers see the new state.
void activate(HWND topLevel) {
    WindowState &s = state();
    Window *w = lookup(topLevel);
    if (!w || !isTopLevel(*w) || !(w->style & WS_VISIBLE)) return;
    if (s.active == topLevel) return;
    HWND previous = activeWindow();
    s.active = topLevel;
    if (previous) SendMessageA(previous, WM_ACTIVATE, kActivateInactive, reinterpret_cast<LPARAM>(topLevel));
    // The old window's handler may have activated another window or destroyed this one; that later
    // change stands.
    if (s.active != topLevel || !lookup(topLevel)) return;
    SendMessageA(topLevel, WM_ACTIVATE, kActivateActive, reinterpret_cast<LPARAM>(previous));
}

// Leaves no window active and picks no successor. `active` is cleared first, so the WM_KILLFOCUS
// handler already finds GetActiveWindow() null.
void deactivateIfActive(HWND hwnd) {
    WindowState &s = state();
    if (s.active != hwnd) return;
    s.active = nullptr;
    releaseFocusIn(hwnd);
    SendMessageA(hwnd, WM_ACTIVATE, kActivateInactive, 0);
}

bool focusRestoreSuppressed() { return state().suppressFocusRestore; }

// Disables the owner's top-level window and records whether this call did it. If a second box
// opens for an owner that the first has disabled, its disabledByUs stays false, and closing it
// leaves the owner disabled until the first box ends. Without an owner the result is empty and
// endModal() does nothing.
ModalOwner beginModal(HWND owner) {
    ModalOwner modal;
    Window *top = topLevelOf(lookup(owner));
    if (!top) return modal;
    modal.owner = top->handle;
    if (!(top->style & WS_DISABLED)) {
        EnableWindow(top->handle, FALSE);
        modal.disabledByUs = true;
    }
    return modal;
}

void endModal(const ModalOwner &modal) {
    Window *top = lookup(modal.owner);
    if (!top) return;
    if (modal.disabledByUs) EnableWindow(modal.owner, TRUE);
    top = lookup(modal.owner);
    // Still disabled means another box is holding the owner, so it must not be activated yet.
    if (top && !(top->style & WS_DISABLED)) {
        if (state().active != modal.owner) {
            activate(modal.owner);
        } else if (!GetFocus() && top->dialog) {
            // Still the active window, but the box took the focus with it.
            SendMessageA(modal.owner, WM_ACTIVATE, kActivateActive, 0);
        }
    }
}

namespace {
// Follows the whole chain: a box owned by a dialog that `owner` owns counts as well. The window
// itself does not.
bool ownedBy(const Window *w, HWND owner) {
    // Owners form a chain of top-level windows; a handle never owns itself,
    // but the walk is bounded all the same.
    for (std::size_t steps = 0; w && steps < state().topLevels.size(); ++steps) {
        if (w->owner == owner) return true;
        w = lookup(w->owner);
    }
    return false;
}

bool canTakeInput(const Window *w) {
    return w && isTopLevel(*w) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}
}  // namespace

// Finds the window that blocks a disabled owner: the active one if it belongs to that owner,
// otherwise the most recently created one that can take input. Null when there is none.
Window *modalBoxOf(Window *disabledOwner) {
    if (!disabledOwner) return nullptr;
    Window *active = lookup(activeWindow());
    if (canTakeInput(active) && ownedBy(active, disabledOwner->handle)) return active;
    const std::vector<HWND> &tops = state().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window *w = lookup(*it);
        if (canTakeInput(w) && ownedBy(w, disabledOwner->handle)) return w;
    }
    return nullptr;
}

// The handle is kept because activate() sends messages that may destroy the window. The surface is
// raised even when the window was already active and activate() did nothing.
void bringForward(Window *top) {
    if (!top) return;
    HWND handle = top->handle;
    activate(handle);
    if ((top = lookup(handle)) && top->surface != display::kNoSurface) display::current().raise(top->surface);
}

void runModal(HWND box, HWND owner, const std::function<bool()> &ended, const std::function<void()> &shown) {
    ModalOwner modal = beginModal(owner);
    ShowWindow(box, SW_SHOWNORMAL);
    // In front, with the keyboard, even where the window manager would leave
    // the keyboard with the owner that asked.
    bringForward(lookup(box));
    if (shown) shown();
    MSG msg;
    bool quit = false;
    // Asked before each message, so a box that `shown` has already ended never waits for input.
    while (IsWindow(box) && !ended()) {
        // Zero means WM_QUIT. The box is closed, and the quit is posted again at the end with its
        // exit code, so that the loop outside this one also ends.
        if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
            quit = true;
            break;
        }
        if (!IsDialogMessageA(box, &msg)) DispatchMessageA(&msg);
    }
    if (IsWindow(box)) {
        // From here on controlData(box) is null, so a handler run by the destruction no longer
        // reaches the data.
        setControlData(box, nullptr);
        DestroyWindow(box);
    }
    // An owner disabled by this box was still disabled during DestroyWindow, which therefore did
    // not activate it; enabling and activating it happens here.
    endModal(modal);
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

// ---- Reset ----------------------------------------------------------------------------------

void resetLayer() {
    WindowState &s = state();
    // Windows left standing still own their controls' state: let each
    // control free its own, as its destruction would.
    for (auto &[hwnd, window] : s.windows)
        if (window->controlData && window->proc) window->proc(hwnd, WM_NCDESTROY, 0, 0);
    s.windows.clear();
    s.recent.fill(RecentWindow{});
    s.lastItem = RecentItem{};
    s.topLevels.clear();
    s.classes.clear();
    s.focus = nullptr;
    s.active = nullptr;
    s.suppressFocusRestore = false;
    s.systemClassesRegistered = false;
    s.nextAtom = kFirstClassAtom;
    // Handles keep counting up, so that one from an earlier test stays stale.
    resetMessageState();
    resetPaintState();
    resetSessionEndState();
    resetIconState();
    // A process starts in Windows-1252 until its start-up code reads the locale.
    platform::SetCodePage(platform::kCodePageWindows1252);
}

// ---- Control data and desktop, for the controls (control.h) ------------------------------------

void setControlData(HWND hwnd, void *data) {
    // Stores the pointer and nothing more: an earlier one is overwritten without being freed, and
    // an unknown handle is ignored.
    if (Window *w = lookup(hwnd)) w->controlData = data;
}

void *controlData(HWND hwnd) {
    Window *w = lookup(hwnd);
    return w ? w->controlData : nullptr;
}

display::FontMetrics fontMetrics() { return display::current().fontMetrics(); }
int textWidth(std::string_view bytes) { return display::current().textWidth(bytes); }

// Replaces the whole style and sends no message. The caller must carry over the bits it wants to
// keep; WS_CHILD, WS_VISIBLE and WS_DISABLED are read from here all over the layer.
void setWindowStyle(HWND hwnd, DWORD style) {
    if (Window *w = lookup(hwnd)) {
        w->style = style;
        invalidate(w);
    }
}

std::string ownText(HWND hwnd) {
    Window *w = lookup(hwnd);
    return w ? w->text : std::string();
}

bool isDialog(HWND hwnd) {
    Window *w = lookup(hwnd);
    return w && w->dialog;
}

HWND dialogEnterButton(HWND dialog) {
    Window *dlg = lookup(dialog);
    return dlg && dlg->dialog ? enterButton(dlg) : nullptr;
}

HWND dialogDefaultButton(HWND dialog) {
    Window *dlg = lookup(dialog);
    return dlg && dlg->dialog ? GetDlgItem(dialog, defaultButtonId(dlg)) : nullptr;
}

void paintWaitingWindows() {
    while (Window *w = windowNeedingPaint()) paintIfNeeded(w);
}

void passCloseRequest(display::SurfaceId surface) {
    if (Window *top = windowOfSurface(surface); top && acceptsInput(top->handle))
        PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace user

using namespace user;

// ---- Win32: classes -------------------------------------------------------------------------------

ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass) {
    // The class must be named by a string: an atom in place of the name is refused, and so is an
    // empty name.
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || !*lpWndClass->lpszClassName ||
        lpWndClass->cbWndExtra < 0 || lpWndClass->cbWndExtra > kMaxWindowExtra ||
        lpWndClass->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(std::string_view(lpWndClass->lpszClassName))) {
        SetLastError(kErrorClassAlreadyExists);
        return 0;
    }
    WindowState &s = state();
    auto cls = std::make_unique<WindowClass>();
    cls->name = lpWndClass->lpszClassName;
    cls->proc = lpWndClass->lpfnWndProc;
    cls->style = lpWndClass->style;
    cls->cbWndExtra = lpWndClass->cbWndExtra;
    cls->instance = lpWndClass->hInstance;
    cls->icon = lpWndClass->hIcon;
    cls->cursor = lpWndClass->hCursor;
    cls->background = lpWndClass->hbrBackground;
    // The first registered class gets 0xC000, the next 0xC001.
    cls->atom = s.nextAtom++;
    ATOM atom = cls->atom;
    s.classes.push_back(std::move(cls));
    return atom;
}

// ---- Win32: windows ---------------------------------------------------------------------------------

BOOL WINAPI IsWindow(HWND hWnd) { return lookup(hWnd) ? TRUE : FALSE; }

HWND WINAPI GetActiveWindow(void) { return activeWindow(); }

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    if (w->destroying) return TRUE;
    // Read now, because the window no longer exists when the owner is considered at the end.
    bool top = isTopLevel(*w);
    HWND owner = w->owner;
    bool wasActive = state().active == hWnd;
    // Hidden first: the focus and the mouse leave it before it hears of its end.
    releaseFocusIn(hWnd);
    std::vector<HWND> subtree;
    collectSubtree(hWnd, subtree);
    for (HWND h : subtree) forgetCapture(h);
    if (top) {
        // Cleared directly, so the dying window gets no WM_ACTIVATE.
        if (wasActive) state().active = nullptr;
        w = lookup(hWnd);
        if (w && w->surface != display::kNoSurface && w->shown != display::ShowState::Hidden) {
            w->shown = display::ShowState::Hidden;
            display::current().show(w->surface, display::ShowState::Hidden);
        }
    }
    destroyTree(hWnd);
    // Activation passes to the owner alone, and only if the destroyed window had it. A disabled or
    // hidden owner does not get it, and then no window is active.
    if (top && wasActive) {
        Window *o = lookup(owner);
        if (o && !(o->style & WS_DISABLED) && (o->style & WS_VISIBLE)) activate(owner);
    }
    return TRUE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    // A child knows two states: SW_HIDE hides it, and any other command shows it. It is not
    // activated.
    if (!isTopLevel(*w)) {
        if (nCmdShow == SW_HIDE) {
            releaseFocusIn(hWnd);
            w = lookup(hWnd);
            if (!w) return wasVisible;
            Window *parent = lookup(w->parent);
            setShown(w, false, display::ShowState::Hidden);
            if (parent) invalidate(parent);
        } else {
            setShown(w, true, display::ShowState::Normal);
        }
        return wasVisible;
    }
    const DWORD kMinMax = WS_MINIMIZE | WS_MAXIMIZE;
    bool activates = false;
    switch (nCmdShow) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        // Done while the window is still visible, so it loses focus and activation before it hears
        // WM_SHOWWINDOW.
        deactivateIfActive(hWnd);
        if ((w = lookup(hWnd))) setShown(w, false, display::ShowState::Hidden);
        return wasVisible;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->style &= ~kMinMax;
        activates = true;
        break;
    case SW_SHOWNOACTIVATE:
        w->style &= ~kMinMax;
        break;
    case SW_SHOWMINIMIZED:
        w->style = (w->style & ~kMinMax) | WS_MINIMIZE;
        activates = true;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->style = (w->style & ~kMinMax) | WS_MINIMIZE;
        // SW_MINIMIZE gives up activation, SW_SHOWMINNOACTIVE leaves it as it was, and
        // SW_SHOWMINIMIZED above activates the window.
        if (nCmdShow == SW_MINIMIZE) deactivateIfActive(hWnd);
        break;
    case SW_SHOWMAXIMIZED:
        // The surface has a fixed size; the window is marked maximised and
        // shown at its own size.
        w->style = (w->style & ~kMinMax) | WS_MAXIMIZE;
        activates = true;
        break;
    // Keeps the minimise and maximise bits, so a minimised window is shown minimised again.
    case SW_SHOW:
        activates = true;
        break;
    case SW_SHOWNA:
        break;
    case SW_SHOWDEFAULT: {
        // What the process was started with, when that says anything.
        STARTUPINFOA info;
        GetStartupInfoA(&info);
        int command = SW_SHOWNORMAL;
        // SW_SHOWDEFAULT is not taken from the startup information, as the call below would then
        // repeat itself without end.
        if ((info.dwFlags & STARTF_USESHOWWINDOW) && info.wShowWindow != SW_SHOWDEFAULT)
            command = info.wShowWindow;
        return ShowWindow(hWnd, command);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(w = lookup(hWnd))) return wasVisible;
    setShown(w, true, currentShowState(*w));
    // After setShown(), because activate() refuses a window without WS_VISIBLE.
    if (activates) activate(hWnd);
    return wasVisible;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    bool enable = bEnable != FALSE;
    // No change, no message: enabling an enabled window gives true == !FALSE and returns here.
    if (enable == !wasDisabled) return wasDisabled;
    if (!enable) {
        // Set before the focus is released, so a WM_KILLFOCUS handler cannot put the focus
        // straight back: SetFocus refuses a disabled window.
        w->style |= WS_DISABLED;
        // A disabled window takes no input: the focus and the mouse leave it.
        releaseFocusIn(hWnd);
        std::vector<HWND> subtree;
        collectSubtree(hWnd, subtree);
        for (HWND h : subtree) forgetCapture(h);
    } else {
        w->style &= ~WS_DISABLED;
    }
    if (!lookup(hWnd)) return wasDisabled;
    SendMessageA(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if ((w = lookup(hWnd))) invalidate(w);
    return wasDisabled;
}

// Looks at the window's own bit; acceptsInput() is the test that includes its parents.
BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    Window *w = lookup(hWnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// A child is visible only if all its parents up to the top level are. A minimised window still
// counts as visible.
BOOL WINAPI IsWindowVisible(HWND hWnd) {
    for (Window *w = lookup(hWnd); w; w = lookup(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (isTopLevel(*w)) return TRUE;
    }
    return FALSE;
}

HWND WINAPI GetFocus(void) {
    WindowState &s = state();
    return lookup(s.focus) ? s.focus : nullptr;
}

// Activates the top-level window if needed, moves the focus, then tells the old and the new
// window. Null is returned on failure, but also when nothing had the focus before.
HWND WINAPI SetFocus(HWND hWnd) {
    WindowState &s = state();
    HWND previous = GetFocus();
    if (!hWnd) {
        if (previous) {
            // Cleared before the message, so the handler sees that no window has the focus.
            s.focus = nullptr;
            SendMessageA(previous, WM_KILLFOCUS, 0, 0);
        }
        return previous;
    }
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    // A disabled window takes no input, so it cannot take the focus.
    if (w->style & WS_DISABLED) return nullptr;
    Window *top = topLevelOf(w);
    if (top && (top->style & WS_DISABLED)) return nullptr;
    if (hWnd == previous) return previous;
    if (top && s.active != top->handle && (top->style & WS_VISIBLE)) {
        // Tells focusRestoreSuppressed() that the focus is about to be set here, for the handlers
        // that run during the activation.
        s.suppressFocusRestore = true;
        activate(top->handle);
        s.suppressFocusRestore = false;
        if (!lookup(hWnd)) return nullptr;
    }
    // Read again, since the activation handlers may have moved the focus, perhaps to this very
    // window.
    previous = GetFocus();
    if (previous == hWnd) return previous;
    s.focus = hWnd;
    if (previous) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // The WM_KILLFOCUS handler moved the focus elsewhere; its choice stands, and this window gets
    // no WM_SETFOCUS.
    if (GetFocus() != hWnd) return previous;
    // The dialog remembers which of its controls had the focus last.
    if (top && top->dialog && top->handle != hWnd && lookup(top->handle))
        top->dialog->savedFocus = hWnd;
    SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND WINAPI GetParent(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    // A pop-up window's "parent" is its owner, as in Win32.
    return isTopLevel(*w) ? (lookup(w->owner) ? w->owner : nullptr) : w->parent;
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w || isTopLevel(*w)) return 0;
    return w->id;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
    Window *dlg = lookup(hDlg);
    if (!dlg) {
        SetLastError(kErrorInvalidWindowHandle);
        return nullptr;
    }
    // Template IDs are 16 bits wide: -1 and 0xFFFF name the same control.
    const WORD id = static_cast<WORD>(nIDDlgItem);
    // The control found last, while it is still there: controls join a
    // dialog only at the end of its children and never change their ID, so
    // it is still the first child with that ID.
    RecentItem &last = state().lastItem;
    if (last.dialog == hDlg && last.id == id) {
        // The entry may be stale: the item must still exist and still be a child of this dialog,
        // otherwise the search below runs.
        Window *c = lookup(last.item);
        if (c && c->parent == hDlg) return last.item;
    }
    // Direct children only, in creation order, so the first of several with the same ID wins.
    for (HWND child : dlg->children) {
        Window *c = lookup(child);
        if (c && static_cast<WORD>(c->id) == id) {
            last = {hDlg, id, child};
            return child;
        }
    }
    return nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                   LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    // A missing control gives 0, which the caller cannot tell from a control that answered 0.
    return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    if (!lookup(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    // Goes through WM_SETTEXT, so that a control's procedure can handle its new text itself. A
    // null pointer sets an empty text.
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : ""))
               ? TRUE
               : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Terminated first, so the buffer holds an empty string if the window does not exist.
    lpString[0] = '\0';
    if (!lookup(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    return static_cast<int>(
        SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextA(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    // GetWindowTextA is not reached when the control is missing, so the buffer is emptied here as
    // well.
    if (lpString && cchMax > 0) lpString[0] = '\0';
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? static_cast<UINT>(GetWindowTextA(item, lpString, cchMax)) : 0;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Window *w = lookup(hWnd);
    if (!w || !lpRect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : kErrorInvalidWindowHandle);
        return FALSE;
    }
    *lpRect = RECT{0, 0, w->rect.width(), w->rect.height()};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Window *w = lookup(hWnd);
    if (!w || !lpRect) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : kErrorInvalidWindowHandle);
        return FALSE;
    }
    // Windows have no frame in this layer's rectangles: the result has the size of the client area
    // and starts where it starts on the screen.
    POINT origin = screenOrigin(w);
    *lpRect = RECT{origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Window *w = lookup(hWnd);
    if (!w || !lpPoint) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : kErrorInvalidWindowHandle);
        return FALSE;
    }
    POINT origin = screenOrigin(w);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    Window *w = lookup(hWnd);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWL_ID:
        return isTopLevel(*w) ? 0 : w->id;
    }
    // The whole LONG must fit: with 8 extra bytes index 4 is accepted (4 + 4 <= 8) and index 5 is
    // not. Negative values are excluded before the cast, which would turn them into huge ones.
    if (nIndex >= 0 && static_cast<std::size_t>(nIndex) + sizeof(LONG) <= w->extra.size()) {
        LONG value;
        // Copied bytewise, because the index need not be aligned for a LONG.
        std::memcpy(&value, w->extra.data() + nIndex, sizeof value);
        return value;
    }
    SetLastError(kErrorInvalidIndex);
    return 0;
}

namespace user {

// Resizes a child with its top left corner fixed; top-level windows are left alone. Negative sizes
// become 0, and no message is sent.
void setWindowSize(HWND hwnd, int width, int height) {
    Window *w = lookup(hwnd);
    if (!w || isTopLevel(*w)) return;
    w->rect.right = w->rect.left + std::max(width, 0);
    w->rect.bottom = w->rect.top + std::max(height, 0);
    // What the window covered before shows its parent again.
    if (Window *parent = lookup(w->parent)) invalidate(parent);
}

// Adds up the positions from w to its top level, whose place comes from the display and not from
// its stored rect. A control at (10, 20) in a dialog whose client area starts at (100, 200) gives
// (110, 220). Null gives (0, 0).
POINT screenOrigin(Window *w) {
    POINT p{0, 0};
    for (; w; w = lookup(w->parent)) {
        if (isTopLevel(*w)) {
            display::Rect r = display::current().clientOnScreen(w->surface);
            p.x += r.left;
            p.y += r.top;
            break;
        }
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

}  // namespace user
