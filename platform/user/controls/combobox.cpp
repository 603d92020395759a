// The combo box control as a drop-down list (CBS_DROPDOWNLIST): a field that
// shows the selected entry, with a button that drops the list of entries
// down under it. The user picks from the list; nothing can be typed.
//
// A template gives a combo box its height with the list open; the window
// keeps only the field's height (one font line plus its border and margins)
// and remembers the rest as the room the open list may take. The open list
// shows on a popup surface of its own under the field, or above it when the
// screen has no room under it, over the dialog and beyond its edges; it is
// as tall as its entries need, up to that room, and as wide as the field.
//
// Keys on the closed field: Up/Down, Home/End and PageUp/PageDown move the
// selection, and a typed character selects the next entry that starts with
// it; each change sends CBN_SELCHANGE. F4 or Alt+Down/Up drops or closes
// the list. On the open list the same keys move the selection, Enter picks
// the highlighted entry and closes the list, Esc closes it and puts back the
// entry that was selected when it opened. A click on the field or its
// button drops or closes the list; a click on an entry (or a press on the
// field released on an entry) picks it and closes the list; a click
// anywhere else closes it as Esc does. The pointer moving over the open list
// moves its highlight (without a word to the parent), and the wheel scrolls
// it. The parent hears CBN_SELENDOK for a pick, CBN_SELENDCANCEL for Esc or
// a click elsewhere, after the selection has changed and before the list
// closes (CBN_CLOSEUP).
//
// With CBS_SORT the entries go in the layer's text order (text_order.h), as
// a list box's do, an entry equal to existing ones after them; type-ahead
// matches with the same fold.
#include <algorithm>
#include <string>
#include <vector>

#include "user/controls/control.h"
#include "user/controls/scrollbar.h"
#include "user/text_order.h"

namespace user {

namespace {

using display::Rect;

// Sizes of the classic look in pixels at 96 DPI; they grow with the DPI.
constexpr int kTextIndent96 = 2;   // text's distance from the field's or an entry's left edge
constexpr int kFieldMargin96 = 2;  // above and below the text in the field
constexpr int kArrowRows96 = 4;    // the height of the drop-down button's triangle
constexpr int kListPage = 8;       // PageUp/PageDown on the closed field move this far
constexpr DWORD kTypeAheadMs = 1000;

// ---- State --------------------------------------------------------------------------

struct ComboBox {
    std::vector<std::string> items;
    int selected = -1;
    bool dropped = false;
    int selectedWhenDropped = -1;  // put back by Esc on the open list
    int hot = -1;                  // the entry the open list highlights
    int wheelRest = 0;             // wheel movement short of a whole notch
    int top = 0;                   // first entry the open list shows
    int rows = 0;                  // entries the open list shows, set as it opens
    int listRoom = 0;              // pixels under the field the template gave the open list
    display::SurfaceId popup = display::kNoSurface;  // the open list's surface
    bool focused = false;
    std::string typed;
    std::string typing;  // the bytes so far of a character typed, as characterEndingWith keeps them
    DWORD typedAt = 0;
};

ComboBox &state(HWND hwnd) {
    auto *box = static_cast<ComboBox *>(controlData(hwnd));
    if (!box) {
        box = new ComboBox;
        setControlData(hwnd, box);
    }
    return *box;
}

int count(const ComboBox &box) { return static_cast<int>(box.items.size()); }

// ---- Geometry --------------------------------------------------------------------------

// The sunken edge of the field, two rings wide at any DPI.
int border() { return GetSystemMetrics(SM_CXEDGE); }

int itemHeight() { return std::max(fontMetrics().height, 1); }

int fieldHeight() { return itemHeight() + 2 * (border() + scaledPixels(kFieldMargin96)); }

struct Layout {
    Rect field;   // the window: border, text, button
    Rect button;  // the drop-down button inside the field's border
};

Layout layout(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    Layout l;
    const int edge = border();
    l.field = {0, 0, static_cast<int>(client.right), static_cast<int>(client.bottom)};
    int buttonWidth = std::min(GetSystemMetrics(SM_CXVSCROLL), std::max(l.field.width() - 2 * edge, 0));
    l.button = {l.field.right - edge - buttonWidth, edge, l.field.right - edge, l.field.bottom - edge};
    return l;
}

// Whole entries the open list shows: as many as there are, at least one
// row, at most what the template's room holds.
int listRows(const ComboBox &box) {
    int fit = std::max((box.listRoom - 2 * edgeRing()) / itemHeight(), 1);
    return std::clamp(count(box), 1, fit);
}

int listHeight(int rows) { return rows * itemHeight() + 2 * edgeRing(); }

// The open list's rectangle in the window's client pixels: outside the
// window, under the field or above it.
Rect listInClient(HWND hwnd, const ComboBox &box) {
    Rect list = popupOnScreen(box.popup);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return {list.left - origin.x, list.top - origin.y, list.right - origin.x, list.bottom - origin.y};
}

// The open list scrolled so that the selection shows.
void keepSelectionVisible(ComboBox &box) {
    if (box.rows <= 0 || box.selected < 0) return;
    if (box.selected < box.top) box.top = box.selected;
    if (box.selected >= box.top + box.rows) box.top = box.selected - box.rows + 1;
    box.top = std::clamp(box.top, 0, std::max(count(box) - box.rows, 0));
}

void paintList(const ComboBox &box);

void repaint(HWND hwnd, const ComboBox &box) {
    InvalidateRect(hwnd, nullptr, TRUE);
    if (box.popup != display::kNoSurface) paintList(box);
}

// ---- Changes -------------------------------------------------------------------------

void userSelect(HWND hwnd, ComboBox &box, int index) {
    index = std::clamp(index, 0, count(box) - 1);
    box.hot = index;
    if (index == box.selected) return;
    box.selected = index;
    keepSelectionVisible(box);
    repaint(hwnd, box);
    notifyParent(hwnd, CBN_SELCHANGE);
}

void showList(HWND hwnd, ComboBox &box) {
    Layout l = layout(hwnd);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    Rect field{origin.x, origin.y, origin.x + l.field.width(), origin.y + l.field.height()};
    box.rows = listRows(box);
    box.hot = box.selected;
    box.popup = openPopup(hwnd, field, l.field.width(), listHeight(box.rows), true);
    keepSelectionVisible(box);
    repaint(hwnd, box);
}

void drop(HWND hwnd, ComboBox &box, bool open) {
    if (box.dropped == open) return;
    box.dropped = open;
    if (!open) {
        closePopup(box.popup);
        box.popup = display::kNoSurface;
        repaint(hwnd, box);
        notifyParent(hwnd, CBN_CLOSEUP);
        return;
    }
    box.selectedWhenDropped = box.selected;
    // The parent hears it before the list shows, and may fill it first.
    notifyParent(hwnd, CBN_DROPDOWN);
    if (IsWindow(hwnd) && box.dropped && box.popup == display::kNoSurface) showList(hwnd, box);
}

// Esc on the open list, or a click outside it: the entry selected when it
// opened comes back and the list closes. The selection changes before the
// list closes, here and in a pick, so that the parent hearing CBN_CLOSEUP
// finds the entry the user ended with.
// The parent hears CBN_SELENDCANCEL before the list closes, as CBN_SELENDOK
// for a pick.
void cancelDrop(HWND hwnd, ComboBox &box) {
    int before = box.selectedWhenDropped;
    if (before >= 0) userSelect(hwnd, box, before);
    if (IsWindow(hwnd)) notifyParent(hwnd, CBN_SELENDCANCEL);
    if (IsWindow(hwnd)) drop(hwnd, box, false);
}

// A click on an entry, or Enter: the entry is the user's choice.
void pick(HWND hwnd, ComboBox &box, int index) {
    userSelect(hwnd, box, index);
    if (IsWindow(hwnd)) notifyParent(hwnd, CBN_SELENDOK);
    if (IsWindow(hwnd)) drop(hwnd, box, false);
}

LRESULT addString(HWND hwnd, ComboBox &box, const char *text) {
    if (!text) return CB_ERR;
    std::string entry(text);
    auto at = box.items.end();
    if (styleOf(hwnd) & CBS_SORT)
        at = std::upper_bound(box.items.begin(), box.items.end(), entry,
                              [](const std::string &a, const std::string &b) { return text_order::before(a, b); });
    int index = static_cast<int>(at - box.items.begin());
    box.items.insert(at, std::move(entry));
    if (box.selected >= index) ++box.selected;
    repaint(hwnd, box);
    return index;
}

LRESULT resetContent(HWND hwnd, ComboBox &box) {
    box.items.clear();
    box.selected = box.hot = -1;
    box.top = 0;
    repaint(hwnd, box);
    return CB_OKAY;
}

LRESULT setCurSel(HWND hwnd, ComboBox &box, int index) {
    box.selected = index >= 0 && index < count(box) ? index : -1;
    box.hot = box.selected;
    keepSelectionVisible(box);
    repaint(hwnd, box);
    return index == box.selected ? index : CB_ERR;
}

LRESULT getTextLength(const ComboBox &box, int index) {
    if (index < 0 || index >= count(box)) return CB_ERR;
    return static_cast<LRESULT>(box.items[static_cast<std::size_t>(index)].size());
}

LRESULT getText(const ComboBox &box, int index, char *out) {
    if (index < 0 || index >= count(box) || !out) return CB_ERR;
    const std::string &s = box.items[static_cast<std::size_t>(index)];
    std::copy(s.begin(), s.end(), out);
    out[s.size()] = '\0';
    return static_cast<LRESULT>(s.size());
}

// The window keeps the field; the rest of the template's height is the
// open list's room.
void onCreate(HWND hwnd, ComboBox &box) {
    RECT client{};
    GetClientRect(hwnd, &client);
    box.listRoom = std::max(static_cast<int>(client.bottom) - fieldHeight(), 0);
    setWindowSize(hwnd, static_cast<int>(client.right), fieldHeight());
}

// ---- Input -----------------------------------------------------------------------------

void onKeyDown(HWND hwnd, ComboBox &box, int vk, bool alt) {
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        drop(hwnd, box, !box.dropped);
        return;
    }
    if (vk == VK_ESCAPE && box.dropped) {
        cancelDrop(hwnd, box);
        return;
    }
    if (vk == VK_RETURN) {
        if (box.dropped && (box.hot >= 0 || box.selected >= 0))
            pick(hwnd, box, box.hot >= 0 ? box.hot : box.selected);
        else
            drop(hwnd, box, false);
        return;
    }
    if (box.items.empty()) return;
    int page = box.dropped ? std::max(box.rows - 1, 1) : kListPage;
    int at = box.selected;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: userSelect(hwnd, box, at < 0 ? 0 : at - 1); break;
    case VK_DOWN:
    case VK_RIGHT: userSelect(hwnd, box, at + 1); break;
    case VK_HOME: userSelect(hwnd, box, 0); break;
    case VK_END: userSelect(hwnd, box, count(box) - 1); break;
    case VK_PRIOR: userSelect(hwnd, box, at - page); break;
    case VK_NEXT: userSelect(hwnd, box, at + page); break;
    }
}

// A character of several bytes is looked for once it is whole.
void onChar(HWND hwnd, ComboBox &box, unsigned char ch) {
    if (ch < 0x20 || box.items.empty()) return;
    const std::string character(characterEndingWith(box.typing, ch));
    if (character.empty()) return;
    DWORD now = GetMessageTime();
    bool quick = !box.typed.empty() && now - box.typedAt < kTypeAheadMs;
    box.typed = quick ? box.typed + character : character;
    box.typedAt = now;
    int n = count(box);
    // A longer prefix may match the entry already selected; one character
    // moves on to the next entry that starts with it.
    int first = box.typed.size() > character.size() ? std::max(box.selected, 0) : box.selected + 1;
    for (int step = 0; step < n; ++step) {
        int i = (first + step) % n;
        if (text_order::startsWith(box.items[static_cast<std::size_t>(i)], box.typed)) {
            userSelect(hwnd, box, i);
            return;
        }
    }
}

// The entry under a point of the window's client pixels on the open list,
// or -1 (outside the list, on its frame, or past its last entry).
int entryAt(HWND hwnd, const ComboBox &box, int x, int y) {
    Rect list = listInClient(hwnd, box);
    if (!list.contains(x, y)) return -1;
    int offset = y - list.top - edgeRing();
    int row = offset / itemHeight();
    int index = box.top + row;
    return offset >= 0 && row < box.rows && index < count(box) ? index : -1;
}

// While the list is open the window hears every click, wherever it is.
void onLButtonDown(HWND hwnd, ComboBox &box, int x, int y) {
    Layout l = layout(hwnd);
    if (l.field.contains(x, y)) {
        SetFocus(hwnd);
        if (IsWindow(hwnd)) drop(hwnd, box, !box.dropped);
        return;
    }
    if (!box.dropped) return;
    if (listInClient(hwnd, box).contains(x, y)) {
        if (int index = entryAt(hwnd, box, x, y); index >= 0) pick(hwnd, box, index);
        return;
    }
    cancelDrop(hwnd, box);
}

// The pointer over the open list highlights the entry under it.
void onMouseMove(HWND hwnd, ComboBox &box, int x, int y) {
    if (!box.dropped) return;
    const int index = entryAt(hwnd, box, x, y);
    if (index < 0 || index == box.hot) return;
    box.hot = index;
    paintList(box);
}

// The wheel over the open list scrolls it; over the closed field it goes to
// the parent.
bool onWheel(HWND hwnd, ComboBox &box, int delta, LPARAM screenPoint) {
    if (!box.dropped) return false;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const int x = GET_X_LPARAM(screenPoint) - origin.x, y = GET_Y_LPARAM(screenPoint) - origin.y;
    if (!listInClient(hwnd, box).contains(x, y)) return true;
    if (int lines = wheelLines(box.wheelRest, delta)) {
        box.top = std::clamp(box.top - lines, 0, std::max(count(box) - box.rows, 0));
        paintList(box);
    }
    return true;
}

// A press on the field dragged onto an entry and let go there picks it.
void onLButtonUp(HWND hwnd, ComboBox &box, int x, int y) {
    if (!box.dropped) return;
    if (int index = entryAt(hwnd, box, x, y); index >= 0) pick(hwnd, box, index);
}

// ---- Painting ----------------------------------------------------------------------------

void paintArrow(display::Canvas &canvas, const Rect &button, display::Color ink) {
    // A small triangle pointing down, centred on the button.
    int rows = scaledPixels(kArrowRows96);
    int cx = (button.left + button.right) / 2;
    int cy = (button.top + button.bottom - rows) / 2;
    for (int row = 0; row < rows; ++row)
        canvas.line(cx - rows + 1 + row, cy + row, cx + rows - row, cy + row, ink);
}

void onPaint(HWND hwnd, ComboBox &box) {
    Layout l = layout(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    display::Canvas &canvas = beginPaint(hwnd);
    const int edge = border(), ring = edgeRing(), indent = scaledPixels(kTextIndent96);
    display::drawEdge(canvas, l.field, display::Edge::Sunken, ring);
    Rect text{edge, edge, l.button.left, l.field.bottom - edge};
    canvas.fill(text, enabled ? display::kWindow : display::kButtonFace);
    if (box.selected >= 0) {
        Rect chosen{text.left + ring, text.top + ring, text.right - ring, text.bottom - ring};
        display::Color ink = enabled ? display::kWindowText : display::kGrayText;
        canvas.clip(text);
        if (box.focused && enabled && !box.dropped) {
            canvas.fill(chosen, display::kHighlight);
            ink = display::kHighlightText;
        }
        canvas.text(text.left + indent, text.top + scaledPixels(kFieldMargin96),
                    box.items[static_cast<std::size_t>(box.selected)], ink);
        if (box.focused && enabled && !box.dropped)
            display::drawFocusRect(canvas, chosen, display::kHighlightText, GetSystemMetrics(SM_CXFOCUSBORDER));
        canvas.unclip();
    }
    canvas.fill(l.button, display::kButtonFace);
    display::drawEdge(canvas, l.button, box.dropped ? display::Edge::Pressed : display::Edge::Raised, ring);
    paintArrow(canvas, l.button, enabled ? display::kWindowText : display::kGrayText);
    endPaint(hwnd);
}

// The open list on its own surface: a black frame one ring wide around
// white rows, the selected one highlighted.
void paintList(const ComboBox &box) {
    display::Display &screen = display::current();
    Rect all = popupOnScreen(box.popup);
    all = {0, 0, all.width(), all.height()};
    const int ring = edgeRing(), indent = scaledPixels(kTextIndent96), height = itemHeight();
    display::Canvas &canvas = screen.beginPaint(box.popup);
    canvas.fill(all, display::kDarkShadow);
    Rect inside{all.left + ring, all.top + ring, all.right - ring, all.bottom - ring};
    canvas.fill(inside, display::kWindow);
    canvas.clip(inside);
    for (int row = 0; row < box.rows && box.top + row < count(box); ++row) {
        int index = box.top + row;
        Rect item{inside.left, inside.top + row * height, inside.right, inside.top + (row + 1) * height};
        display::Color ink = display::kWindowText;
        if (index == box.hot) {
            canvas.fill(item, display::kHighlight);
            ink = display::kHighlightText;
        }
        canvas.text(item.left + indent, item.top, box.items[static_cast<std::size_t>(index)], ink);
    }
    canvas.unclip();
    screen.endPaint(box.popup);
}

// The open list keeps Enter and Esc for itself.
LRESULT dialogCode(const ComboBox &box, const MSG *msg) {
    if (box.dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return DLGC_WANTALLKEYS;
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void onFocus(HWND hwnd, ComboBox &box, bool gained) {
    box.focused = gained;
    if (!gained && box.dropped) drop(hwnd, box, false);
    if (!IsWindow(hwnd)) return;
    repaint(hwnd, box);
    notifyParent(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// The open list goes with the window, without a word to the parent,
// which is going too.
void destroy(HWND hwnd) {
    if (auto *box = static_cast<ComboBox *>(controlData(hwnd))) closePopup(box->popup);
    delete static_cast<ComboBox *>(controlData(hwnd));
    setControlData(hwnd, nullptr);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        destroy(hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ComboBox &box = state(hwnd);
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case WM_CREATE: onCreate(hwnd, box); return 0;
    case CB_ADDSTRING: return addString(hwnd, box, reinterpret_cast<const char *>(lParam));
    case CB_RESETCONTENT: return resetContent(hwnd, box);
    case CB_GETCOUNT: return count(box);
    case CB_GETCURSEL: return box.selected;
    case CB_SETCURSEL: return setCurSel(hwnd, box, index);
    case CB_GETLBTEXT: return getText(box, index, reinterpret_cast<char *>(lParam));
    case CB_GETLBTEXTLEN: return getTextLength(box, index);
    case CB_SHOWDROPDOWN: drop(hwnd, box, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return box.dropped ? TRUE : FALSE;
    case WM_GETDLGCODE: return dialogCode(box, reinterpret_cast<const MSG *>(lParam));
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        onKeyDown(hwnd, box, static_cast<int>(wParam), message == WM_SYSKEYDOWN);
        return 0;
    case WM_CHAR: onChar(hwnd, box, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: onLButtonDown(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: onLButtonUp(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE: onMouseMove(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEWHEEL:
        if (onWheel(hwnd, box, GET_WHEEL_DELTA_WPARAM(wParam), lParam)) return 0;
        break;
    case WM_RBUTTONDOWN:
        if (box.dropped) cancelDrop(hwnd, box);
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) drop(hwnd, box, false);
        return 0;
    case WM_SETFOCUS: onFocus(hwnd, box, true); return 0;
    case WM_KILLFOCUS: onFocus(hwnd, box, false); return 0;
    case WM_ENABLE:
    case WM_SIZE: repaint(hwnd, box); return 0;
    case WM_PAINT: onPaint(hwnd, box); return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace user
