// The parts of the display seam that every display shares: which display is
// in use, and the classic 3-D edges and focus rectangle built from lines.
#include "display/display.h"

namespace display {

namespace {
Display *installed = nullptr;
}

Display &current() { return *installed; }

void install(Display *display) { installed = display; }

namespace {

// One ring of a 3-D edge: `topLeft` along the top and left sides, `bottomRight`
// along the bottom and right sides, one pixel wide, just inside `r`.
void drawRing(Canvas &canvas, const Rect &r, Color topLeft, Color bottomRight) {
    canvas.line(r.left, r.top, r.right - 1, r.top, topLeft);
    canvas.line(r.left, r.top, r.left, r.bottom - 1, topLeft);
    canvas.line(r.left, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
    canvas.line(r.right - 1, r.top, r.right - 1, r.bottom - 1, bottomRight);
}

Rect inset(const Rect &r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

}  // namespace

void drawEdge(Canvas &canvas, const Rect &outer, Edge edge) {
    switch (edge) {
    case Edge::Raised:
        drawRing(canvas, outer, kButtonHighlight, kDarkShadow);
        drawRing(canvas, inset(outer, 1), kButtonFace, kButtonShadow);
        break;
    case Edge::Pressed:
        drawRing(canvas, outer, kDarkShadow, kButtonHighlight);
        drawRing(canvas, inset(outer, 1), kButtonShadow, kButtonFace);
        break;
    case Edge::Sunken:
        drawRing(canvas, outer, kButtonShadow, kButtonHighlight);
        drawRing(canvas, inset(outer, 1), kDarkShadow, kButtonFace);
        break;
    }
}

void drawFocusRect(Canvas &canvas, const Rect &area, Color ink) {
    // Dotted: every other pixel, as the classic look draws it.
    for (int x = area.left; x < area.right; x += 2) {
        canvas.line(x, area.top, x + 1, area.top, ink);
        canvas.line(x, area.bottom - 1, x + 1, area.bottom - 1, ink);
    }
    for (int y = area.top; y < area.bottom; y += 2) {
        canvas.line(area.left, y, area.left, y + 1, ink);
        canvas.line(area.right - 1, y, area.right - 1, y + 1, ink);
    }
}

}  // namespace display
