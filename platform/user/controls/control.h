// control.h: what the standard controls get from the window manager.
//
// The controls (static, button, edit, list box, combo box) are window procedures
// of the layer's system classes, as on Windows: they react to messages,
// notify their parent with WM_COMMAND and paint themselves; the popup menu
// runs a loop of its own. Besides the Win32 calls of win32.h they need only
// what this header gives; the window manager's core implements it, and the
// files of controls/ include no other header of the core. The popup menu
// shows itself to screen readers through the accessibility model, which this
// header passes on (user/accessible.h: OpenMenu, showMenu, keptByReader).
//
// Child controls have no non-client area here: a control's client rectangle
// is its whole window, and it paints its own border and scroll bar.
#pragma once

#include <string>
#include <string_view>

#include <win32.h>

#include "display/display.h"
#include "kernel/code_page.h"  // the characters of the code page the texts are in
#include "user/accessible.h"

namespace user {

// ---- The system classes, as dialog templates name them by atom ---------------
inline constexpr WORD kButtonAtom = 0x0080;
inline constexpr WORD kEditAtom = 0x0081;
inline constexpr WORD kStaticAtom = 0x0082;
inline constexpr WORD kListBoxAtom = 0x0083;
inline constexpr WORD kComboBoxAtom = 0x0085;

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- A control's own state ------------------------------------------------------
// Set on WM_NCCREATE or WM_CREATE, freed by the control on WM_NCDESTROY.
void setControlData(HWND hwnd, void *data);
void *controlData(HWND hwnd);

// ---- Constants the controls use that win32.h does not declare ----------------------
inline constexpr DWORD kStaticNoPrefix = 0x80;  // SS_NOPREFIX: '&' is an ordinary character

// ---- The window's style, its text and the parent -----------------------------------
inline DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
// Changes a window's style bits directly, with no message (a button's default look).
void setWindowStyle(HWND hwnd, DWORD style);

// The text the window manager keeps for the window, which WM_SETTEXT last
// set: what a control that keeps no text of its own shows.
std::string ownText(HWND hwnd);

// WM_COMMAND to the parent with the control's ID and a notification code.
// The parent may do anything when it hears, even destroy the control: send
// it last.
inline void notifyParent(HWND hwnd, int code) {
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// ---- The dialog a control sits in -----------------------------------------------------
// Whether the window was made by the dialog manager.
bool isDialog(HWND hwnd);
// In a dialog: the button Enter presses, which wears the default button's
// frame (the push button that has the focus, else the default one); and the
// default button (DM_GETDEFID's, else IDOK's). NULL when there is none.
HWND dialogEnterButton(HWND dialog);
HWND dialogDefaultButton(HWND dialog);

// ---- Painting ----------------------------------------------------------------------
// Only inside WM_PAINT: a canvas whose origin is the window's top-left corner
// and which is clipped to the window. Every WM_PAINT paints the whole window.
display::Canvas &beginPaint(HWND hwnd);
void endPaint(HWND hwnd);
// Paints every top-level window that waits for a paint: what a loop of a
// control's own (a popup menu's), which runs no messages, lets happen.
void paintWaitingWindows();

// ---- Mnemonics -----------------------------------------------------------------------------
// A character (its bytes in the code page) folded to its capital as
// mnemonics compare: under Windows-1252 the ASCII and Latin-1 letters,
// under UTF-8 every letter platform::CapitalLetter knows (a byte that is no
// UTF-8 stands for itself, apart from every character). 0 for none.
char32_t foldCase(std::string_view character);
// The character that '&' marks in a control's text, folded, or 0. "&&" is a
// literal '&'.
char32_t mnemonicOf(std::string_view text);
// Draws `text` with its mnemonic underlined (with `prefix`; else as it is).
void drawMnemonicText(display::Canvas &canvas, int x, int y, std::string_view text,
                      display::Color color, bool prefix);
// The text as it shows, without the '&' marks.
std::string withoutPrefixes(std::string_view text);

// ---- The dialog font and the desktop ---------------------------------------------------
display::FontMetrics fontMetrics();
int textWidth(std::string_view bytes);
// Text for the clipboard, and for the primary selection that a mouse
// selection offers; the clipboard's text (false when it holds none), up to
// its first NUL. Line ends are CR LF on this side (clipboard.cpp).
void setClipboardText(std::string_view bytes);
void setPrimarySelectionText(std::string_view bytes);
bool clipboardText(std::string &bytes);
// The primary selection's text, as clipboardText gives the clipboard's:
// what a middle click pastes.
bool primarySelectionText(std::string &bytes);

// ---- Sizes that follow the display's DPI (GetSystemMetrics gives the named ones) ----
int screenDpi();
// A size of the classic look, given in pixels at 96 DPI, at the display's DPI.
int scaledPixels(int pixelsAt96);
// The width of one ring of a 3-D edge (an edge is two rings: SM_CXEDGE).
int edgeRing();

// ---- The window's own size ----------------------------------------------------------
// A control that keeps less than its template gives it (a combo box keeps
// only its field, and shows the rest when its list drops) sets its size
// here, its top-left corner staying where it is.
void setWindowSize(HWND hwnd, int width, int height);

// ---- Popup surfaces (popup.cpp) -----------------------------------------------------------
// A surface of its own over the top-level window of `owner`, with no frame,
// that takes every click while it shows (also one outside it): a popup menu,
// an open drop-down list. It opens under `anchor` (a rectangle of the
// screen), above it when the work area has no room under it, and is kept
// in the work area. With `inputToOwner` its keys and clicks become messages
// for `owner`, the mouse's points in `owner`'s client pixels; without, the
// caller reads the display's input itself.
display::SurfaceId openPopup(HWND owner, const display::Rect &anchor, int width, int height, bool inputToOwner);
// Where the popup's client area is on the screen.
display::Rect popupOnScreen(display::SurfaceId popup);
void closePopup(display::SurfaceId popup);

// ---- Tooltips (tooltip.cpp) ------------------------------------------------------------------
// A text that the control shows cut at its edge, offered for the tooltip
// while the pointer is on `area` (the control's client pixels): once the
// pointer rests there a moment the text shows whole near it, until the
// pointer leaves the area, or a click, a key or the wheel comes. Offering
// the same again keeps it; another text replaces it; an empty one, or
// withdrawTooltip, takes back the control's own.
void offerTooltip(HWND hwnd, std::string_view text, const display::Rect &area);
void withdrawTooltip(HWND hwnd);

// ---- Input read from the display by a loop of a control's own -------------------------------
// The key and button state an input event leaves, for a loop that reads the
// display without making messages (a popup menu's).
void noteInputState(const display::Event &e);
// A close request the display gave such a loop for one of our surfaces
// goes on to its top-level window (WM_SYSCOMMAND / SC_CLOSE), if that
// window takes input.
void passCloseRequest(display::SurfaceId surface);

// The mouse: the window that received WM_LBUTTONDOWN receives every mouse
// message until WM_LBUTTONUP, wherever the pointer is.

// A character of several bytes (UTF-8) reaches a window one WM_CHAR per
// byte: `pending` keeps the bytes so far. The whole character once `byte`
// ends one (the byte itself when it is a character of its own), else empty.
std::string_view characterEndingWith(std::string &pending, unsigned char byte);

// Keys: WM_KEYDOWN and WM_SYSKEYDOWN carry, in lParam's bits 16 to 23 (where
// Windows keeps the scan code), the character byte the key types, or 0, and
// in bits 32 to 55 the bytes after it of a UTF-8 character. The dialog
// manager makes WM_CHAR / WM_SYSCHAR from them, one for each byte; a control
// reads characters only from those.

}  // namespace user
