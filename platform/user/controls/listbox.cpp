// The list box control: a single-selection list of texts, kept sorted with
// LBS_SORT, that reports the user's changes to its parent with LBS_NOTIFY.
//
// Entries are byte strings, kept whole whatever their length, in an
// EntryList (entry_list.h). LBS_SORT and the searches compare them in the
// layer's text order (text_order.h), which folds ASCII letters to small
// ones and compares every other byte by its value; an entry equal to
// existing ones goes after them. The selection changes by LB_SETCURSEL and friends silently, and by
// the user (mouse, keys, type-ahead) with LBN_SELCHANGE.
//
// Geometry: a WS_BORDER list box draws the sunken two-pixel edge a dialog
// gives its bordered fields; items are one font line high, their text two
// pixels in from the left; the scroll bar (WS_VSCROLL) appears only while
// there are more entries than whole lines fit, as the classic list box does
// without LBS_DISABLENOSCROLL.
#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "user/controls/control.h"
#include "user/controls/entry_list.h"
#include "user/controls/scrollbar.h"
#include "user/text_order.h"

namespace user {

namespace {

using display::Rect;

constexpr int kTextIndent = 2;      // item text's distance from the item's left edge, at 96 DPI
constexpr DWORD kTypeAheadMs = 1000;  // characters closer together than this build a prefix

// ---- State --------------------------------------------------------------------------

struct ListBox {
    EntryList items;
    // Every entry sorts after the ones before it: true unless LB_INSERTSTRING
    // put one out of order. Searches of a list in order take the short way.
    bool inOrder = true;
    bool sorts = false;  // LBS_SORT, which is fixed when the list box is made
    int selected = -1;  // the selected entry, or -1
    int caret = 0;      // the entry that carries the focus rectangle
    // The caret stands on an entry the selection put it on, and moves with
    // it; until then it stays on the first entry, whatever comes in before.
    bool caretPlaced = false;
    int top = 0;        // the first visible entry
    bool focused = false;
    bool tracking = false;  // the left button went down on the items and is still held
    std::string typed;      // the type-ahead prefix so far
    std::string typing;     // the bytes so far of a character typed, as characterEndingWith keeps them
    DWORD typedAt = 0;      // message time of its last character
    int wheelRest = 0;      // wheel movement short of a whole notch
    VScrollBar bar;
};

// Where things are, worked out afresh from the window's size and style.
struct Layout {
    Rect items;          // the area the entries are drawn in
    int itemHeight = 1;  // one font line
    int page = 1;        // whole entries that fit
    bool hasBar = false;
};

ListBox &state(HWND hwnd) {
    auto *box = static_cast<ListBox *>(controlData(hwnd));
    if (!box) {
        box = new ListBox;
        setControlData(hwnd, box);
    }
    return *box;
}

int count(const ListBox &box) { return box.items.size(); }

Rect clientRect(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {client.left, client.top, client.right, client.bottom};
}

// The part of the window the list box shows itself in. Without
// LBS_NOINTEGRALHEIGHT it is cut to whole lines, as the classic list box cuts
// its window: the strip left below it shows the dialog's face colour and
// takes no clicks.
Rect frameRect(HWND hwnd) {
    Rect frame = clientRect(hwnd);
    DWORD style = styleOf(hwnd);
    if (style & LBS_NOINTEGRALHEIGHT) return frame;
    int edges = (style & WS_BORDER) ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    int lineHeight = std::max(fontMetrics().height, 1);
    int lines = std::max((frame.height() - edges) / lineHeight, 1);
    frame.bottom = std::min(frame.bottom, frame.top + lines * lineHeight + edges);
    return frame;
}

Rect innerRect(HWND hwnd) {
    Rect inner = frameRect(hwnd);
    // The sunken edge of a bordered field, two rings wide at any DPI.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    if (styleOf(hwnd) & WS_BORDER)
        inner = {inner.left + edge, inner.top + edge, inner.right - edge, inner.bottom - edge};
    return inner;
}

Layout layout(HWND hwnd, ListBox &box) {
    Layout l;
    l.itemHeight = std::max(fontMetrics().height, 1);
    Rect inner = innerRect(hwnd);
    l.page = std::max(inner.height() / l.itemHeight, 1);
    l.hasBar = (styleOf(hwnd) & WS_VSCROLL) && count(box) > l.page;
    l.items = inner;
    if (l.hasBar)
        box.bar.dockRight(l.items);
    else
        box.bar.setArea({});
    box.top = std::clamp(box.top, 0, std::max(count(box) - l.page, 0));
    box.bar.setRange(count(box), l.page, box.top);
    return l;
}

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// ---- Comparing texts --------------------------------------------------------------------

int compareFolded(std::string_view a, std::string_view b) { return text_order::compare(a, b); }

bool matches(std::string_view entry, std::string_view text, bool exact) {
    if (exact) return compareFolded(entry, text) == 0;
    return entry.size() >= text.size() && compareFolded(entry.substr(0, text.size()), text) == 0;
}

// ---- The entries ------------------------------------------------------------------------

// Keeps the selection and the caret on their entries past one inserted at `index`.
void shiftForInsert(ListBox &box, int index) {
    if (box.selected >= index) ++box.selected;
    if (box.caretPlaced && box.caret >= index) ++box.caret;
}

// Whether `text` at `index` keeps the entries around it in order.
bool fitsInOrder(const ListBox &box, int index, std::string_view text) {
    if (index > 0 && compareFolded(box.items.at(index - 1), text) > 0) return false;
    return index >= count(box) || compareFolded(text, box.items.at(index)) <= 0;
}

// Puts `text` at `index` (-1: at the end) and answers its index, or an
// error. `sortedPlace` says that the index is the text's place in the order.
LRESULT insertAt(HWND hwnd, ListBox &box, int index, const char *text, bool sortedPlace = false) {
    if (!text) return LB_ERR;
    if (index < 0) index = count(box);
    if (index > count(box)) return LB_ERR;
    std::string_view entry(text);
    bool stillInOrder = box.inOrder && (sortedPlace || fitsInOrder(box, index, entry));
    try {
        if (count(box) >= INT_MAX) throw std::bad_alloc();
        box.items.insert(index, entry);
    } catch (const std::bad_alloc &) {
        notifyParent(hwnd, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    box.inOrder = stillInOrder;
    shiftForInsert(box, index);
    repaint(hwnd);
    return index;
}

// The index after every entry that `text` does not sort before: the place
// of a new entry that goes after its equals. A list out of order is probed
// as a binary search over a sorted one would probe it.
int sortedPlace(const ListBox &box, std::string_view text) {
    if (box.inOrder) return box.items.upperBound(text);
    int first = 0, length = count(box);
    while (length > 0) {
        int half = length / 2;
        if (compareFolded(text, box.items.at(first + half)) < 0) {
            length = half;
        } else {
            first += half + 1;
            length -= half + 1;
        }
    }
    return first;
}

// LB_ADDSTRING: at the sorted place with LBS_SORT (after equal entries), else at the end.
LRESULT addString(HWND hwnd, ListBox &box, const char *text) {
    if (!text) return LB_ERR;
    if (!box.sorts) return insertAt(hwnd, box, count(box), text);
    return insertAt(hwnd, box, sortedPlace(box, text), text, true);
}

// LB_DELETESTRING: the count left; the selection goes if it was this entry.
LRESULT deleteString(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= count(box)) return LB_ERR;
    try {
        box.items.erase(index);
    } catch (const std::bad_alloc &) {
        return LB_ERRSPACE;
    }
    if (box.selected == index)
        box.selected = -1;
    else if (box.selected > index)
        --box.selected;
    if (box.caret > index) --box.caret;
    box.caret = std::clamp(box.caret, 0, std::max(count(box) - 1, 0));
    if (box.items.empty()) box.caretPlaced = false;
    repaint(hwnd);
    return count(box);
}

LRESULT resetContent(HWND hwnd, ListBox &box) {
    box.items.clear();
    box.inOrder = true;
    box.selected = -1;
    box.caret = 0;
    box.caretPlaced = false;
    box.top = 0;
    repaint(hwnd);
    return LB_OKAY;
}

// LB_GETTEXT: the entry with its NUL into the caller's buffer, which must be
// large enough (LB_GETTEXTLEN tells how large), as with Windows.
LRESULT getText(const ListBox &box, int index, char *buffer) {
    if (index < 0 || index >= count(box) || !buffer) return LB_ERR;
    std::string_view entry = box.items.at(index);
    std::copy(entry.begin(), entry.end(), buffer);
    buffer[entry.size()] = '\0';
    return static_cast<LRESULT>(entry.size());
}

LRESULT getTextLength(const ListBox &box, int index) {
    if (index < 0 || index >= count(box)) return LB_ERR;
    return static_cast<LRESULT>(box.items.at(index).size());
}

// LB_FINDSTRING / LB_FINDSTRINGEXACT: from the entry after `start` round to
// `start` itself; -1 (or any index naming no entry) searches from the top.
int findString(const ListBox &box, int start, const char *text, bool exact) {
    if (!text || box.items.empty()) return LB_ERR;
    int n = count(box);
    int first = (start >= 0 && start < n) ? start + 1 : 0;
    if (box.inOrder) {
        // In order, the matches are one run of neighbours: the first one from
        // `first` on, else (round past the end) the run's first.
        std::string_view t(text);
        int lo = box.items.partitionPoint([&](std::string_view e) { return compareFolded(e, t) < 0; });
        int hi = box.items.partitionPoint([&](std::string_view e) {
            return exact ? compareFolded(e, t) <= 0 : compareFolded(e.substr(0, t.size()), t) <= 0;
        });
        if (lo >= hi) return LB_ERR;
        return (first > lo && first < hi) ? first : lo;
    }
    for (int step = 0; step < n; ++step) {
        int i = (first + step) % n;
        if (matches(box.items.at(i), text, exact)) return i;
    }
    return LB_ERR;
}

// ---- Selection and scrolling ------------------------------------------------------------

void scrollIntoView(HWND hwnd, ListBox &box, int index) {
    Layout l = layout(hwnd, box);
    if (index < box.top)
        box.top = index;
    else if (index >= box.top + l.page)
        box.top = index - l.page + 1;
    layout(hwnd, box);
}

void select(HWND hwnd, ListBox &box, int index) {
    box.selected = index;
    if (index >= 0) {
        box.caret = index;
        box.caretPlaced = true;
        scrollIntoView(hwnd, box, index);
    }
    repaint(hwnd);
}

// LB_SETCURSEL: an index that names no entry, -1 included, clears the selection.
LRESULT setCurSel(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= count(box)) {
        select(hwnd, box, -1);
        return LB_ERR;
    }
    select(hwnd, box, index);
    return index;
}

LRESULT selectString(HWND hwnd, ListBox &box, int start, const char *text) {
    int found = findString(box, start, text, false);
    if (found >= 0) select(hwnd, box, found);
    return found;
}

LRESULT setTopIndex(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= std::max(count(box), 1)) return LB_ERR;
    box.top = index;
    layout(hwnd, box);
    repaint(hwnd);
    return LB_OKAY;
}

void scrollTo(HWND hwnd, ListBox &box, int top) {
    box.top = top;
    layout(hwnd, box);
    repaint(hwnd);
}

// The user chose `index`: select it, show it, and tell the parent if it changed.
// The notice goes last: the parent may do anything, even destroy us.
void userSelect(HWND hwnd, ListBox &box, int index) {
    if (box.items.empty()) return;
    index = std::clamp(index, 0, count(box) - 1);
    bool changed = index != box.selected;
    select(hwnd, box, index);
    if (changed && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_SELCHANGE);
}

// ---- Keyboard ------------------------------------------------------------------------

bool isNavigationKey(int vk) {
    return vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR ||
           vk == VK_NEXT;
}

// Where a navigation key takes the selection; with none, the arrows take the
// caret entry itself.
int keyTarget(HWND hwnd, ListBox &box, int vk) {
    Layout l = layout(hwnd, box);
    int current = box.caret;
    bool none = box.selected < 0;
    int bottom = box.top + l.page - 1;
    switch (vk) {
    case VK_UP: return none ? current : current - 1;
    case VK_DOWN: return none ? current : current + 1;
    case VK_HOME: return 0;
    case VK_END: return count(box) - 1;
    // A page key goes to the edge of the view first, then a page beyond it.
    case VK_PRIOR: return (current > box.top) ? box.top : current - (l.page - 1);
    case VK_NEXT: return (current < bottom) ? bottom : current + (l.page - 1);
    default: return current;
    }
}

void onKeyDown(HWND hwnd, ListBox &box, int vk) {
    if (box.items.empty() || !isNavigationKey(vk)) return;
    userSelect(hwnd, box, keyTarget(hwnd, box, vk));
}

// Under UTF-8 a plain letter typed alone steps to the next entry whose
// initial is that letter with or without accents (u reaches Übersicht),
// letter case aside: the next of the first matches of each form.
int nextWithInitial(const ListBox &box, int start, const std::string &character) {
    const unsigned char letter = static_cast<unsigned char>(platform::PlainLetter(static_cast<unsigned char>(character[0])));
    if (!platform::CodePageIsUtf8() || character.size() != 1 || letter < 'a' || letter > 'z')
        return findString(box, start, character.c_str(), false);
    std::vector<std::string> initials{character};
    for (char32_t form = 0xE0; form <= 0x17F; ++form) {
        if (platform::SmallLetter(form) != form || platform::PlainLetter(form) != letter) continue;
        initials.emplace_back();
        platform::AppendUtf8(initials.back(), form);
    }
    int after = LB_ERR, wrapped = LB_ERR;
    for (const std::string &initial : initials) {
        const int found = findString(box, start, initial.c_str(), false);
        int &best = found > start ? after : wrapped;
        if (found != LB_ERR && (best == LB_ERR || found < best)) best = found;
    }
    return after != LB_ERR ? after : wrapped;
}

// Type-ahead: characters typed in quick succession match a prefix from the
// current entry on; a lone character (or the same one repeated) steps to the
// next entry that starts with it, wrapping. A character of several bytes
// is looked for once it is whole.
void onChar(HWND hwnd, ListBox &box, unsigned char ch) {
    if (ch < 0x20 || box.items.empty()) return;
    const std::string character(characterEndingWith(box.typing, ch));
    if (character.empty()) return;
    DWORD now = GetMessageTime();
    bool quick = !box.typed.empty() && now - box.typedAt < kTypeAheadMs;
    box.typed = quick ? box.typed + character : character;
    box.typedAt = now;

    int found = LB_ERR;
    if (box.typed.size() > character.size())
        found = findString(box, box.selected >= 0 ? box.selected - 1 : -1, box.typed.c_str(), false);
    bool repeated = true;
    for (std::size_t at = 0; at < box.typed.size() && repeated; at += character.size())
        repeated = compareFolded(std::string_view(box.typed).substr(at, character.size()), character) == 0;
    if (found == LB_ERR && (box.typed.size() == character.size() || repeated))
        found = nextWithInitial(box, box.selected, character);
    if (found != LB_ERR) userSelect(hwnd, box, found);
}

// ---- Mouse ------------------------------------------------------------------------------

// The entry under a point of the items area, or -1.
int itemAt(const ListBox &box, const Layout &l, int y) {
    if (y < l.items.top || y >= l.items.bottom) return -1;
    int index = box.top + (y - l.items.top) / l.itemHeight;
    return index < count(box) ? index : -1;
}

void onLButtonDown(HWND hwnd, ListBox &box, int x, int y, bool dblclk) {
    Layout l = layout(hwnd, box);
    if (box.bar.mouseDown(hwnd, x, y)) return;
    if (!frameRect(hwnd).contains(x, y)) return;  // the strip below whole lines
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;  // the focus change may have ended us
    box.tracking = true;
    int index = itemAt(box, l, y);
    if (index < 0) return;
    userSelect(hwnd, box, index);
    if (dblclk && IsWindow(hwnd) && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_DBLCLK);
}

// The pointer on an entry that the list shows cut at its right edge offers
// the whole entry for the tooltip; elsewhere the list's tooltip goes.
void offerCutEntry(HWND hwnd, ListBox &box, int x, int y) {
    Layout l = layout(hwnd, box);
    const int index = l.items.contains(x, y) ? itemAt(box, l, y) : -1;
    if (index < 0 || textWidth(box.items.at(index)) <= l.items.width() - scaledPixels(kTextIndent)) {
        withdrawTooltip(hwnd);
        return;
    }
    const int top = l.items.top + (index - box.top) * l.itemHeight;
    offerTooltip(hwnd, box.items.at(index), {l.items.left, top, l.items.right, top + l.itemHeight});
}

// Dragging with the button held moves the selection; beyond the top or the
// bottom edge the list scrolls a line at a time. Without a button held the
// pointer may rest on an entry for its tooltip.
void onMouseMove(HWND hwnd, ListBox &box, int x, int y, WPARAM keys) {
    if (box.bar.mouseMove(hwnd, x, y)) return;
    if (!box.tracking && !(keys & MK_LBUTTON)) offerCutEntry(hwnd, box, x, y);
    if (!box.tracking || box.items.empty()) return;
    Layout l = layout(hwnd, box);
    int index;
    if (y < l.items.top)
        index = box.top - 1;
    else if (y >= l.items.bottom)
        index = box.top + l.page;
    else
        index = itemAt(box, l, y);
    if (index < 0 && y >= l.items.top) index = count(box) - 1;  // below the last entry
    userSelect(hwnd, box, index);
}

void onLButtonUp(HWND hwnd, ListBox &box) {
    box.tracking = false;
    if (box.bar.mouseUp(hwnd)) repaint(hwnd);
}

void onWheel(HWND hwnd, ListBox &box, int delta) {
    if (int lines = wheelLines(box.wheelRest, delta)) scrollTo(hwnd, box, box.top - lines);
}

void onVScroll(HWND hwnd, ListBox &box, WPARAM request) {
    Layout l = layout(hwnd, box);
    scrollTo(hwnd, box, scrollTarget(request, box.top, l.page, std::max(count(box) - l.page, 0)));
}

// ---- Focus, creation, painting ------------------------------------------------------------

void onFocus(HWND hwnd, ListBox &box, bool gained) {
    box.focused = gained;
    if (!gained) {
        box.tracking = false;
        box.bar.cancel();
    }
    repaint(hwnd);
    notifyParent(hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

void paintItem(display::Canvas &canvas, const ListBox &box, const Rect &area, int index,
               bool enabled) {
    bool chosen = index == box.selected;
    display::Color ink = display::kWindowText;
    if (!enabled)
        ink = display::kGrayText;
    else if (chosen) {
        canvas.fill(area, display::kHighlight);
        ink = display::kHighlightText;
    }
    canvas.text(area.left + scaledPixels(kTextIndent), area.top, box.items.at(index), ink);
}

// The focus rectangle. On a selected entry it is dotted in the highlight's
// text colour: the classic rectangle inverts what it covers, so it shows
// light on the dark highlight.
void paintFocus(display::Canvas &canvas, const Rect &area, bool onHighlight) {
    display::drawFocusRect(canvas, area, onHighlight ? display::kHighlightText : display::kWindowText,
                           GetSystemMetrics(SM_CXFOCUSBORDER));
}

void onPaint(HWND hwnd, ListBox &box) {
    Layout l = layout(hwnd, box);
    bool enabled = IsWindowEnabled(hwnd);
    display::Canvas &canvas = beginPaint(hwnd);
    Rect client = clientRect(hwnd);
    Rect frame = frameRect(hwnd);
    if (frame.bottom < client.bottom)
        canvas.fill({client.left, frame.bottom, client.right, client.bottom}, display::kButtonFace);
    if (styleOf(hwnd) & WS_BORDER) display::drawEdge(canvas, frame, display::Edge::Sunken, edgeRing());
    canvas.fill(l.items, display::kWindow);

    canvas.clip(l.items);
    for (int i = box.top; i < count(box); ++i) {
        int y = l.items.top + (i - box.top) * l.itemHeight;
        if (y >= l.items.bottom) break;
        paintItem(canvas, box, {l.items.left, y, l.items.right, y + l.itemHeight}, i, enabled);
    }
    int caretY = l.items.top + (box.caret - box.top) * l.itemHeight;
    if (box.focused && caretY >= l.items.top && caretY < l.items.bottom)
        paintFocus(canvas, {l.items.left, caretY, l.items.right, caretY + l.itemHeight},
                   enabled && box.caret == box.selected);
    canvas.unclip();

    if (l.hasBar) box.bar.paint(canvas, enabled);
    endPaint(hwnd);
}

void destroy(HWND hwnd) {
    delete static_cast<ListBox *>(controlData(hwnd));
    setControlData(hwnd, nullptr);
}

const char *textArg(LPARAM lParam) { return reinterpret_cast<const char *>(lParam); }

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        destroy(hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ListBox &box = state(hwnd);
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case WM_CREATE: box.sorts = (styleOf(hwnd) & LBS_SORT) != 0; return 0;
    case LB_ADDSTRING: return addString(hwnd, box, textArg(lParam));
    case LB_INSERTSTRING: return insertAt(hwnd, box, index, textArg(lParam));
    case LB_DELETESTRING: return deleteString(hwnd, box, index);
    case LB_RESETCONTENT: return resetContent(hwnd, box);
    case LB_GETCOUNT: return count(box);
    case LB_GETTEXT: return getText(box, index, reinterpret_cast<char *>(lParam));
    case LB_GETTEXTLEN: return getTextLength(box, index);
    case LB_GETCURSEL: return box.selected;
    case LB_SETCURSEL: return setCurSel(hwnd, box, index);
    case LB_FINDSTRING: return findString(box, index, textArg(lParam), false);
    case LB_FINDSTRINGEXACT: return findString(box, index, textArg(lParam), true);
    case LB_SELECTSTRING: return selectString(hwnd, box, index, textArg(lParam));
    case LB_GETTOPINDEX: layout(hwnd, box); return box.top;
    case LB_SETTOPINDEX: return setTopIndex(hwnd, box, index);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: onKeyDown(hwnd, box, static_cast<int>(wParam)); return 0;
    case WM_CHAR: onChar(hwnd, box, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
        onLButtonDown(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false);
        return 0;
    case WM_LBUTTONDBLCLK:
        onLButtonDown(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true);
        return 0;
    case WM_MOUSEMOVE: onMouseMove(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam); return 0;
    case WM_LBUTTONUP: onLButtonUp(hwnd, box); return 0;
    case WM_MOUSEWHEEL: onWheel(hwnd, box, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL: onVScroll(hwnd, box, wParam); return 0;
    case WM_SETFOCUS: onFocus(hwnd, box, true); return 0;
    case WM_KILLFOCUS: onFocus(hwnd, box, false); return 0;
    case WM_ENABLE:
    case WM_SIZE: repaint(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd, box); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace user