// paint.cpp: invalidation and painting. A top-level window is one display
// surface: the window paints its background, then each visible child paints
// itself on the same frame, and the frame is shown when the top-level
// window's paint ends. Each window keeps its own mark: its update region, as
// the rectangle that holds every part of it invalidated since its last
// paint. A frame repaints the rectangle around the marks it takes; every
// window that reaches into it paints, cut to it, and the rest of the surface
// stays as it was. UpdateWindow paints the window it names only; RedrawWindow
// with RDW_ALLCHILDREN, and the message loop, paint every marked window.
#include <algorithm>

#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

using display::Rect;

Rect intersect(const Rect &a, const Rect &b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

Rect shifted(const Rect &r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool overlap(const Rect &a, const Rect &b) { return !intersect(a, b).empty(); }

bool within(const Rect &inner, const Rect &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A window's view of its surface's canvas: origin at the window's top-left
// corner, everything cut to the window and to the part of the frame being
// repainted. What lies wholly outside the cut is not sent on at all.
class WindowCanvas : public display::Canvas {
public:
    WindowCanvas(display::Canvas *target, int dx, int dy, const Rect &bounds)
        : target_(target), dx_(dx), dy_(dy), bounds_(bounds), cut_(bounds) {
        if (target_) target_->clip(bounds_);
    }
    void fill(const Rect &area, display::Color color) override {
        if (target_ && overlap(shift(area), cut_)) target_->fill(shift(area), color);
    }
    void line(int x0, int y0, int x1, int y1, display::Color color) override {
        const Rect covered{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
        if (target_ && overlap(shift(covered), cut_)) target_->line(x0 + dx_, y0 + dy_, x1 + dx_, y1 + dy_, color);
    }
    void text(int x, int y, std::string_view bytes, display::Color color) override {
        // A line of text lies between its top and one line below it.
        if (!target_ || y + dy_ >= cut_.bottom || x + dx_ >= cut_.right) return;
        if (y + dy_ + display::current().fontMetrics().height <= cut_.top) return;
        target_->text(x + dx_, y + dy_, bytes, color);
    }
    void focusRect(const Rect &area, display::Color ink, int dot) override {
        if (target_ && overlap(shift(area), cut_)) target_->focusRect(shift(area), ink, dot);
    }
    void clip(const Rect &area) override {
        cut_ = intersect(shift(area), bounds_);
        if (target_) target_->clip(cut_);
    }
    void unclip() override {
        cut_ = bounds_;
        if (target_) target_->clip(bounds_);
    }
    // The part of the window that is painted, in its own pixels.
    Rect area() const { return shifted(bounds_, -dx_, -dy_); }
    void restore() {
        cut_ = bounds_;
        if (target_) target_->clip(bounds_);
    }

private:
    Rect shift(const Rect &r) const { return shifted(r, dx_, dy_); }
    display::Canvas *target_;
    int dx_, dy_;
    Rect bounds_;  // the window, cut to the part of the frame repainted
    Rect cut_;     // what the window's own clip leaves of it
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
    Rect area;                                 // the part of it that is repainted
};

Rect clientOf(const Window *w) { return {0, 0, w->rect.width(), w->rect.height()}; }

bool visible(const Window *w) { return (w->style & WS_VISIBLE) != 0; }

// Where a window lies on its top-level window's surface: its offset there,
// and the part of it that shows, cut by every window it lies in.
struct Placement {
    int dx = 0, dy = 0;
    Rect bounds;
};

Placement placementOf(Window *w) {
    std::vector<Window *> chain;
    Window *p = w;
    for (; p && !isTopLevel(*p); p = lookup(p->parent)) chain.push_back(p);
    Placement at;
    if (!p) return at;
    at.bounds = clientOf(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Rect r = shifted((*it)->rect, at.dx, at.dy);
        at.bounds = intersect(at.bounds, r);
        at.dx = r.left;
        at.dy = r.top;
    }
    return at;
}

// Whether `w` and every window it lies in up to its top-level are visible.
bool shownOnItsTop(Window *w) {
    for (; w; w = lookup(w->parent)) {
        if (!visible(w)) return false;
        if (isTopLevel(*w)) return true;
    }
    return false;
}

// Whether a shown window in `w`'s subtree, `w` too, waits for its paint.
bool waitsInside(const Window *w) {
    if (!visible(w)) return false;
    if (w->needsPaint) return true;
    for (HWND h : w->children)
        if (const Window *c = lookup(h); c && waitsInside(c)) return true;
    return false;
}

void clearMarks(Window *w) {
    w->needsPaint = false;
    for (HWND h : w->children)
        if (Window *c = lookup(h)) clearMarks(c);
}

// The marks of `w`'s shown children and of what lies in them, on the
// surface: `at` places `w` there.
Rect marksInChildren(const Window *w, const Placement &at);

// The marks of a shown window and of what lies in it, on the surface.
Rect marksIn(const Window *w, const Placement &at) {
    if (!visible(w)) return {};
    Rect area = w->needsPaint ? intersect(shifted(w->update, at.dx, at.dy), at.bounds) : Rect{};
    return display::unite(area, marksInChildren(w, at));
}

Rect marksInChildren(const Window *w, const Placement &at) {
    Rect area;
    for (HWND h : w->children)
        if (const Window *c = lookup(h)) {
            const Rect r = shifted(c->rect, at.dx, at.dy);
            area = display::unite(area, marksIn(c, {r.left, r.top, intersect(r, at.bounds)}));
        }
    return area;
}

Placement topPlacement(const Window *top) { return {0, 0, clientOf(top)}; }

// The part of a top-level window that its marks ask to repaint.
Rect markedArea(Window *top) { return marksIn(top, topPlacement(top)); }

// Drops the marks that a frame repainting `area` paints whole; a mark that
// reaches beyond it waits on, all of it. A hidden window's mark goes: it is
// marked again when it shows.
void clearMarksWithin(Window *w, const Placement &at, const Rect &area) {
    if (!visible(w)) {
        clearMarks(w);
        return;
    }
    if (w->needsPaint && within(intersect(shifted(w->update, at.dx, at.dy), at.bounds), area)) w->needsPaint = false;
    for (HWND h : w->children)
        if (Window *c = lookup(h)) {
            const Rect r = shifted(c->rect, at.dx, at.dy);
            clearMarksWithin(c, {r.left, r.top, intersect(r, at.bounds)}, area);
        }
}

void noteChildMarks(Window *top) { top->childNeedsPaint = !marksInChildren(top, topPlacement(top)).empty(); }

// Whether a top-level window or a shown window in it waits for its paint.
// A mark left only on hidden windows asks for nothing.
bool waitsForPaint(Window *top) {
    if (top->needsPaint) return true;
    if (!top->childNeedsPaint) return false;
    noteChildMarks(top);
    return top->childNeedsPaint;
}

// The part of a top-level window that a paint repaints: what was asked for,
// else what its marks ask for, else all of it. The marks it covers wait no
// longer.
Rect areaToPaint(Window *top) {
    const Rect whole = clientOf(top);
    Rect area = intersect(top->dirty, whole);
    top->dirty = Rect{};
    if (area.empty()) area = markedArea(top);
    if (area.empty()) area = whole;
    clearMarksWithin(top, topPlacement(top), area);
    noteChildMarks(top);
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

void paintChildren(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    // The first control of a template lies on top, so it is painted last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window *c = lookup(*it);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // Children outside the part repainted keep what they showed.
        if (state().surfaceCanvas && !overlap(placementOf(c).bounds, state().area)) continue;
        SendMessageA(*it, WM_PAINT, 0, 0);
    }
}

}  // namespace

void invalidate(Window *w, const Rect &area) {
    Window *top = w ? topLevelOf(w) : nullptr;
    if (!top) return;
    // The whole surface is being painted right now; a mark set here would
    // only ask for the same frame again, over and over.
    if (topLevelBeingPainted(top->handle)) return;
    const Rect part = intersect(area, clientOf(w));
    if (part.empty()) return;
    w->update = w->needsPaint ? display::unite(w->update, part) : part;
    w->needsPaint = true;
    if (w != top) top->childNeedsPaint = true;
}

void invalidate(Window *w) {
    if (w) invalidate(w, clientOf(w));
}

Window *windowNeedingPaint() {
    for (HWND h : topLevelWindows()) {
        Window *w = lookup(h);
        if (w && windowNeedingPaint(w)) return w;
    }
    return nullptr;
}

bool windowNeedingPaint(Window *top) { return visible(top) && waitsForPaint(top); }

void takePaint(Window *top) {
    top->dirty = display::unite(top->dirty, markedArea(top));
    clearMarks(top);
    top->childNeedsPaint = false;
}

// The marks are taken before the paint is sent, as GetMessageA takes them:
// a window that does not paint does not hold a loop that paints until
// nothing waits.
void paintNow(Window *w, bool withChildren) {
    Window *top = topLevelOf(w);
    if (!top || !visible(top) || topLevelBeingPainted(top->handle) || !shownOnItsTop(w)) return;
    if (w == top) {
        if (withChildren ? !waitsForPaint(top) : !top->needsPaint) return;
        takePaint(top);
    } else {
        if (withChildren ? !waitsInside(w) : !w->needsPaint) return;
        const Placement at = placementOf(w);
        const Rect asked = withChildren ? marksIn(w, at) : intersect(shifted(w->update, at.dx, at.dy), at.bounds);
        if (withChildren)
            clearMarks(w);
        else
            w->needsPaint = false;
        noteChildMarks(top);
        if (asked.empty()) return;
        top->dirty = display::unite(top->dirty, asked);
    }
    SendMessageA(top->handle, WM_PAINT, 0, 0);
}

void paintIfNeeded(Window *top) {
    if (top) paintNow(top, true);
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
        Window *top = w ? topLevelOf(w) : nullptr;
        if (top && top->handle == paintingTop && s.surfaceCanvas) {
            const Placement at = placementOf(w);
            context.canvas = std::make_unique<WindowCanvas>(s.surfaceCanvas, at.dx, at.dy, intersect(at.bounds, s.area));
        } else {
            context.canvas = std::make_unique<WindowCanvas>(nullptr, 0, 0, Rect{});
        }
    }
    s.stack.push_back(std::move(context));
    return *s.stack.back().canvas;
}

Rect paintArea(HWND hwnd) {
    PaintState &s = state();
    for (auto it = s.stack.rbegin(); it != s.stack.rend(); ++it)
        if (it->hwnd == hwnd && it->canvas) return it->canvas->area();
    Window *w = lookup(hwnd);
    return w ? clientOf(w) : Rect{};
}

void endPaint(HWND hwnd) {
    PaintState &s = state();
    auto found = std::find_if(s.stack.rbegin(), s.stack.rend(),
                              [hwnd](const PaintContext &c) { return c.hwnd == hwnd; });
    if (found == s.stack.rend()) return;
    // The children paint on top of what the window painted.
    if (found->canvas && (found->topLevel || found == s.stack.rbegin())) paintChildren(hwnd);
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

// The erase flag changes nothing: every paint paints its background.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase) {
    (void)bErase;
    if (!hWnd) {
        for (HWND top : topLevelWindows()) invalidate(lookup(top));
        return TRUE;
    }
    Window *w = lookup(hWnd);
    if (!w) return FALSE;
    if (lpRect)
        invalidate(w, Rect{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom});
    else
        invalidate(w);
    return TRUE;
}

// The window named only: children with marks of their own wait for
// their own paint.
BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w) return FALSE;
    paintNow(w, false);
    return TRUE;
}

// The rectangle and the region are not used: RDW_INVALIDATE marks all of
// the window and RDW_VALIDATE drops its whole mark. The erase and frame
// flags change nothing either:
// every paint paints its background, and the layer draws no frames.
BOOL WINAPI RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    (void)lprcUpdate;
    (void)hrgnUpdate;
    std::vector<HWND> windows = hWnd ? std::vector<HWND>{hWnd} : topLevelWindows();
    if (hWnd && !lookup(hWnd)) {
        SetLastError(kErrorInvalidWindowHandle);
        return FALSE;
    }
    // Without a window, the desktop's: every top-level window and what it holds.
    const bool withChildren = !hWnd || ((flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN));
    for (HWND h : windows) {
        Window *w = lookup(h);
        if (!w) continue;
        if (flags & RDW_INVALIDATE) invalidate(w);
        if (flags & RDW_VALIDATE) {
            if (withChildren)
                clearMarks(w);
            else
                w->needsPaint = false;
        }
        if ((w = lookup(h)) && (flags & RDW_UPDATENOW)) paintNow(w, withChildren);
    }
    return TRUE;
}
