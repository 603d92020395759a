// layer.h: the window manager's own state, shared by the files of its core
// in platform/user and by the open dialog. Not for the program, and not for
// the controls in controls/ (they see only control.h, which this includes).
//
// Every window lives in one table, found by its handle. Handles are never
// reused, so a stale HWND finds nothing and is never dereferenced.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <win32.h>

#include "display/display.h"
#include "user/controls/control.h"

namespace user {

// ---- Constants the layer uses that win32.h does not declare -------------------
inline constexpr WPARAM kActivateInactive = 0;  // WA_INACTIVE
inline constexpr WPARAM kActivateActive = 1;    // WA_ACTIVE
inline constexpr UINT kActivateMessage = WM_ACTIVATE;
inline constexpr int kVkF10 = 0x79;             // VK_F10: a system key even without Alt
inline constexpr DWORD kErrorInvalidWindowHandle = 1400;  // ERROR_INVALID_WINDOW_HANDLE

// ---- Classes ---------------------------------------------------------------------
struct WindowClass {
    std::string name;  // as registered; looked up without regard to case
    WNDPROC proc = nullptr;
    UINT style = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool system = false;  // one of the classes the layer registers itself
};

const WindowClass *findClass(std::string_view name);
const WindowClass *findClass(ATOM atom);

// ---- Windows ---------------------------------------------------------------------
struct DialogData {
    DLGPROC proc = nullptr;
    HWND savedFocus = nullptr;  // the control that had the focus when the dialog lost it
};

struct Window {
    HWND handle = nullptr;
    const WindowClass *cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::string text;
    HWND parent = nullptr;  // children only
    HWND owner = nullptr;   // top-level windows only
    std::vector<HWND> children;  // creation order, which is the dialog's tab order
    // A child's rectangle in its parent's client pixels; a top-level
    // window's client area on the screen.
    display::Rect rect;
    display::SurfaceId surface = display::kNoSurface;  // top-level windows only
    display::ShowState shown = display::ShowState::Hidden;
    // Painting: a window's own update region is all of it or nothing.
    bool needsPaint = false;       // it waits for its paint
    bool childNeedsPaint = false;  // top-level windows only: a window inside it may
    // Top-level windows only: the part of the client area, whole children of
    // it, that the paint to come repaints, taken from the marks when it was
    // asked for; empty when none was taken.
    display::Rect dirty;
    bool destroying = false;
    void *controlData = nullptr;
    std::vector<BYTE> extra;
    std::unique_ptr<DialogData> dialog;  // set for windows made by the dialog manager
};

// The window behind a handle, or nullptr for NULL, a stale or a foreign handle.
Window *lookup(HWND hwnd);
bool isTopLevel(const Window &w);
Window *topLevelOf(Window *w);
bool isAncestor(HWND ancestor, HWND hwnd);  // true also when they are the same

// Creates a window of a class and sends it WM_NCCREATE and WM_CREATE; shows
// it when `style` has WS_VISIBLE. `rect` as in Window::rect. Returns NULL
// when the class is unknown or the window refused its creation.
HWND createWindow(const WindowClass *cls, std::string_view text, DWORD style, DWORD exStyle,
                  const display::Rect &rect, HWND parentOrOwner, int id,
                  std::unique_ptr<DialogData> dialog = nullptr);

// The top-level window that shows a surface, or nullptr.
Window *windowOfSurface(display::SurfaceId surface);
HWND activeWindow();
// Makes a top-level window the active one, sending WM_ACTIVATE to it (and
// WA_INACTIVE to the one it replaces).
void activate(HWND topLevel);
// Leaves no window of ours active when `hwnd` is the active one: its focus is
// released and it hears WA_INACTIVE.
void deactivateIfActive(HWND hwnd);

// Whether input may reach a window: it and its top-level are enabled and visible.
bool acceptsInput(HWND hwnd);

// ---- Modal boxes -------------------------------------------------------------------
// The owner of a modal box is disabled while the box is open; endModal
// enables it again only if beginModal disabled it, and activates it.
struct ModalOwner {
    HWND owner = nullptr;  // the owner's top-level window, or NULL
    bool disabledByUs = false;
};
ModalOwner beginModal(HWND owner);
void endModal(const ModalOwner &modal);
// The box that takes the input meant for a top-level window that a modal
// box has disabled: the active window when the disabled one owns it (directly
// or through other boxes), else the newest such window that is enabled and
// shown; nullptr when there is none.
Window *modalBoxOf(Window *disabledOwner);
// Makes a top-level window the active one and asks the display to bring it
// to the front with the keyboard.
void bringForward(Window *top);
// Runs a modal box or dialog made hidden: its owner disabled, the box
// shown in front with the keyboard (then `shown` runs, if given), its
// messages until `ended` holds or the box is gone; then the box destroyed,
// its control data let go first, and the owner back. A quit request met on
// the way is passed on to the loop outside.
void runModal(HWND box, HWND owner, const std::function<bool()> &ended, const std::function<void()> &shown = {});

// The uType a message box was opened with, or 0 for a window that is none:
// what no look at the box can tell a test.
UINT messageBoxType(HWND box);
bool isMessageBox(HWND hwnd);

// ---- Dialogs ------------------------------------------------------------------------
// CreateDialogParamA's work on template bytes already found: parses the
// classic template (bounds checked) and creates the dialog and its controls.
HWND createDialogFromTemplate(HINSTANCE instance, const BYTE *bytes, std::size_t size,
                              HWND owner, DLGPROC proc, LPARAM initParam);
// The ID Enter stands for in a dialog when no push button has the focus:
// the default button's (DM_GETDEFID), else IDOK.
int defaultButtonId(Window *dlg);
// The button Enter presses in a dialog, which wears the default button's
// frame: the push button that has the focus, else the one defaultButtonId
// names; nullptr when there is none.
HWND enterButton(Window *dlg);

// ---- Dialog units -------------------------------------------------------------------
// The one mapping of dialog units to pixels: x × baseX / 4 across,
// y × baseY / 8 down, rounded.
struct BaseUnits {
    int x = 0, y = 0;
    int pixelsX(int dlu) const;
    int pixelsY(int dlu) const;
    // Back from pixels to dialog units, rounded: where a dialog made from a
    // template must stand, written into the template.
    int unitsX(int px) const;
    int unitsY(int px) const;
    // A rectangle given as a template gives it (left, top, width, height in
    // dialog units), in pixels.
    display::Rect pixels(int left, int top, int width, int height) const;
};
BaseUnits dialogBaseUnits();
int mulDiv(int number, int numerator, int denominator);  // rounded, as Win32 MulDiv

// ---- The message box's layout (message_box.cpp) -------------------------------------
// What a message box's layout depends on besides its texts.
struct MessageBoxMetrics {
    BaseUnits units;   // of the dialog font
    int lineHeight = 0;
    int iconSize = 0;  // SM_CXICON, or 0 for a box without an icon
    int titleBarButton = 0;  // SM_CXSIZE
    std::function<int(std::string_view)> textWidth;  // in the dialog font
};
// Where a box's parts lie, in its client pixels.
struct MessageBoxLayout {
    int width = 0, height = 0;  // of the client area
    display::Rect icon;         // empty without an icon
    display::Rect text;
    std::vector<display::Rect> buttons;  // the row, left to right
};
// The pure step of MessageBoxA: texts and metrics in, rectangles out.
MessageBoxLayout layoutMessageBox(std::string_view text, std::string_view caption, std::size_t buttonCount,
                                  const MessageBoxMetrics &metrics);

// ---- Painting -------------------------------------------------------------------------
// Marks a window as waiting for its paint. A top-level window is one frame:
// a paint of it repaints the children of it that hold marked windows, or all
// of it for its own mark.
void invalidate(Window *w);
// Paints now what waits in a window: its own mark only, or with
// `withChildren` every marked window inside it too.
void paintNow(Window *w, bool withChildren);
// Paints one top-level window now, and everything in it, if it needs it.
void paintIfNeeded(Window *top);
// The first top-level window in which a shown window waits for a paint,
// or nullptr; and whether one top-level window is such a window.
Window *windowNeedingPaint();
bool windowNeedingPaint(Window *top);
// A WM_PAINT for a top-level window has been retrieved: the marks in it
// become the area its coming paint repaints, so that a loop that drops the
// paint does not get it back at once.
void takePaint(Window *top);

// ---- Messages ------------------------------------------------------------------------
void purgePostedMessagesFor(HWND hwnd);
// A key message's lParam: `bits` (repeat count, flags) with the character
// the key types, its first byte in bits 16 to 23 (where Windows keeps the
// scan code) and the bytes after it of a UTF-8 character in bits 32 to 55;
// and the character back.
LPARAM keyParam(DWORD bits, std::string_view typed);
std::string typedCharacter(LPARAM lParam);

// ---- The end of a session (session_end.cpp) -----------------------------------------------
// Catches the signals that end a session, once; the descriptor that turns
// readable when one has come, for the display's wait to wake on (-1 when
// there is none).
void watchForSessionEnd();
int sessionWakeDescriptor();
// Ends the session when a signal or a lost display has asked for it: every
// top-level window asked and told, then the process ends, unless one of
// them refused.
void endSessionIfAsked();

// ---- Popup surfaces -----------------------------------------------------------------------
// The control that hears the input of an open popup of its own (popup.cpp),
// or nullptr.
Window *popupInputOwner(display::SurfaceId surface);
// A tooltip's surface, placed as a popup is (under `anchor`, else above
// it), which takes no input.
display::SurfaceId openTooltipSurface(HWND owner, const display::Rect &anchor, int width, int height);

// ---- The tooltip (tooltip.cpp) ------------------------------------------------------------
// What an input event does to the tooltip, before it becomes a message: a
// move off its area, a click, a key or the wheel hide it; the alarm shows
// one that waits.
void tooltipSeesInput(const display::Event &e);
// A window going away or disabled takes its tooltip with it.
void forgetTooltip(HWND hwnd);
void resetTooltipState();

// ---- Odds and ends the layer's files share -------------------------------------------------
inline constexpr ATOM kDialogAtom = 0x8002;  // the dialog manager's own class, "#32770"
const WindowClass *dialogClass();
std::vector<HWND> topLevelWindows();  // creation order
// The window's top-left corner on the screen.
POINT screenOrigin(Window *w);
// While SetFocus activates a window, the dialog manager must not move the
// focus elsewhere on that activation.
bool focusRestoreSuppressed();
// The mouse capture (and the tooltip) leave a window that is going away or disabled.
void forgetCapture(HWND hwnd);

struct IconImage {
    int size = 0;
    std::vector<std::uint32_t> argb;  // size x size, 0xAARRGGBB, top row first
    // The icon at each size the desktop shows a window's (kDesktopIconSizes),
    // smallest first: this image where it has the size, else stretched from it.
    std::vector<std::unique_ptr<IconImage>> desktopSizes;
};
// The sides of a window's icon on the desktop: its title bar and task list
// (16), the window switcher (32 and 48).
inline constexpr int kDesktopIconSizes[] = {16, 32, 48};
// `image` at `side` pixels, each new pixel the area-weighted mean of the
// pixels it covers (colours weighted by their opacity), so that a smaller
// icon keeps thin lines as softer ones and a larger one has no blocks of
// uneven size.
std::unique_ptr<IconImage> stretchIcon(const IconImage &image, int side);
const IconImage *iconImage(HICON icon);  // nullptr for NULL or a foreign handle
// LoadIconA's work on resource bytes already found: the group's choice of
// image (the 32 x 32, 16-colour one, else the first), and the image decoded
// (nullptr for one the display cannot show). Both check every bound.
bool iconImageIdInGroup(const BYTE *group, std::size_t groupSize, WORD &imageId);
std::unique_ptr<IconImage> decodeIconImage(const BYTE *bytes, std::size_t size);

void resetMessageState();
void resetPaintState();
void resetIconState();
// The signals' actions as the watch found them, and no watch.
void resetSessionEndState();

// ---- State for tests ---------------------------------------------------------------------
// Forgets every window, class, icon, queued message and key state: the layer
// as a fresh process sees it. Registered system classes come back.
void resetLayer();

}  // namespace user
