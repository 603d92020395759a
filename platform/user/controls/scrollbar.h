// scrollbar.h: the vertical scroll bar that the list box and the edit control
// draw inside their own windows when they have WS_VSCROLL.
//
// The bar knows its place in the window, how many lines there are, how many
// fit and which one is at the top. It paints itself and turns mouse presses
// and drags into WM_VSCROLL messages to the window that owns it, with the
// Win32 codes (SB_LINEUP ... SB_THUMBTRACK, SB_ENDSCROLL), as a window's own
// scroll bar does. The owner answers WM_VSCROLL with scrollTarget() and
// decides what scrolling means for it.
#pragma once

#include <win32.h>

#include "display/display.h"

namespace user {

// The bar's width and the height of each arrow button are the display's
// SM_CXVSCROLL and SM_CYVSCROLL (16 pixels at 96 DPI); a thumb is never
// drawn shorter than half an arrow.

class VScrollBar {
public:
    enum class Part { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };

    // Where the bar lies in its window's client pixels.
    void setArea(const display::Rect &area) { area_ = area; }
    // Puts the bar along the right edge of `field`, no wider than the field,
    // and takes its width off the field.
    void dockRight(display::Rect &field);
    const display::Rect &area() const { return area_; }

    // `lines` in all, `page` of them visible, `top` the first visible one.
    void setRange(int lines, int page, int top);
    int maxTop() const { return lines_ > page_ ? lines_ - page_ : 0; }
    bool canScroll() const { return maxTop() > 0; }

    void paint(display::Canvas &canvas, bool enabled) const;

    // Mouse input in the owner's client pixels. mouseDown answers whether the
    // press was on the bar (then the bar has taken it); mouseMove and mouseUp
    // answer whether the bar was tracking a press of its own.
    bool mouseDown(HWND owner, int x, int y);
    bool mouseMove(HWND owner, int x, int y);
    bool mouseUp(HWND owner);
    bool tracking() const { return pressed_ != Part::None; }
    // The owner lost the mouse (focus gone, window disabled): forget the press.
    void cancel() { pressed_ = Part::None; }

    Part partAt(int x, int y) const;

private:
    int minThumbLength() const;
    int arrowLength() const;
    display::Rect trackRect() const;
    display::Rect thumbRect() const;  // empty when there is nothing to scroll
    int topForThumbAt(int thumbTop) const;
    void paintArrow(display::Canvas &canvas, const display::Rect &box, bool up, bool pressed,
                    bool enabled) const;

    display::Rect area_;
    int lines_ = 0, page_ = 1, top_ = 0;
    Part pressed_ = Part::None;
    int grabOffset_ = 0;  // pointer's distance below the thumb's top while dragging
};

// Lines per wheel notch, the desktop's usual setting.
inline constexpr int kWheelLines = 3;

// The lines a WM_MOUSEWHEEL turn of `delta` scrolls up (negative: down).
// What falls short of a whole notch waits in `rest` for the next turn.
int wheelLines(int &rest, int delta);

// The first visible line that a WM_VSCROLL request asks for, from the current
// `top`, `page` lines fitting and `maxTop` the largest allowed top line.
int scrollTarget(WPARAM request, int top, int page, int maxTop);

}  // namespace user
