// The parts of the display seam that every display shares: which display is
// in use, and the classic 3-D edges and focus rectangle built from lines.
#include "display/display.h"

#include <algorithm>

namespace display {

namespace {
Display *installedDisplay = nullptr;
WaitSource *extraWaitSource = nullptr;
}

void setWaitSource(WaitSource *source) { extraWaitSource = source; }
WaitSource *waitSource() { return extraWaitSource; }

Display &current() { return *installedDisplay; }

void install(Display *display) { installedDisplay = display; }

bool installed() { return installedDisplay != nullptr; }

void Display::paintOnly(SurfaceId, const Rect &) {}

bool Display::pendingEvent(Event &) { return false; }

void Display::wakeOn(int) {}

void Display::wakeAfter(int) {}

bool Display::waitWhileBusy(int) { return true; }

void Display::whenLost(LostHandler) {}

namespace {

// One ring of a 3-D edge: `topLeft` along the top and left sides, `bottomRight`
// along the bottom and right sides, `width` pixels wide, just inside `r`.
// The corners where the two colours meet belong to the bottom-right one, as
// in the classic look.
void drawRing(Canvas &canvas, const Rect &r, Color topLeft, Color bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        const Rect o{r.left + i, r.top + i, r.right - i, r.bottom - i};
        if (o.width() <= 0 || o.height() <= 0) return;
        canvas.line(o.left, o.top, o.right - 1, o.top, topLeft);
        canvas.line(o.left, o.top, o.left, o.bottom - 1, topLeft);
        canvas.line(o.left, o.bottom - 1, o.right, o.bottom - 1, bottomRight);
        canvas.line(o.right - 1, o.top, o.right - 1, o.bottom - 1, bottomRight);
    }
}

Rect inset(const Rect &r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

void drawEdge(Canvas &canvas, const Rect &outer, Edge edge, int ring) {
    if (ring < 1) ring = 1;
    switch (edge) {
    case Edge::Raised:
        drawRing(canvas, outer, kButtonHighlight, kDarkShadow, ring);
        drawRing(canvas, inset(outer, ring), kButtonFace, kButtonShadow, ring);
        break;
    case Edge::Pressed:
        drawRing(canvas, outer, kDarkShadow, kButtonHighlight, ring);
        drawRing(canvas, inset(outer, ring), kButtonShadow, kButtonFace, ring);
        break;
    case Edge::Sunken:
        drawRing(canvas, outer, kButtonShadow, kButtonHighlight, ring);
        drawRing(canvas, inset(outer, ring), kDarkShadow, kButtonFace, ring);
        break;
    }
}

void drawFocusRect(Canvas &canvas, const Rect &area, Color ink, int dot) {
    if (dot < 1) dot = 1;
    // Dotted: every other dot, as the classic look draws it; a dot is a
    // square of `dot` pixels, so a denser screen shows the same pattern.
    auto square = [&](int x, int y) {
        const Rect d{x, y, std::min(x + dot, area.right), std::min(y + dot, area.bottom)};
        if (d.width() > 0 && d.height() > 0) canvas.fill(d, ink);
    };
    for (int x = area.left; x < area.right; x += 2 * dot) {
        square(x, area.top);
        square(x, area.bottom - dot);
    }
    for (int y = area.top; y < area.bottom; y += 2 * dot) {
        square(area.left, y);
        square(area.right - dot, y);
    }
}

}  // namespace display
