// The combo box control as a drop-down list (CBS_DROPDOWNLIST): a field that
// shows the selected entry, with a button that drops the list of entries
// down under it. The user picks from the list; nothing can be typed.
//
// The window's rectangle is the field and, below it, the room the dropped
// list takes, as a template gives a combo box its height with the list
// open; while the list is closed that room is the dialog's face and takes
// no clicks. The field is one font line high plus its border and margins.
//
// Keys on the closed field: Up/Down, Home/End and PageUp/PageDown move the
// selection, and a typed character selects the next entry that starts with
// it; each change sends CBN_SELCHANGE. F4 or Alt+Down/Up drops or closes
// the list. On the open list the same keys move the selection, Enter
// closes it, Esc closes it and puts back the entry that was selected when it
// opened. A click on the field or its button drops or closes the list; a
// click on an entry picks it and closes the list.
#include <algorithm>
#include <string>
#include <vector>

#include "user/control.h"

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
    int top = 0;                   // first entry the open list shows
    bool focused = false;
    std::string typed;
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

unsigned char fold(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

bool lessFolded(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return fold(x) < fold(y); });
}

// ---- Geometry --------------------------------------------------------------------------

// The sunken edge of the field, two rings wide at any DPI.
int border() { return GetSystemMetrics(SM_CXEDGE); }

struct Layout {
    Rect field;   // the closed control: border, text, button
    Rect button;  // the drop-down button inside the field's border
    Rect list;    // the open list, under the field
    int itemHeight = 1;
    int rows = 0;  // whole entries the open list shows
};

Layout layout(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    Layout l;
    l.itemHeight = std::max(fontMetrics().height, 1);
    const int edge = border();
    int fieldHeight = std::min(static_cast<int>(client.bottom),
                               l.itemHeight + 2 * (edge + scaledPixels(kFieldMargin96)));
    l.field = {0, 0, static_cast<int>(client.right), fieldHeight};
    int buttonWidth = std::min(GetSystemMetrics(SM_CXVSCROLL), std::max(l.field.width() - 2 * edge, 0));
    l.button = {l.field.right - edge - buttonWidth, edge, l.field.right - edge, fieldHeight - edge};
    l.list = {0, fieldHeight, static_cast<int>(client.right), static_cast<int>(client.bottom)};
    l.rows = std::max((l.list.height() - 2 * edgeRing()) / l.itemHeight, 0);
    return l;
}

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

// The open list scrolled so that the selection shows.
void keepSelectionVisible(ComboBox &box, const Layout &l) {
    if (l.rows <= 0 || box.selected < 0) return;
    if (box.selected < box.top) box.top = box.selected;
    if (box.selected >= box.top + l.rows) box.top = box.selected - l.rows + 1;
    box.top = std::clamp(box.top, 0, std::max(count(box) - l.rows, 0));
}

// ---- Changes -------------------------------------------------------------------------

void userSelect(HWND hwnd, ComboBox &box, int index) {
    index = std::clamp(index, 0, count(box) - 1);
    if (index == box.selected) return;
    box.selected = index;
    keepSelectionVisible(box, layout(hwnd));
    repaint(hwnd);
    notifyParent(hwnd, CBN_SELCHANGE);
}

void drop(HWND hwnd, ComboBox &box, bool open) {
    if (box.dropped == open) return;
    box.dropped = open;
    if (open) {
        box.selectedWhenDropped = box.selected;
        keepSelectionVisible(box, layout(hwnd));
    }
    repaint(hwnd);
    notifyParent(hwnd, open ? CBN_DROPDOWN : CBN_CLOSEUP);
}

LRESULT addString(HWND hwnd, ComboBox &box, const char *text) {
    if (!text) return CB_ERR;
    std::string entry(text);
    auto at = box.items.end();
    if (styleOf(hwnd) & CBS_SORT)
        at = std::upper_bound(box.items.begin(), box.items.end(), entry, lessFolded);
    int index = static_cast<int>(at - box.items.begin());
    box.items.insert(at, std::move(entry));
    if (box.selected >= index) ++box.selected;
    repaint(hwnd);
    return index;
}

LRESULT resetContent(HWND hwnd, ComboBox &box) {
    box.items.clear();
    box.selected = -1;
    box.top = 0;
    repaint(hwnd);
    return CB_OKAY;
}

LRESULT setCurSel(HWND hwnd, ComboBox &box, int index) {
    box.selected = index >= 0 && index < count(box) ? index : -1;
    keepSelectionVisible(box, layout(hwnd));
    repaint(hwnd);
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

// ---- Input -----------------------------------------------------------------------------

void onKeyDown(HWND hwnd, ComboBox &box, int vk, bool alt) {
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        drop(hwnd, box, !box.dropped);
        return;
    }
    if (box.items.empty()) return;
    int page = box.dropped ? std::max(layout(hwnd).rows - 1, 1) : kListPage;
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
    case VK_RETURN: drop(hwnd, box, false); break;
    case VK_ESCAPE:
        if (box.dropped) {
            int before = box.selectedWhenDropped;
            drop(hwnd, box, false);
            if (before >= 0) userSelect(hwnd, box, before);
        }
        break;
    }
}

void onChar(HWND hwnd, ComboBox &box, unsigned char ch) {
    if (ch < 0x20 || box.items.empty()) return;
    DWORD now = GetMessageTime();
    bool quick = !box.typed.empty() && now - box.typedAt < kTypeAheadMs;
    box.typed = quick ? box.typed + static_cast<char>(ch) : std::string(1, static_cast<char>(ch));
    box.typedAt = now;
    auto startsWith = [&](const std::string &item, const std::string &prefix) {
        if (item.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (fold(item[i]) != fold(prefix[i])) return false;
        return true;
    };
    int n = count(box);
    // A longer prefix may match the entry already selected; one character
    // moves on to the next entry that starts with it.
    int first = box.typed.size() > 1 ? std::max(box.selected, 0) : box.selected + 1;
    for (int step = 0; step < n; ++step) {
        int i = (first + step) % n;
        if (startsWith(box.items[static_cast<std::size_t>(i)], box.typed)) {
            userSelect(hwnd, box, i);
            return;
        }
    }
}

void onLButtonDown(HWND hwnd, ComboBox &box, int x, int y) {
    Layout l = layout(hwnd);
    if (l.field.contains(x, y)) {
        SetFocus(hwnd);
        drop(hwnd, box, !box.dropped);
        return;
    }
    if (!box.dropped || !l.list.contains(x, y)) return;
    int row = (y - l.list.top - edgeRing()) / l.itemHeight;
    int index = box.top + row;
    if (row >= 0 && row < l.rows && index < count(box)) {
        drop(hwnd, box, false);
        userSelect(hwnd, box, index);
    }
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
    RECT client{};
    GetClientRect(hwnd, &client);
    canvas.fill({0, l.field.bottom, static_cast<int>(client.right), static_cast<int>(client.bottom)},
                display::kButtonFace);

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

    if (box.dropped && l.rows > 0) {
        // A black frame one ring wide around white rows.
        Rect frame{l.list.left, l.list.top, l.list.right, l.list.top + l.rows * l.itemHeight + 2 * ring};
        canvas.fill(frame, display::kDarkShadow);
        Rect inside{frame.left + ring, frame.top + ring, frame.right - ring, frame.bottom - ring};
        canvas.fill(inside, display::kWindow);
        canvas.clip(inside);
        for (int row = 0; row < l.rows && box.top + row < count(box); ++row) {
            int index = box.top + row;
            Rect item{inside.left, inside.top + row * l.itemHeight, inside.right,
                      inside.top + (row + 1) * l.itemHeight};
            display::Color ink = display::kWindowText;
            if (index == box.selected) {
                canvas.fill(item, display::kHighlight);
                ink = display::kHighlightText;
            }
            canvas.text(item.left + indent, item.top, box.items[static_cast<std::size_t>(index)], ink);
        }
        canvas.unclip();
    }
    endPaint(hwnd);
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
    repaint(hwnd);
    notifyParent(hwnd, gained ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void destroy(HWND hwnd) {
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
    case WM_CREATE: return 0;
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
    case WM_SETFOCUS: onFocus(hwnd, box, true); return 0;
    case WM_KILLFOCUS: onFocus(hwnd, box, false); return 0;
    case WM_ENABLE:
    case WM_SIZE: repaint(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd, box); return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace user
