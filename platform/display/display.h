// display.h: the window layer's only door to the screen.
//
// The layer (platform/user) keeps every window's state and decides what each
// input means; a display only shows surfaces, paints what it is told to
// paint, measures text, and hands over raw input one event at a time. Two
// displays exist: the headless one (fixed metrics, scripted input) used by
// the tests, and the desktop one (fltk/). No behaviour lives in a display.
//
// Texts are bytes of the system's code page (kernel/code_page.h), exactly as
// the program holds them; a display shows a valid UTF-8 run as such and every
// other byte as its Windows-1252 character, under either code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace display {

// ---- Geometry and colours ------------------------------------------------------

// A rectangle in pixels; right and bottom lie just outside it, as in Win32.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return width() <= 0 || height() <= 0; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect &) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline Rect unite(const Rect &a, const Rect &b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color &) const = default;
};

// The classic grey look.
inline constexpr Color kButtonFace{192, 192, 192};
inline constexpr Color kButtonShadow{128, 128, 128};
inline constexpr Color kButtonHighlight{255, 255, 255};
inline constexpr Color kDarkShadow{0, 0, 0};
inline constexpr Color kWindow{255, 255, 255};
inline constexpr Color kWindowText{0, 0, 0};
inline constexpr Color kHighlight{0, 0, 128};
inline constexpr Color kHighlightText{255, 255, 255};
inline constexpr Color kGrayText{128, 128, 128};

// ---- Painting ------------------------------------------------------------------

// What a window paints on. Coordinates are the surface's client pixels.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fill(const Rect &area, Color color) = 0;
    // A horizontal or vertical line from (x0, y0) up to but not including (x1, y1).
    virtual void line(int x0, int y0, int x1, int y1, Color color) = 0;
    // Text in the dialog font with its line box's top-left corner at (x, y).
    virtual void text(int x, int y, std::string_view bytes, Color color) = 0;
    // Everything painted from here on is cut to `area` until the next clip or unclip.
    virtual void clip(const Rect &area) = 0;
    virtual void unclip() = 0;
};

enum class Edge {
    Raised,   // a push button at rest
    Pressed,  // a push button held down
    Sunken,   // a list or edit field
};

// Shared drawing helpers, built on the primitives above (display.cpp).
// `ring` is the width of one of the edge's two rings: one pixel at 96 DPI,
// more on a denser screen, so that the edge keeps its proportions.
void drawEdge(Canvas &canvas, const Rect &outer, Edge edge, int ring = 1);
// The dotted focus rectangle, in the window text's colour unless told;
// `dot` is the side of one dot and the width of the line.
void drawFocusRect(Canvas &canvas, const Rect &area, Color ink = kWindowText, int dot = 1);

// ---- Fonts ---------------------------------------------------------------------

// The resolution that metrics are given for before they are scaled.
inline constexpr int kClassicDpi = 96;

// The dialog font; the layer derives dialog base units from these and from
// textWidth("A".."Z" "a".."z").
struct FontMetrics {
    int height = 0;  // line height in pixels
    int ascent = 0;  // baseline below the line box's top, for underlines
};

// ---- Surfaces --------------------------------------------------------------------

using SurfaceId = int;
inline constexpr SurfaceId kNoSurface = 0;

enum class ShowState { Hidden, Normal, Minimised };

// One size of a window's icon: size x size pixels, 0xAARRGGBB, top row first.
struct IconPixels {
    int size = 0;
    const std::uint32_t *argb = nullptr;
};

struct SurfaceSpec {
    int x = 0, y = 0;                       // client area's top-left on the screen
    int clientWidth = 0, clientHeight = 0;  // fixed size: never resizable
    std::string title;
    // The window's icon at each size the window manager is offered, smallest
    // first; none when empty.
    std::vector<IconPixels> icons;
    SurfaceId owner = kNoSurface;  // a modal box names the window it belongs to
    // What the title bar offers, from the window's style: the close box
    // (WS_SYSMENU) and the minimise box (WS_MINIMIZEBOX). A surface has a
    // fixed size, so it is never offered maximising or resizing.
    bool closeBox = true;
    bool minimiseBox = false;
    // A popup menu: no frame, no title, left alone by the window manager, and
    // while it is shown every click, also one outside it, comes to it (with
    // a point outside its client area).
    bool popup = false;
    // A tooltip: no frame, left alone by the window manager, and no input of
    // its own (it never takes the keyboard nor the clicks).
    bool tooltip = false;
};

// ---- Input -----------------------------------------------------------------------

struct Event {
    enum class Kind {
        None,
        KeyDown,
        KeyUp,
        MouseDown,  // `button`; clicks is 2 for the second press of a double click
        MouseUp,
        MouseMove,
        Wheel,  // wheelDelta: +120 per notch away from the user
        Close,  // the title bar's close box (or the window manager's close)
        // The window manager gave the surface the keyboard: a click on its
        // frame, or a switch between windows.
        Activate,
        // The window manager took the keyboard from the surface: another
        // program's window, or another of ours, has it now.
        Deactivate,
        Leave,    // the pointer left the surface
        Timeout,  // the time given to wakeAfter has passed
    };
    Kind kind = Kind::None;
    SurfaceId surface = kNoSurface;
    unsigned time = 0;  // milliseconds, from any fixed start

    // Keys: a Win32 virtual-key code, and the bytes of the character the key
    // types in the system's code page (none when it types none): one byte
    // under a single-byte code page, up to four under UTF-8. Text that an
    // input method commits comes as one event of vk 0 per character.
    // Modifier state at the time.
    static constexpr std::size_t kMaxCharBytes = 4;
    int vk = 0;
    char chars[kMaxCharBytes] = {};
    std::uint8_t charLength = 0;
    std::string_view typed() const { return {chars, charLength}; }
    // The character's first byte, 0 when the key types none.
    unsigned char ch() const { return charLength ? static_cast<unsigned char>(chars[0]) : 0; }
    // Sets the character typed, of at most kMaxCharBytes bytes.
    void setTyped(std::string_view bytes) {
        charLength = static_cast<std::uint8_t>(bytes.size() < kMaxCharBytes ? bytes.size() : kMaxCharBytes);
        for (std::size_t i = 0; i < kMaxCharBytes; ++i) chars[i] = i < charLength ? bytes[i] : '\0';
    }
    bool shift = false, ctrl = false, alt = false;
    // The desktop's own names for the key (an X keysym and key code), for a
    // screen reader that hears the keys first; 0 where the display has none.
    unsigned keysym = 0, keycode = 0;

    // Mouse: client pixels of `surface`.
    enum class Button { Left, Right, Middle };
    Button button = Button::Left;
    int x = 0, y = 0;
    int clicks = 1;
    int wheelDelta = 0;
};

// ---- The display -------------------------------------------------------------------

class Display {
public:
    virtual ~Display() = default;

    virtual int textWidth(std::string_view bytes) = 0;
    virtual FontMetrics fontMetrics() = 0;
    // The screen's resolution in pixels per inch, the one the dialog font is
    // sized for; 96 is the classic screen's. System metrics scale with it.
    virtual int dpi() { return kClassicDpi; }

    virtual SurfaceId createSurface(const SurfaceSpec &request) = 0;
    virtual void setTitle(SurfaceId surface, std::string_view title) = 0;
    virtual void show(SurfaceId surface, ShowState state) = 0;
    virtual void destroySurface(SurfaceId surface) = 0;
    // Where the surface's client area is on the screen now (the window
    // manager may have moved it).
    virtual Rect clientOnScreen(SurfaceId surface) = 0;
    // Brings a shown surface to the front and gives it the keyboard: the
    // layer activates a modal box when its disabled owner is clicked.
    virtual void raise(SurfaceId surface) = 0;

    // Painting happens between these two; what was painted is shown at endPaint.
    virtual Canvas &beginPaint(SurfaceId surface) = 0;
    // Said just before beginPaint when the frame repaints only `area`: the
    // rest of the surface keeps what the last frame showed there.
    virtual void paintOnly(SurfaceId surface, const Rect &area);
    virtual void endPaint(SurfaceId surface) = 0;

    // Blocks until the user does something; returns an event of kind None
    // early when the descriptor given to wakeOn becomes readable.
    virtual Event nextEvent() = 0;
    // Input that has arrived and not been handed out yet, without waiting;
    // false when there is none.
    virtual bool pendingEvent(Event &out);
    // A descriptor that ends a wait in nextEvent (-1: none). The display may
    // drain it; whoever writes to it keeps the reason elsewhere.
    virtual void wakeOn(int fd);
    // An alarm: nextEvent returns an event of kind Timeout once `milliseconds`
    // have passed since this call, unless input came first to hand out. A
    // new call replaces the alarm; a negative time cancels it.
    virtual void wakeAfter(int milliseconds);
    // While the program cannot paint (it waits for a started program): until
    // `ready` is readable, every surface shows a busy cursor and repaints what
    // gets uncovered from its last frame, without asking the layer; input that
    // arrives is kept for nextEvent and pendingEvent. A display with nothing
    // to serve meanwhile returns at once; the caller waits for `ready` after
    // in every case. False when the connection to the screen was lost: the
    // display can show nothing more.
    virtual bool waitWhileBusy(int ready);

    // What the display calls where its connection to the screen breaks and it
    // cannot go on (inside its library's own error handling). The handler
    // must not return; when it does, or none was given, the display ends the
    // process. A display that cannot lose its screen never calls it.
    using LostHandler = void (*)();
    virtual void whenLost(LostHandler handler);

    // The part of the screen that windows may use (without panels and docks).
    virtual Rect workArea() = 0;

    // The desktop's clipboard and its primary selection (what a mouse
    // selection offers to a middle click) hold text with LF line ends; the
    // layer converts.
    virtual void setClipboard(std::string_view bytes) = 0;
    // The clipboard's text; false when it holds none.
    virtual bool getClipboard(std::string &bytes) = 0;
    virtual void setPrimarySelection(std::string_view bytes) = 0;
    // The primary selection's text (what a middle click pastes); false when
    // nothing is selected anywhere.
    virtual bool getPrimarySelection(std::string &bytes) = 0;
};

// ---- More to wait for -------------------------------------------------------------
// Descriptors of another part of the program that are served from the same
// wait as the input, so that the program stays one thread: the desktop's
// accessibility bridge. Before each wait of nextEvent (and of no other wait)
// the display asks for the descriptors and the longest wait; once the wait
// ends, serve answers what is ready. serve returns true when it has left the
// layer work (a posted message): nextEvent then returns an event of kind
// None, as for wakeOn's descriptor.
struct WaitFd {
    int fd = -1;
    bool read = false, write = false;
};
class WaitSource {
public:
    virtual ~WaitSource() = default;
    // Fills `fds` (cleared by the caller); `timeoutMs` -1 waits for ever.
    virtual void watch(std::vector<WaitFd> &fds, int &timeoutMs) = 0;
    virtual bool serve() = 0;
};
// One source at most (nullptr: none, the default).
void setWaitSource(WaitSource *source);
WaitSource *waitSource();

// The display in use; installed once by the start-up code or by a test.
Display &current();
void install(Display *display);
bool installed();

}  // namespace display
