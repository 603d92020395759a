// paint.cpp: invalidation and painting. A top-level window is one display
// surface: the window paints its background, then each visible child paints
// itself on the same frame, and the frame is shown when the top-level
// window's paint ends. When only some children changed, the frame repaints
// just the rectangle around them (grown to every child it touches, so that
// each child is painted whole) and the rest of the surface stays as it was.
#include <algorithm>

#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

display::Rect intersect(const display::Rect &a, const display::Rect &b) {
    display::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A window's view of its surface's canvas: origin at the window's top-left
// corner, everything cut to the window.
class WindowCanvas : public display::Canvas {
public:
    WindowCanvas(display::Canvas *target, int dx, int dy, const display::Rect &bounds)
        : target_(target), dx_(dx), dy_(dy), bounds_(bounds) {
        if (target_) target_->clip(bounds_);
    }
    void fill(const display::Rect &area, display::Color color) override {
        if (target_) target_->fill(shift(area), color);
    }
    void line(int x0, int y0, int x1, int y1, display::Color color) override {
        if (target_) target_->line(x0 + dx_, y0 + dy_, x1 + dx_, y1 + dy_, color);
    }
    void text(int x, int y, std::string_view bytes, display::Color color) override {
        if (target_) target_->text(x + dx_, y + dy_, bytes, color);
    }
    void clip(const display::Rect &area) override {
        if (target_) target_->clip(intersect(shift(area), bounds_));
    }
    void unclip() override {
        if (target_) target_->clip(bounds_);
    }
    const display::Rect &bounds() const { return bounds_; }
    void restore() {
        if (target_) target_->clip(bounds_);
    }

private:
    display::Rect shift(const display::Rect &r) const {
        return {r.left + dx_, r.top + dy_, r.right + dx_, r.bottom + dy_};
    }
    display::Canvas *target_;
    int dx_, dy_;
    display::Rect bounds_;
};

struct PaintContext {
    HWND hwnd = nullptr;
    bool topLevel = false;
    display::SurfaceId surface = display::kNoSurface;
    std::unique_ptr<WindowCanvas> canvas;
};

struct PaintState {
    std::vector<PaintContext> stack;
    display::Canvas *surfaceCanvas = nullptr;  // of the top-level paint in progress
    display::Rect area;                        // the part of it that is repainted
};

bool overlap(const display::Rect &a, const display::Rect &b) { return !intersect(a, b).empty(); }

// The part of a top-level window that a paint repaints: the dirty rectangle
// grown until every visible child it touches lies inside it whole.
display::Rect areaToPaint(Window *top) {
    const display::Rect whole{0, 0, top->rect.width(), top->rect.height()};
    display::Rect area = intersect(top->dirty, whole);
    top->dirty = display::Rect{};
    if (area.empty()) return whole;
    for (bool grown = true; grown;) {
        grown = false;
        for (HWND h : top->children) {
            Window *c = lookup(h);
            if (!c || !(c->style & WS_VISIBLE) || !overlap(c->rect, area)) continue;
            display::Rect wider = intersect(display::unite(area, c->rect), whole);
            if (wider != area) {
                area = wider;
                grown = true;
            }
        }
    }
    return area;
}

PaintState &state() {
    static PaintState s;
    return s;
}

bool topLevelBeingPainted(HWND top) {
    for (auto &c : state().stack)
        if (c.topLevel && c.hwnd == top) return true;
    return false;
}

// The child's offset and bounds on the surface, or false when it is not
// inside the top-level window being painted.
bool childPlacement(Window *w, HWND paintingTop, int &dx, int &dy, display::Rect &bounds) {
    dx = 0;
    dy = 0;
    Window *top = topLevelOf(w);
    if (!top || top->handle != paintingTop) return false;
    std::vector<Window *> chain;
    for (Window *p = w; p && !isTopLevel(*p); p = lookup(p->parent)) chain.push_back(p);
    bounds = {0, 0, top->rect.width(), top->rect.height()};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Window *p = *it;
        display::Rect r{dx + p->rect.left, dy + p->rect.top, dx + p->rect.right, dy + p->rect.bottom};
        bounds = intersect(bounds, r);
        dx += p->rect.left;
        dy += p->rect.top;
    }
    return true;
}

void paintChildren(HWND hwnd, bool topLevel) {
    Window *w = lookup(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    // The first control of a template lies on top, so it is painted last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window *c = lookup(*it);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // Children outside the part repainted keep what they showed.
        if (topLevel && !overlap(c->rect, state().area)) continue;
        SendMessageA(*it, WM_PAINT, 0, 0);
    }
}

}  // namespace

void invalidate(Window *w) {
    Window *top = topLevelOf(w);
    if (!top) return;
    // The whole surface is being painted right now; a mark set here would
    // only ask for the same frame again, over and over.
    if (topLevelBeingPainted(top->handle)) return;
    // The child of the top-level window that holds `w` is what gets
    // repainted; the window itself means all of it.
    Window *child = w;
    while (child && child != top && lookup(child->parent) != top) child = lookup(child->parent);
    const bool wasMarked = top->needsPaint;
    top->needsPaint = true;
    if (!child || child == top) {
        top->dirty = display::Rect{};
    } else if (!wasMarked) {
        top->dirty = child->rect;
    } else if (!top->dirty.empty()) {
        top->dirty = display::unite(top->dirty, child->rect);
    }
}

Window *windowNeedingPaint() {
    for (HWND h : topLevelWindows()) {
        Window *w = lookup(h);
        if (w && w->needsPaint && (w->style & WS_VISIBLE)) return w;
    }
    return nullptr;
}

void paintIfNeeded(Window *top) {
    if (!top || !top->needsPaint || !(top->style & WS_VISIBLE)) return;
    top->needsPaint = false;
    SendMessageA(top->handle, WM_PAINT, 0, 0);
}

void resetPaintState() {
    state().stack.clear();
    state().surfaceCanvas = nullptr;
}

display::Canvas &beginPaint(HWND hwnd) {
    PaintState &s = state();
    PaintContext context;
    context.hwnd = hwnd;
    Window *w = lookup(hwnd);
    if (w && isTopLevel(*w) && w->surface != display::kNoSurface && !topLevelBeingPainted(hwnd)) {
        context.topLevel = true;
        context.surface = w->surface;
        s.area = areaToPaint(w);
        if (s.area.width() != w->rect.width() || s.area.height() != w->rect.height())
            display::current().paintOnly(w->surface, s.area);
        display::Canvas &canvas = display::current().beginPaint(w->surface);
        context.canvas = std::make_unique<WindowCanvas>(&canvas, 0, 0, s.area);
        s.surfaceCanvas = &canvas;
    } else {
        // A child paints only on the frame of its top-level window.
        HWND paintingTop = nullptr;
        for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it)
            if (it->topLevel) {
                paintingTop = it->hwnd;
                break;
            }
        int dx, dy;
        display::Rect bounds;
        if (w && paintingTop && s.surfaceCanvas && childPlacement(w, paintingTop, dx, dy, bounds))
            context.canvas = std::make_unique<WindowCanvas>(s.surfaceCanvas, dx, dy, intersect(bounds, s.area));
        else
            context.canvas = std::make_unique<WindowCanvas>(nullptr, 0, 0, display::Rect{});
    }
    s.stack.push_back(std::move(context));
    return *s.stack.back().canvas;
}

void endPaint(HWND hwnd) {
    PaintState &s = state();
    auto found = std::find_if(s.stack.rbegin(), s.stack.rend(),
                              [hwnd](const PaintContext &c) { return c.hwnd == hwnd; });
    if (found == s.stack.rend()) return;
    // The children paint on top of what the window painted.
    if (found->canvas && (found->topLevel || found == s.stack.rbegin())) paintChildren(hwnd, found->topLevel);
    // A paint that was never ended is ended with this one.
    while (!s.stack.empty()) {
        PaintContext context = std::move(s.stack.back());
        s.stack.pop_back();
        if (context.topLevel) {
            context.canvas->restore();
            display::current().endPaint(context.surface);
            s.surfaceCanvas = nullptr;
        }
        if (context.hwnd == hwnd) break;
    }
    if (!s.stack.empty() && s.stack.back().canvas) s.stack.back().canvas->restore();
}

}  // namespace user

using namespace user;

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) {
    (void)lpRect;  // every paint paints the whole window it is asked for
    (void)bErase;  // and always its background
    if (!hWnd) {
        for (HWND top : topLevelWindows()) invalidate(lookup(top));
        return TRUE;
    }
    Window *w = lookup(hWnd);
    if (!w) return FALSE;
    invalidate(w);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w) return FALSE;
    paintIfNeeded(topLevelOf(w));
    return TRUE;
}
