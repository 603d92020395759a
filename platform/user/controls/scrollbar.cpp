// The vertical scroll bar shared by the list box and the edit control: its
// geometry, its classic look, and its mouse handling, which asks the owning
// window to scroll through WM_VSCROLL.
#include "user/controls/scrollbar.h"

#include "user/controls/control.h"

#include <algorithm>

namespace user {

namespace {

using display::Rect;

// The track's tone: the classic bar mixes the face colour with white.
constexpr display::Color kTrack{224, 224, 224};

void sendScroll(HWND owner, int code, int position = 0) {
    SendMessageA(owner, WM_VSCROLL, MAKEWPARAM(code, position), 0);
}

}  // namespace

void VScrollBar::dockRight(Rect &field) {
    int left = std::max(field.right - GetSystemMetrics(SM_CXVSCROLL), field.left);
    area_ = {left, field.top, field.right, field.bottom};
    field.right = left;
}

void VScrollBar::setRange(int lines, int page, int top) {
    lines_ = std::max(lines, 0);
    page_ = std::max(page, 1);
    top_ = std::clamp(top, 0, maxTop());
}

int VScrollBar::arrowLength() const {
    // A bar too short for two full arrows shares its height between them.
    return std::min(GetSystemMetrics(SM_CYVSCROLL), area_.height() / 2);
}

int VScrollBar::minThumbLength() const { return GetSystemMetrics(SM_CYVSCROLL) / 2; }

Rect VScrollBar::trackRect() const {
    int arrow = arrowLength();
    return {area_.left, area_.top + arrow, area_.right, area_.bottom - arrow};
}

Rect VScrollBar::thumbRect() const {
    Rect track = trackRect();
    int length = track.height();
    if (!canScroll() || length < minThumbLength()) return {};
    int thumb = std::max(minThumbLength(), length * page_ / lines_);
    thumb = std::min(thumb, length);
    int travel = length - thumb;
    int offset = travel * top_ / maxTop();
    return {track.left, track.top + offset, track.right, track.top + offset + thumb};
}

int VScrollBar::topForThumbAt(int thumbTop) const {
    Rect track = trackRect();
    Rect thumb = thumbRect();
    int travel = track.height() - thumb.height();
    if (travel <= 0) return top_;
    int offset = std::clamp(thumbTop - track.top, 0, travel);
    // Rounded, so that the thumb lands where the pointer put it.
    return (offset * maxTop() + travel / 2) / travel;
}

VScrollBar::Part VScrollBar::partAt(int x, int y) const {
    if (!area_.contains(x, y)) return Part::None;
    Rect track = trackRect();
    if (y < track.top) return Part::UpArrow;
    if (y >= track.bottom) return Part::DownArrow;
    Rect thumb = thumbRect();
    if (thumb.height() == 0) return Part::None;  // nothing to scroll: the track is inert
    if (y < thumb.top) return Part::PageUp;
    if (y >= thumb.bottom) return Part::PageDown;
    return Part::Thumb;
}

bool VScrollBar::mouseDown(HWND owner, int x, int y) {
    if (!area_.contains(x, y)) return false;
    Part part = partAt(x, y);
    if (!canScroll()) return true;  // on the bar, but there is nothing to do
    pressed_ = part;
    switch (part) {
    case Part::UpArrow: sendScroll(owner, SB_LINEUP); break;
    case Part::DownArrow: sendScroll(owner, SB_LINEDOWN); break;
    case Part::PageUp: sendScroll(owner, SB_PAGEUP); break;
    case Part::PageDown: sendScroll(owner, SB_PAGEDOWN); break;
    case Part::Thumb: grabOffset_ = y - thumbRect().top; break;
    case Part::None: break;
    }
    return true;
}

bool VScrollBar::mouseMove(HWND owner, int, int y) {
    if (pressed_ != Part::Thumb) return tracking();
    int top = topForThumbAt(y - grabOffset_);
    if (top != top_) sendScroll(owner, SB_THUMBTRACK, top);
    return true;
}

bool VScrollBar::mouseUp(HWND owner) {
    if (!tracking()) return false;
    if (pressed_ == Part::Thumb) sendScroll(owner, SB_THUMBPOSITION, top_);
    pressed_ = Part::None;
    sendScroll(owner, SB_ENDSCROLL);
    return true;
}

void VScrollBar::paintArrow(display::Canvas &canvas, const Rect &box, bool up, bool pressed,
                            bool enabled) const {
    canvas.fill(box, display::kButtonFace);
    const int ring = edgeRing();
    display::drawEdge(canvas, box, pressed ? display::Edge::Pressed : display::Edge::Raised, ring);
    // A small solid triangle, four rows of `ring` pixels each, pointing up or
    // down; nudged when pressed. It grows with the arrow on a denser screen.
    int shift = pressed ? ring : 0;
    int cx = (box.left + box.right) / 2 + shift;
    int cy = (box.top + box.bottom) / 2 + shift;
    display::Color ink = enabled ? display::kWindowText : display::kGrayText;
    for (int row = 0; row < 4; ++row) {
        int half = (up ? row : 3 - row) * ring;
        int y = cy + (row - 2) * ring;
        canvas.fill({cx - half - ring, y, cx + half, y + ring}, ink);
    }
}

void VScrollBar::paint(display::Canvas &canvas, bool enabled) const {
    if (area_.width() <= 0 || area_.height() <= 0) return;
    bool active = enabled && canScroll();
    int arrow = arrowLength();
    Rect up{area_.left, area_.top, area_.right, area_.top + arrow};
    Rect down{area_.left, area_.bottom - arrow, area_.right, area_.bottom};
    paintArrow(canvas, up, true, pressed_ == Part::UpArrow, active);
    paintArrow(canvas, down, false, pressed_ == Part::DownArrow, active);

    Rect track = trackRect();
    if (track.height() <= 0) return;
    canvas.fill(track, active ? kTrack : display::kButtonFace);
    Rect thumb = thumbRect();
    if (!active || thumb.height() == 0) return;
    canvas.fill(thumb, display::kButtonFace);
    display::drawEdge(canvas, thumb, display::Edge::Raised, edgeRing());
}

int scrollTarget(WPARAM request, int top, int page, int maxTop) {
    int step = std::max(page, 1);
    int target = top;
    switch (LOWORD(request)) {
    case SB_LINEUP: target = top - 1; break;
    case SB_LINEDOWN: target = top + 1; break;
    case SB_PAGEUP: target = top - step; break;
    case SB_PAGEDOWN: target = top + step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = HIWORD(request); break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = maxTop; break;
    default: break;  // SB_ENDSCROLL and anything unknown leave it where it is
    }
    return std::clamp(target, 0, std::max(maxTop, 0));
}

int wheelLines(int &rest, int delta) {
    rest += delta;
    int notches = rest / WHEEL_DELTA;
    rest %= WHEEL_DELTA;
    return notches * kWheelLines;
}

}  // namespace user
