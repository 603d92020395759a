// The parts of the display seam that every display shares: which display is
// in use, and the classic 3-D edges and focus rectangle built from lines.
#include "display/display.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>

namespace display {

namespace {
Display *installedDisplay = nullptr;
}

Display &current() { return *installedDisplay; }

void install(Display *display) { installedDisplay = display; }

bool installed() { return installedDisplay != nullptr; }

namespace {

// Waits until `fd` is readable, a signal's interruption aside.
void waitReadable(int fd) {
    struct pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

LostHandler lostHandler = nullptr;

// Shows nothing, measures like a plain fixed font, and has no input at all.
class LostDisplay final : public Display {
public:
    int textWidth(std::string_view bytes) override { return 6 * static_cast<int>(bytes.size()); }
    FontMetrics fontMetrics() override { return FontMetrics{13, 10}; }
    SurfaceId createSurface(const SurfaceSpec &) override { return ++lastId_; }
    void setTitle(SurfaceId, std::string_view) override {}
    void show(SurfaceId, ShowState) override {}
    void destroySurface(SurfaceId) override {}
    Rect clientOnScreen(SurfaceId) override { return Rect{}; }
    Canvas &beginPaint(SurfaceId) override { return canvas_; }
    void endPaint(SurfaceId) override {}
    Event nextEvent() override { return Event{}; }
    void setClipboard(std::string_view) override {}
    bool chooseFile(SurfaceId, std::string_view, std::string_view, std::string &) override { return false; }

private:
    class NoCanvas final : public Canvas {
    public:
        void fill(const Rect &, Color) override {}
        void line(int, int, int, int, Color) override {}
        void text(int, int, std::string_view, Color) override {}
        void clip(const Rect &) override {}
        void unclip() override {}
    } canvas_;
    SurfaceId lastId_ = kNoSurface;
};

}  // namespace

bool Display::pendingEvent(Event &) { return false; }

void Display::wakeOn(int) {}

void Display::waitWhileBusy(int ready) { waitReadable(ready); }

void setLostHandler(LostHandler handler) { lostHandler = handler; }

void connectionLost(bool mayReturn) {
    if (lostHandler) lostHandler(mayReturn);
    if (!mayReturn || !lostHandler) std::_Exit(0);
}

Display &lostDisplay() {
    static LostDisplay lost;
    return lost;
}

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
