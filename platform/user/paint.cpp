// paint.cpp: invalidation and painting. A top-level window is one display
// surface: the window paints its background, then each visible child paints
// itself on the same frame, and the frame is shown when the top-level
// window's paint ends. Each window keeps its own mark (its update region,
// all of it or nothing); when only some children are marked, the frame
// repaints just the rectangle around them (grown to every child it touches,
// so that each child is painted whole) and the rest of the surface stays as
// it was. UpdateWindow paints the window it names only; RedrawWindow with
// RDW_ALLCHILDREN, and the message loop, paint every marked window.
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

display::Rect clientOf(const Window *top) { return {0, 0, top->rect.width(), top->rect.height()}; }

bool visible(const Window *w) { return (w->style & WS_VISIBLE) != 0; }

// The child of the top-level window that holds `w`: the part of the frame
// that is repainted for it.
Window *childOfTop(Window *top, Window *w) {
    while (w && w != top && lookup(w->parent) != top) w = lookup(w->parent);
    return w == top ? nullptr : w;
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

// The part of a top-level window that its marks ask to repaint: all of it
// for its own mark, else the children of it that hold a marked window.
display::Rect markedArea(Window *top) {
    if (top->needsPaint) return clientOf(top);
    display::Rect area;
    for (HWND h : top->children)
        if (const Window *c = lookup(h); c && waitsInside(c)) area = display::unite(area, c->rect);
    return intersect(area, clientOf(top));
}

// Whether a top-level window or a shown window in it waits for its paint.
// A mark left only on hidden windows asks for nothing.
bool waitsForPaint(Window *top) {
    if (top->needsPaint) return true;
    if (!top->childNeedsPaint) return false;
    if (!markedArea(top).empty()) return true;
    top->childNeedsPaint = false;
    return false;
}

// The part of a top-level window that a paint repaints: what was asked for
// (else what its marks ask for, else all of it), grown until every visible
// child it touches lies inside it whole. The windows it covers wait no longer.
display::Rect areaToPaint(Window *top) {
    const display::Rect whole = clientOf(top);
    display::Rect area = intersect(top->dirty, whole);
    top->dirty = display::Rect{};
    if (area.empty()) area = markedArea(top);
    if (area.empty()) area = whole;
    for (bool grown = true; grown;) {
        grown = false;
        for (HWND h : top->children) {
            Window *c = lookup(h);
            if (!c || !visible(c) || !overlap(c->rect, area)) continue;
            display::Rect wider = intersect(display::unite(area, c->rect), whole);
            if (wider != area) {
                area = wider;
                grown = true;
            }
        }
    }
    if (area == whole) top->needsPaint = false;
    for (HWND h : top->children)
        if (Window *c = lookup(h); c && (!visible(c) || overlap(c->rect, area))) clearMarks(c);
    top->childNeedsPaint = !markedArea(top).empty();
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
    w->needsPaint = true;
    if (w != top) top->childNeedsPaint = true;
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
        Window *child = childOfTop(top, w);
        top->dirty = display::unite(top->dirty, intersect(child->rect, clientOf(top)));
        clearMarks(child);
        top->childNeedsPaint = !markedArea(top).empty();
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

// The window named only: children with marks of their own wait for
// their own paint.
BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = lookup(hWnd);
    if (!w) return FALSE;
    paintNow(w, false);
    return TRUE;
}

// The rectangle and the region are not used: a window's update region is
// all of it or nothing. The erase and frame flags change nothing either:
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
