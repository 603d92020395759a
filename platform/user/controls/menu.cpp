// menu.cpp: popup menus, as a control's context menu uses them.
//
// CreatePopupMenu, AppendMenuA and DestroyMenu keep a list of items;
// TrackPopupMenu shows it on a popup surface of its own at a point of the
// screen (above the point when there is no room under it) and runs its own
// loop over the display's input until the user chooses an item or dismisses
// the menu. The menu is modal for the thread: no message reaches any window
// while it is open, only paints.
//
// Keys: Up and Down move the highlight over the items (separators are
// passed over; a greyed item may be highlighted but not chosen), Home and End
// go to the ends, Enter chooses the highlighted item, Esc, Alt and F10
// dismiss the menu. A letter that an item marks with '&' chooses it when it
// is the only item with that letter and not greyed; otherwise it highlights
// the next item with that letter.
// Mouse: the item under the pointer is highlighted; releasing either button
// on an item that is not greyed chooses it; a press outside the menu
// dismisses it (the press goes nowhere else).
//
// Geometry, in pixels at 96 DPI and scaled with the display's: a raised
// frame of three pixels, items one line of the dialog font plus six pixels
// high, separators eight pixels high with an etched line, and text eighteen
// pixels in from either side (room for a check mark and a submenu arrow, as
// the classic menus keep).
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "user/controls/control.h"

namespace user {

namespace {

constexpr int kFrame = 3;
constexpr int kItemExtra = 6;
constexpr int kSeparatorHeight = 8;
constexpr int kTextIndent = 18;
constexpr int kMinTextWidth = 40;
constexpr int kNone = -1;

struct MenuItem {
    UINT id = 0;
    std::string text;
    bool grayed = false;
    bool separator = false;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::map<HMENU, Menu> menus;
    // Handles are never reused, so a destroyed menu's handle finds nothing.
    std::uintptr_t nextHandle = 0x4000;
};

MenuTable &table() {
    static MenuTable t;
    return t;
}

Menu *findMenu(HMENU menu) {
    auto it = table().menus.find(menu);
    return it == table().menus.end() ? nullptr : &it->second;
}

// ---- Geometry ----------------------------------------------------------------------

int itemHeight(const MenuItem &item) {
    if (item.separator) return scaledPixels(kSeparatorHeight);
    return std::max(fontMetrics().height, 1) + scaledPixels(kItemExtra);
}

// Item `index`'s rectangle in the popup's client pixels.
display::Rect itemRect(const Menu &menu, int width, int index) {
    const int frame = scaledPixels(kFrame);
    int top = frame;
    for (int i = 0; i < index; ++i) top += itemHeight(menu.items[static_cast<size_t>(i)]);
    return {frame, top, width - frame, top + itemHeight(menu.items[static_cast<size_t>(index)])};
}

struct MenuSize {
    int width = 0, height = 0;
};

MenuSize measureMenu(const Menu &menu) {
    const int frame = scaledPixels(kFrame);
    int text = scaledPixels(kMinTextWidth), height = 2 * frame;
    for (const MenuItem &item : menu.items) {
        if (!item.separator) text = std::max(text, textWidth(withoutPrefixes(item.text)));
        height += itemHeight(item);
    }
    return {2 * frame + 2 * scaledPixels(kTextIndent) + text, height};
}

int itemAt(const Menu &menu, int width, int x, int y) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        if (itemRect(menu, width, i).contains(x, y)) return menu.items[static_cast<size_t>(i)].separator ? kNone : i;
    }
    return kNone;
}

// ---- Painting ----------------------------------------------------------------------

void paintMenu(display::SurfaceId surface, const Menu &menu, MenuSize size, int highlight) {
    display::Canvas &canvas = display::current().beginPaint(surface);
    display::Rect all{0, 0, size.width, size.height};
    canvas.fill(all, display::kButtonFace);
    display::drawEdge(canvas, all, display::Edge::Raised, edgeRing());
    const int ascentGap = scaledPixels(kItemExtra) / 2;
    const int ring = edgeRing();
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const MenuItem &item = menu.items[static_cast<size_t>(i)];
        display::Rect r = itemRect(menu, size.width, i);
        if (item.separator) {
            int y = r.top + r.height() / 2 - ring;
            canvas.fill({r.left + ring, y, r.right - ring, y + ring}, display::kButtonShadow);
            canvas.fill({r.left + ring, y + ring, r.right - ring, y + 2 * ring}, display::kButtonHighlight);
            continue;
        }
        bool lit = i == highlight;
        if (lit) canvas.fill(r, display::kHighlight);
        int x = r.left + scaledPixels(kTextIndent), y = r.top + ascentGap;
        if (item.grayed && !lit) {
            // Greyed text is etched: a white copy one ring down and right.
            drawMnemonicText(canvas, x + ring, y + ring, item.text, display::kButtonHighlight, true);
            drawMnemonicText(canvas, x, y, item.text, display::kGrayText, true);
        } else {
            display::Color ink = item.grayed ? display::kGrayText
                                 : lit       ? display::kHighlightText
                                             : display::kWindowText;
            drawMnemonicText(canvas, x, y, item.text, ink, true);
        }
    }
    display::current().endPaint(surface);
}

// ---- The loop ---------------------------------------------------------------------------

// The next item from `from` in a direction that is not a separator, wrapping;
// kNone when there is none.
int stepHighlight(const Menu &menu, int from, int direction) {
    const int n = static_cast<int>(menu.items.size());
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        i = i == kNone ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (!menu.items[static_cast<size_t>(i)].separator) return i;
    }
    return kNone;
}

struct Tracking {
    const Menu &menu;
    display::SurfaceId surface;
    MenuSize size;
    int highlight = kNone;
    bool done = false;
    UINT chosen = 0;

    void choose(int index) {
        if (index == kNone) return;
        const MenuItem &item = menu.items[static_cast<size_t>(index)];
        if (item.grayed || item.separator) return;
        chosen = item.id;
        done = true;
    }
    void dismiss() { done = true; }
};

// A letter: the items that mark it, from the one after the highlight.
void onMnemonic(Tracking &t, std::string_view character) {
    const char32_t letter = foldCase(character);
    const int n = static_cast<int>(t.menu.items.size());
    std::vector<int> matches;
    for (int k = 1; k <= n; ++k) {
        int i = ((t.highlight == kNone ? -1 : t.highlight) + k) % n;
        const MenuItem &item = t.menu.items[static_cast<size_t>(i)];
        if (!item.separator && mnemonicOf(item.text) == letter) matches.push_back(i);
    }
    if (matches.empty()) return;
    t.highlight = matches.front();
    if (matches.size() == 1) t.choose(matches.front());
}

void onMenuKey(Tracking &t, const display::Event &e) {
    switch (e.vk) {
    case VK_UP: t.highlight = stepHighlight(t.menu, t.highlight, -1); return;
    case VK_DOWN: t.highlight = stepHighlight(t.menu, t.highlight, 1); return;
    case VK_HOME: t.highlight = stepHighlight(t.menu, kNone, 1); return;
    case VK_END: t.highlight = stepHighlight(t.menu, kNone, -1); return;
    case VK_RETURN:
        if (t.highlight == kNone)
            t.dismiss();
        else
            t.choose(t.highlight);
        return;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10: t.dismiss(); return;
    }
    if (e.ch() > ' ' && !e.ctrl) onMnemonic(t, e.typed());
}

void onMenuMouse(Tracking &t, const display::Event &e) {
    const bool inside = e.surface == t.surface && e.x >= 0 && e.y >= 0 && e.x < t.size.width &&
                        e.y < t.size.height;
    const int under = inside ? itemAt(t.menu, t.size.width, e.x, e.y) : kNone;
    switch (e.kind) {
    case display::Event::Kind::MouseDown:
        if (!inside) {
            t.dismiss();
            return;
        }
        t.highlight = under;
        return;
    case display::Event::Kind::MouseUp:
        if (under != kNone) t.choose(under);
        return;
    case display::Event::Kind::MouseMove:
        if (inside || e.surface == t.surface) t.highlight = under;
        return;
    default: return;
    }
}

// What one input event does to the open menu.
void onMenuEvent(Tracking &t, const display::Event &e) {
    noteInputState(e);
    switch (e.kind) {
    case display::Event::Kind::KeyDown: onMenuKey(t, e); return;
    case display::Event::Kind::MouseDown:
    case display::Event::Kind::MouseUp:
    case display::Event::Kind::MouseMove: onMenuMouse(t, e); return;
    case display::Event::Kind::Close:
        // A close request for a window closes the menu first; the window
        // still hears it.
        t.dismiss();
        passCloseRequest(e.surface);
        return;
    case display::Event::Kind::None:
        // A display with no input left (its screen has gone) ends the menu.
        t.dismiss();
        return;
    default: return;
    }
}

// The menu as an assistive technology sees it while it is open.
access::OpenMenu accessibleMenu(const Tracking &t) {
    access::OpenMenu view;
    view.onScreen = popupOnScreen(t.surface);
    for (int i = 0; i < static_cast<int>(t.menu.items.size()); ++i) {
        const MenuItem &item = t.menu.items[static_cast<size_t>(i)];
        display::Rect r = itemRect(t.menu, t.size.width, i);
        const int dx = view.onScreen.left, dy = view.onScreen.top;
        const unsigned char key = mnemonicOf(item.text);
        view.items.push_back({withoutPrefixes(item.text), key ? std::string(1, static_cast<char>(key)) : std::string(),
                              item.grayed, item.separator, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}});
    }
    return view;
}

UINT trackMenu(const Menu &menu, int x, int y, HWND owner) {
    MenuSize size = measureMenu(menu);
    display::Display &screen = display::current();
    Tracking t{menu, openPopup(owner, {x, y, x, y}, size.width, size.height, false), size};
    access::OpenMenu view = accessibleMenu(t);
    access::showMenu(&view);
    int painted = kNone - 1;  // nothing painted yet
    while (!t.done) {
        // Windows uncovered or changed meanwhile are painted; nothing else runs.
        paintWaitingWindows();
        if (painted != t.highlight) {
            paintMenu(t.surface, menu, size, t.highlight);
            painted = t.highlight;
        }
        const display::Event e = screen.nextEvent();
        if (view.chosen != kNone)
            t.choose(std::exchange(view.chosen, kNone));  // a screen reader's choice
        else if (!access::keptByReader(e))
            onMenuEvent(t, e);
        if (view.highlight != t.highlight) {
            view.highlight = t.highlight;
            access::menuHighlightMoved();
        }
    }
    access::showMenu(nullptr);
    closePopup(t.surface);
    return t.chosen;
}

}  // namespace

}  // namespace user

using namespace user;

HMENU WINAPI CreatePopupMenu(void) {
    MenuTable &t = table();
    HMENU handle = reinterpret_cast<HMENU>(t.nextHandle);
    t.nextHandle += 4;
    t.menus[handle] = Menu{};
    return handle;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    Menu *menu = findMenu(hMenu);
    if (!menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem item;
    item.separator = (uFlags & MF_SEPARATOR) != 0;
    item.grayed = (uFlags & (MF_GRAYED | MF_DISABLED)) != 0;
    item.id = static_cast<UINT>(uIDNewItem);
    if (!item.separator && lpNewItem) item.text = lpNewItem;
    menu->items.push_back(item);
    return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU hMenu) {
    if (table().menus.erase(hMenu) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Alignment flags are not used: the menu's top-left corner is at the point.
// Without TPM_RETURNCMD the choice goes to the owner as WM_COMMAND.
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT *prcRect) {
    (void)nReserved;
    (void)prcRect;
    Menu *found = findMenu(hMenu);
    if (!found || !IsWindow(hWnd) || found->items.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A copy: the owner may destroy the menu while hearing the choice.
    const Menu menu = *found;
    UINT chosen = trackMenu(menu, x, y, hWnd);
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(hWnd)) PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}
