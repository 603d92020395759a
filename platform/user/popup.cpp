// popup.cpp: popup surfaces, the windows of their own that a popup menu and
// an open drop-down list show on.
//
// A popup has no frame and no title, the window manager leaves it alone, and
// while it shows every click comes to it, also one outside it. It opens
// under a rectangle of the screen (a menu under the point it is given, a
// list under its field), or above the rectangle when the work area has no
// room under it, and it is kept inside the work area.
//
// A tooltip's surface is placed the same way, and takes no input at all.
//
// A popup menu runs its own loop over the display's input. A drop-down list
// does not: the input of its popup goes to the control that opened it, the
// mouse in the control's client pixels wherever the pointer is.
#include <algorithm>
#include <map>

#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

// Open popups whose input goes to the control that opened them.
std::map<display::SurfaceId, HWND> &routes() {
    static std::map<display::SurfaceId, HWND> r;
    return r;
}

// Where a popup of that size goes: under `anchor` or above it, in `work`.
display::Rect placePopup(const display::Rect &anchor, int width, int height, const display::Rect &work) {
    int top = anchor.bottom;
    if (top + height > work.bottom && anchor.top - height >= work.top) top = anchor.top - height;
    top = std::max(std::min(top, work.bottom - height), work.top);
    int left = std::max(std::min(anchor.left, work.right - width), work.left);
    return {left, top, left + width, top + height};
}

}  // namespace

namespace {

// A frameless surface over the owner's top-level window, placed under (or
// above) the anchor and kept in the work area.
display::SurfaceSpec frameless(HWND owner, const display::Rect &anchor, int width, int height) {
    display::Rect place = placePopup(anchor, width, height, display::current().workArea());
    Window *ownerTop = topLevelOf(lookup(owner));
    display::SurfaceSpec request;
    request.x = place.left;
    request.y = place.top;
    request.clientWidth = width;
    request.clientHeight = height;
    request.owner = ownerTop ? ownerTop->surface : display::kNoSurface;
    request.closeBox = false;
    return request;
}

}  // namespace

display::SurfaceId openPopup(HWND owner, const display::Rect &anchor, int width, int height, bool inputToOwner) {
    display::SurfaceSpec request = frameless(owner, anchor, width, height);
    request.popup = true;
    display::Display &screen = display::current();
    display::SurfaceId surface = screen.createSurface(request);
    if (inputToOwner) routes()[surface] = owner;
    screen.show(surface, display::ShowState::Normal);
    return surface;
}

display::SurfaceId openTooltipSurface(HWND owner, const display::Rect &anchor, int width, int height) {
    display::SurfaceSpec request = frameless(owner, anchor, width, height);
    request.tooltip = true;
    display::Display &screen = display::current();
    display::SurfaceId surface = screen.createSurface(request);
    screen.show(surface, display::ShowState::Normal);
    return surface;
}

display::Rect popupOnScreen(display::SurfaceId popup) { return display::current().clientOnScreen(popup); }

void closePopup(display::SurfaceId popup) {
    if (popup == display::kNoSurface) return;
    routes().erase(popup);
    display::current().destroySurface(popup);
}

Window *popupInputOwner(display::SurfaceId surface) {
    auto it = routes().find(surface);
    return it == routes().end() ? nullptr : lookup(it->second);
}

}  // namespace user
