// tooltip.cpp: the tooltip, which shows whole a text that a control shows
// cut at its edge (an entry of a list box wider than the list).
//
// A control offers the text and the area it stands in while the pointer
// moves over it; once the pointer has rested there kTooltipDelayMs (the
// display's alarm says when), the tooltip shows under the pointer, on a
// surface of its own kept on the work area, in the classic look: pale
// yellow, black text, a black border one ring of an edge wide (a pixel at
// 96 DPI). It goes when the pointer leaves the area or the surface, and on
// a click, a key or the wheel; after those it comes back only once the
// pointer has left the area.
#include <algorithm>
#include <string>

#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

constexpr int kTooltipDelayMs = 500;     // the desktop toolkits' usual wait
constexpr display::Color kTooltipFace{255, 255, 225};
constexpr int kPointerAllowance96 = 20;  // the pointer's height, which the tooltip stays clear of
constexpr int kPaddingX96 = 3;           // text from the border, at 96 DPI
constexpr int kPaddingY96 = 1;

struct Tooltip {
    HWND owner = nullptr;  // the control that offered it; NULL: none
    std::string text;
    display::Rect area;  // on the screen
    display::SurfaceId surface = display::kNoSurface;  // while it shows
    bool dismissed = false;  // a click, a key or the wheel hid it
};

Tooltip &tip() {
    static Tooltip t;
    return t;
}

// Where the pointer was last seen, on the screen: the alarm's event has no point.
POINT &lastPointer() {
    static POINT p{0, 0};
    return p;
}

void hide() {
    Tooltip &t = tip();
    if (t.surface != display::kNoSurface && display::installed()) display::current().destroySurface(t.surface);
    t.surface = display::kNoSurface;
}

// The tooltip forgotten altogether, its alarm too.
void clear() {
    hide();
    tip() = Tooltip{};
    if (display::installed()) display::current().wakeAfter(-1);
}

display::Rect onScreen(HWND hwnd, const display::Rect &area) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return {area.left + origin.x, area.top + origin.y, area.right + origin.x, area.bottom + origin.y};
}

bool isPointerEvent(const display::Event &e) {
    using Kind = display::Event::Kind;
    return e.kind == Kind::MouseMove || e.kind == Kind::MouseDown || e.kind == Kind::MouseUp ||
           e.kind == Kind::Wheel;
}

void paint(const Tooltip &t, int width, int height) {
    display::Display &screen = display::current();
    const int border = std::max(edgeRing(), 1);
    display::Canvas &canvas = screen.beginPaint(t.surface);
    canvas.fill({0, 0, width, height}, display::kDarkShadow);
    display::Rect inside{border, border, width - border, height - border};
    canvas.fill(inside, kTooltipFace);
    canvas.clip(inside);
    canvas.text(inside.left + scaledPixels(kPaddingX96), inside.top + scaledPixels(kPaddingY96), t.text,
                display::kWindowText);
    canvas.unclip();
    screen.endPaint(t.surface);
}

// The alarm rang with the pointer still on the area: the tooltip shows.
void show(Tooltip &t, POINT pointer) {
    if (!acceptsInput(t.owner) || !IsWindowVisible(t.owner) || !t.area.contains(pointer.x, pointer.y)) return;
    const display::Rect work = display::current().workArea();
    const int border = std::max(edgeRing(), 1);
    const int width = std::min(textWidth(t.text) + 2 * (border + scaledPixels(kPaddingX96)), work.width());
    const int height = fontMetrics().height + 2 * (border + scaledPixels(kPaddingY96));
    const display::Rect anchor{pointer.x, pointer.y, pointer.x + 1, pointer.y + scaledPixels(kPointerAllowance96)};
    t.surface = openTooltipSurface(t.owner, anchor, width, height);
    paint(t, width, height);
}

}  // namespace

void offerTooltip(HWND hwnd, std::string_view text, const display::Rect &area) {
    Tooltip &t = tip();
    const display::Rect where = onScreen(hwnd, area);
    if (t.owner == hwnd && t.text == text && t.area == where) {
        // Still on the same text: a shown or dismissed tooltip stays as it
        // is, and one that waits waits for the pointer to rest anew.
        if (t.surface == display::kNoSurface && !t.dismissed) display::current().wakeAfter(kTooltipDelayMs);
        return;
    }
    clear();
    if (text.empty() || where.empty()) return;
    t.owner = hwnd;
    t.text = std::string(text);
    t.area = where;
    display::current().wakeAfter(kTooltipDelayMs);
}

void withdrawTooltip(HWND hwnd) {
    if (tip().owner == hwnd) clear();
}

void tooltipSeesInput(const display::Event &e) {
    Tooltip &t = tip();
    if (isPointerEvent(e)) {
        display::Rect surface = display::current().clientOnScreen(e.surface);
        lastPointer() = POINT{surface.left + e.x, surface.top + e.y};
    }
    if (!t.owner) return;
    using Kind = display::Event::Kind;
    switch (e.kind) {
    case Kind::None: return;
    case Kind::MouseMove:
        if (!t.area.contains(lastPointer().x, lastPointer().y)) clear();
        return;
    case Kind::Timeout:
        if (t.surface == display::kNoSurface && !t.dismissed) show(t, lastPointer());
        return;
    case Kind::Leave:
        // The pointer on the tooltip itself has not left the entry.
        if (e.surface != t.surface) clear();
        return;
    default:
        hide();
        t.dismissed = true;
        display::current().wakeAfter(-1);
        return;
    }
}

void forgetTooltip(HWND hwnd) {
    if (tip().owner == hwnd) clear();
}

void resetTooltipState() {
    tip() = Tooltip{};
    lastPointer() = POINT{0, 0};
}

}  // namespace user
