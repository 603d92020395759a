// The desktop display (fltk_display.h): one fixed-size FLTK window per
// surface, each painted into an offscreen pixmap that draw() copies to the
// screen, so an expose never needs the layer. FLTK's callbacks only turn
// events into display::Events in a queue that nextEvent() hands out.
#include "fltk_display.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "chooser_filter.h"
#include "desktop_dpi.h"
#include "font_fallback.h"
#include "instruments.h"
#include "kernel/code_page.h"
#include "keymap.h"
#include "text_codec.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
// X11's None would clash with Event::Kind::None.
#undef None

namespace display {

namespace {

using namespace display::fltk;

class FltkDisplay;

// The dialog font: the desktop's sans-serif face at the pixel size that 8
// points give at the screen's resolution (11 pixels at 96 DPI, as on Windows).
constexpr int kFontPoints = 8;

// The desktop's Xft.dpi, else the server's figure (desktop_dpi.h): the
// screen's own resources first, then those of every screen, as the server
// held them when the connection opened.
int ScreenDpi() {
    float h = 96, v = 96;
    Fl::screen_dpi(h, v);  // opens the connection
    int setting = 0;
    if (fl_display) {
        if (char *screenResources = XScreenResourceString(DefaultScreenOfDisplay(fl_display))) {
            setting = XftDpiSetting(screenResources);
            XFree(screenResources);
        }
        if (setting == 0) setting = XftDpiSetting(XResourceManagerString(fl_display));
    }
    return ChooseDpi(setting, v);
}

int DialogFontPixels(int dpi) { return (kFontPoints * dpi + 36) / 72; }

void SetColor(Color color) { fl_color(color.r, color.g, color.b); }

// ---- The windows ----------------------------------------------------------------

class SurfaceWindow final : public Fl_Window {
public:
    SurfaceWindow(FltkDisplay &owner, SurfaceId surfaceId, const SurfaceSpec &request);
    ~SurfaceWindow() override;

    int handle(int event) override;
    void draw() override;

    FltkDisplay &display;
    const SurfaceId id;
    const SurfaceId ownerId;
    const bool closeBox;
    const bool minimiseBox;
    const bool popup;
    const bool tooltip;
    Fl_Offscreen buffer = 0;
    bool painted = false;  // the layer has painted the buffer at least once
    // The part of the buffer painted since the screen last got a copy, when
    // the frames since then repainted only a part (empty: the whole buffer).
    Rect fresh;
    ShowState state = ShowState::Hidden;
    std::string titleBytes;
    std::deque<std::vector<unsigned char>> iconPixels;  // RGBA of each size, kept alive for its image
    std::vector<std::unique_ptr<Fl_RGB_Image>> iconImages;
    DumpTexts texts;  // what the debug dump reports as on screen
};

// ---- The canvas: FLTK drawing into a surface's offscreen pixmap ------------------

class OffscreenCanvas final : public Canvas {
public:
    explicit OffscreenCanvas(FltkDisplay &owner) : display(owner) {}

    void begin(SurfaceWindow &window);
    void end();
    bool open() const { return target != nullptr; }
    SurfaceWindow *surface() const { return target; }

    void fill(const Rect &area, Color color) override;
    void line(int x0, int y0, int x1, int y1, Color color) override;
    void text(int x, int y, std::string_view bytes, Color color) override;
    void clip(const Rect &area) override;
    void unclip() override;

private:
    FltkDisplay &display;
    SurfaceWindow *target = nullptr;
    bool clipped = false;
    Window savedWindow = 0;
    Fl_Surface_Device *savedSurface = nullptr;
};

// ---- The display ------------------------------------------------------------------

class FltkDisplay final : public Display, public FileChooser {
public:
    FltkDisplay();
    ~FltkDisplay() override;

    int textWidth(std::string_view bytes) override;
    FontMetrics fontMetrics() override;
    int dpi() override { return screenDpi; }

    SurfaceId createSurface(const SurfaceSpec &request) override;
    void setTitle(SurfaceId surface, std::string_view title) override;
    void show(SurfaceId surface, ShowState state) override;
    void destroySurface(SurfaceId surface) override;
    Rect clientOnScreen(SurfaceId surface) override;
    void raise(SurfaceId surface) override;

    Canvas &beginPaint(SurfaceId surface) override;
    void paintOnly(SurfaceId surface, const Rect &area) override;
    void endPaint(SurfaceId surface) override;

    Event nextEvent() override;
    // One wait of FLTK's, at most `limit` seconds (negative: no limit).
    void waitOnce(double limit = -1);
    bool pendingEvent(Event &out) override;
    void wakeOn(int fd) override;
    void wakeAfter(int milliseconds) override;
    bool waitWhileBusy(int ready) override;
    void whenLost(LostHandler handler) override;

    void setClipboard(std::string_view bytes) override;
    bool getClipboard(std::string &bytes) override;
    void setPrimarySelection(std::string_view bytes) override;
    bool getPrimarySelection(std::string &bytes) override;
    Rect workArea() override;
    Answer chooseFile(const FileChoice &choice, std::string &picked, std::size_t &type) override;

    // From the windows.
    void queue(Event event);
    void frameShown();
    void useFont() const { fl_font(FL_HELVETICA, fontPixels); }
    bool dumping() const { return instruments.dumping(); }
    FontFallback &fonts() { return fallback; }

private:
    SurfaceWindow *find(SurfaceId surface) const;
    void applyWindowHints(SurfaceWindow &window, bool minimising = false);
    void writeDump();
    void writePicture(SurfaceWindow &window);

    std::map<SurfaceId, std::unique_ptr<SurfaceWindow>> windows;
    SurfaceId lastId = kNoSurface;
    std::deque<Event> events;
    OffscreenCanvas canvas{*this};
    FontFallback fallback;
    int screenDpi = kClassicDpi;
    int fontPixels = 11;
    // While the desktop's modal chooser runs, input meant for our windows is
    // dropped: the layer has disabled the owner, and a click made during the
    // chooser must not land after it.
    bool dropInput = false;
    bool desktopChooser = false;  // the user asked for the desktop's chooser
    Instruments instruments;
    // The pointer's shapes while the program waits and after, each loaded
    // from the cursor theme once (0: not yet): a theme's busy cursor is an
    // animation of many frames, costly to read and send on every run. The
    // server frees them with the connection.
    Cursor busyCursor = 0;
    Cursor plainCursor = 0;
    void showCursor(bool busy);
    // The surface and the area of the next frame, when it repaints only a part.
    SurfaceId partSurface = kNoSurface;
    Rect partArea;
    // The advance of each printable ASCII character in the dialog font, found
    // once (-1: not yet). The width of a string is the sum of its characters'
    // advances (the font's text extents add them up, with no kerning), so a
    // plain ASCII text is measured without asking the font again.
    double asciiAdvance[128];
    // The program's last copy to the clipboard, as its bytes and as the UTF-8
    // the desktop got.
    std::string copiedBytes, copiedUtf8;
    int wakeFd = -1;     // watched by FLTK; nextEvent returns when it is readable
    std::vector<WaitFd> sourceFds;  // the extra wait source's, as FLTK watches them
    bool woken = false;  // it was, since nextEvent last returned
    // When the alarm of wakeAfter rings, if one is set.
    std::optional<std::chrono::steady_clock::time_point> alarm;
    bool readClipboardText(int source, std::string &bytes);
};

// ---- A lost connection ----------------------------------------------------------------

// What the layer gave whenLost; set before any window is shown.
Display::LostHandler lostHandler = nullptr;

// Xlib's handler for a connection that broke: it must not return, so the
// layer's handler ends the program from here.
int OnConnectionLost(::Display *) {
    if (lostHandler) lostHandler();
    std::_Exit(0);
}

// Whether the server has closed the connection, found without Xlib (which
// would end the process on the spot).
bool ServerHungUp() {
    const int fd = ConnectionNumber(fl_display);
    struct pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    char byte;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void OnWakeReadable(FL_SOCKET fd, void *data) {
    // Drained here: whoever wrote keeps the reason, and a pipe left full
    // would wake every wait at once.
    char drain[64];
    while (read(fd, drain, sizeof drain) > 0) {
    }
    *static_cast<bool *>(data) = true;
}



// ---- SurfaceWindow ------------------------------------------------------------------

void OnWindowCallback(Fl_Widget *widget, void *) {
    // FLTK calls a window's callback for the close box (FL_CLOSE) and also for
    // Esc; only the first is a close request, and the window stays shown
    // either way until the layer destroys it.
    if (Fl::event() != FL_CLOSE) return;
    auto *window = static_cast<SurfaceWindow *>(widget);
    Event event;
    event.kind = Event::Kind::Close;
    event.surface = window->id;
    event.time = static_cast<unsigned>(fl_event_time);
    window->display.queue(event);
}

SurfaceWindow::SurfaceWindow(FltkDisplay &owner, SurfaceId surfaceId, const SurfaceSpec &request)
    : Fl_Window(request.x, request.y, request.clientWidth > 0 ? request.clientWidth : 1,
                request.clientHeight > 0 ? request.clientHeight : 1),
      display(owner), id(surfaceId), ownerId(request.owner), closeBox(request.closeBox),
      minimiseBox(request.minimiseBox), popup(request.popup), tooltip(request.tooltip), titleBytes(request.title) {
    end();
    if (popup || tooltip) {
        // A menu or a tooltip: no frame, and the window manager does not place it.
        clear_border();
        set_override();
        if (tooltip)
            set_tooltip_window();
        else
            set_menu_window();
    }
    copy_label(BytesToUtf8(request.title).c_str());
    xclass("zelvane");
    // Fixed size: minimum and maximum are the same, so no resize and no maximise.
    size_range(w(), h(), w(), h());
    callback(OnWindowCallback);
    // Every size goes to the window manager (_NET_WM_ICON holds them all),
    // which picks the one nearest to what it shows.
    std::vector<const Fl_RGB_Image *> sizes;
    for (const IconPixels &offered : request.icons) {
        if (!offered.argb || offered.size <= 0) continue;
        const int count = offered.size * offered.size;
        std::vector<unsigned char> &rgba = iconPixels.emplace_back(static_cast<std::size_t>(count) * 4);
        for (int i = 0; i < count; ++i) {
            const std::uint32_t argb = offered.argb[i];
            rgba[i * 4 + 0] = static_cast<unsigned char>(argb >> 16);
            rgba[i * 4 + 1] = static_cast<unsigned char>(argb >> 8);
            rgba[i * 4 + 2] = static_cast<unsigned char>(argb);
            rgba[i * 4 + 3] = static_cast<unsigned char>(argb >> 24);
        }
        iconImages.push_back(std::make_unique<Fl_RGB_Image>(rgba.data(), offered.size, offered.size, 4));
        sizes.push_back(iconImages.back().get());
    }
    if (!sizes.empty()) icons(sizes.data(), static_cast<int>(sizes.size()));
    buffer = fl_create_offscreen(w(), h());
    // Until the layer paints, the surface shows the dialog face, not garbage.
    fl_begin_offscreen(buffer);
    SetColor(kButtonFace);
    fl_rectf(0, 0, w(), h());
    fl_end_offscreen();
}

SurfaceWindow::~SurfaceWindow() {
    if (Fl::grab() == this) Fl::grab(nullptr);
    hide();
    if (buffer) fl_delete_offscreen(buffer);
}

Event::Button ButtonOf(int flButton) {
    if (flButton == FL_RIGHT_MOUSE) return Event::Button::Right;
    return flButton == FL_MIDDLE_MOUSE ? Event::Button::Middle : Event::Button::Left;
}

int SurfaceWindow::handle(int event) {
    Event out;
    out.surface = id;
    out.time = static_cast<unsigned>(fl_event_time);
    const int modifiers = Fl::event_state();
    out.shift = (modifiers & FL_SHIFT) != 0;
    out.ctrl = (modifiers & FL_CTRL) != 0;
    out.alt = (modifiers & FL_ALT) != 0;
    out.x = Fl::event_x();
    out.y = Fl::event_y();

    switch (event) {
    case FL_FOCUS:
        // The window manager gave this window the keyboard; the layer decides
        // what that means (a disabled owner hands it on to its modal box).
        out.kind = Event::Kind::Activate;
        display.queue(out);
        return 1;
    case FL_UNFOCUS:
        out.kind = Event::Kind::Deactivate;
        display.queue(out);
        return 1;
    case FL_ENTER:
        return 1;  // asked for, so that keys and mouse moves come here
    case FL_LEAVE:
        out.kind = Event::Kind::Leave;
        display.queue(out);
        return 1;

    case FL_KEYDOWN:
    case FL_SHORTCUT:  // a key no widget had the focus for
    case FL_KEYUP: {
        const bool down = event != FL_KEYUP;
        out.kind = down ? Event::Kind::KeyDown : Event::Kind::KeyUp;
        out.vk = VirtualKeyOf(Fl::event_key());
        // FLTK's key numbers are the X keysyms (letters as small ones).
        out.keysym = static_cast<unsigned>(Fl::event_key());
        if (fl_xevent && (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease))
            out.keycode = fl_xevent->xkey.keycode;
        // The state FLTK reports is the one before this key; a modifier's own
        // press or release changes it.
        if (out.vk == 0x10) out.shift = down;
        if (out.vk == 0x11) out.ctrl = down;
        if (out.vk == 0x12) out.alt = down;
        std::string typed;
        if (down) {
            typed = TypedText(std::string_view(Fl::event_text(), static_cast<std::size_t>(std::max(Fl::event_length(), 0))));
            // Keys whose characters are control codes type them on Windows.
            if (typed.empty() && (out.vk == 0x08 || out.vk == 0x09 || out.vk == 0x0D || out.vk == 0x1B))
                typed.assign(1, static_cast<char>(out.vk));
        }
        // The key brings its first character; what an input method commits
        // beyond it comes as characters of their own.
        std::size_t at = typed.empty() ? 0 : platform::CharacterLength(typed, 0);
        out.setTyped(std::string_view(typed).substr(0, at));
        if (out.vk != 0 || out.charLength != 0) display.queue(out);
        while (at < typed.size()) {
            const std::size_t length = platform::CharacterLength(typed, at);
            Event more = out;
            more.vk = 0;
            more.setTyped(std::string_view(typed).substr(at, length));
            display.queue(more);
            at += length;
        }
        // Every key is ours: FLTK's defaults (Esc closing the window, Tab
        // moving among widgets) must not act.
        return 1;
    }

    case FL_PUSH:
        if (Fl::event_button() >= FL_LEFT_MOUSE && Fl::event_button() <= FL_RIGHT_MOUSE) {
            out.kind = Event::Kind::MouseDown;
            out.button = ButtonOf(Fl::event_button());
            // FLTK counts the presses after the first; Windows makes every
            // second one a double click and starts again with the third.
            out.clicks = (Fl::event_clicks() % 2 == 1) ? 2 : 1;
            display.queue(out);
        }
        return 1;
    case FL_RELEASE:
        if (Fl::event_button() >= FL_LEFT_MOUSE && Fl::event_button() <= FL_RIGHT_MOUSE) {
            out.kind = Event::Kind::MouseUp;
            out.button = ButtonOf(Fl::event_button());
            display.queue(out);
        }
        return 1;
    case FL_MOVE:
    case FL_DRAG:
        out.kind = Event::Kind::MouseMove;
        display.queue(out);
        return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() != 0) {
            out.kind = Event::Kind::Wheel;
            // FLTK's dy grows towards the user; a Windows notch away is +120.
            out.wheelDelta = -Fl::event_dy() * 120;
            display.queue(out);
        }
        return 1;
    default:
        return Fl_Window::handle(event);
    }
}

void SurfaceWindow::draw() {
    // After frames that repainted a part, and nothing else to mend (no
    // expose), only that part goes to the screen; the rest shows it already.
    if ((damage() & ~FL_DAMAGE_USER1) == 0 && !fresh.empty())
        fl_copy_offscreen(fresh.left, fresh.top, fresh.width(), fresh.height(), buffer, fresh.left, fresh.top);
    else
        fl_copy_offscreen(0, 0, w(), h(), buffer, 0, 0);
    fresh = Rect{};
    if (painted) display.frameShown();
}

// ---- OffscreenCanvas -----------------------------------------------------------------

void OffscreenCanvas::begin(SurfaceWindow &window) {
    // What fl_begin_offscreen() does, split over beginPaint and endPaint.
    if (!fl_gc) fl_gc = XCreateGC(fl_display, RootWindow(fl_display, fl_screen), 0, nullptr);
    savedWindow = fl_window;
    fl_window = window.buffer;
    savedSurface = Fl_Surface_Device::surface();
    Fl_Display_Device::display_device()->set_current();
    fl_push_no_clip();
    target = &window;
    clipped = false;
}

void OffscreenCanvas::end() {
    if (clipped) fl_pop_clip();
    clipped = false;
    fl_pop_clip();
    fl_window = savedWindow;
    savedSurface->set_current();
    target = nullptr;
}

void OffscreenCanvas::fill(const Rect &area, Color color) {
    if (area.empty()) return;
    SetColor(color);
    fl_rectf(area.left, area.top, area.width(), area.height());
    if (display.dumping()) target->texts.coverWith(area);
}

void OffscreenCanvas::line(int x0, int y0, int x1, int y1, Color color) {
    SetColor(color);
    // Up to but not including (x1, y1), in either direction; drawn as a
    // one-pixel rectangle so that the end pixels are exact.
    if (y0 == y1) {
        if (x1 == x0) return;
        const int left = x1 > x0 ? x0 : x1 + 1;
        fl_rectf(left, y0, x1 > x0 ? x1 - x0 : x0 - x1, 1);
    } else if (x0 == x1) {
        const int top = y1 > y0 ? y0 : y1 + 1;
        fl_rectf(x0, top, 1, y1 > y0 ? y1 - y0 : y0 - y1);
    } else {
        fl_line(x0, y0, x1, y1);
    }
}

void OffscreenCanvas::text(int x, int y, std::string_view bytes, Color color) {
    if (bytes.empty()) return;
    const std::string utf8 = BytesToUtf8(bytes);
    display.useFont();
    SetColor(color);
    display.fonts().draw(target->buffer, utf8, x, y + fl_height() - fl_descent());
    if (display.dumping()) target->texts.put(x, y, display.textWidth(bytes), fl_height(), color, bytes);
}

void OffscreenCanvas::clip(const Rect &area) {
    if (clipped) fl_pop_clip();
    fl_push_clip(area.left, area.top, area.width() > 0 ? area.width() : 0, area.height() > 0 ? area.height() : 0);
    clipped = true;
}

void OffscreenCanvas::unclip() {
    if (clipped) fl_pop_clip();
    clipped = false;
}

// ---- FltkDisplay -----------------------------------------------------------------------

FltkDisplay::FltkDisplay() {
    std::fill(std::begin(asciiAdvance), std::end(asciiAdvance), -1);
    screenDpi = ScreenDpi();
    fontPixels = DialogFontPixels(screenDpi);
    // The layer's own open dialog unless the desktop's chooser is asked for:
    // the desktop's one opens the start folder with no file chosen, so the
    // path picked last is lost and Enter takes whichever file the folder
    // lists first.
    const char *chooser = std::getenv("ZELVANE_PLATFORM_FILE_CHOOSER");
    desktopChooser = chooser && std::strcmp(chooser, "desktop") == 0;
    // Reading FLTK's options writes its preferences file into the user's
    // home: only the desktop's chooser needs them.
    if (desktopChooser) Fl::option(Fl::OPTION_FNFC_USES_GTK, true);
}

FltkDisplay::~FltkDisplay() {
    windows.clear();
}

SurfaceWindow *FltkDisplay::find(SurfaceId surface) const {
    const auto it = windows.find(surface);
    return it == windows.end() ? nullptr : it->second.get();
}

int FltkDisplay::textWidth(std::string_view bytes) {
    if (bytes.empty()) return 0;
    double sum = 0;
    bool plain = true;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            plain = false;
            break;
        }
        if (asciiAdvance[byte] < 0) {
            useFont();
            asciiAdvance[byte] = fl_width(&c, 1);
        }
        sum += asciiAdvance[byte];
    }
    if (plain) return static_cast<int>(sum + 0.5);
    const std::string utf8 = BytesToUtf8(bytes);
    useFont();
    return static_cast<int>(fallback.width(utf8) + 0.5);
}

FontMetrics FltkDisplay::fontMetrics() {
    useFont();
    FontMetrics metrics;
    metrics.height = fl_height();
    metrics.ascent = fl_height() - fl_descent();
    return metrics;
}

SurfaceId FltkDisplay::createSurface(const SurfaceSpec &request) {
    const SurfaceId id = ++lastId;
    windows.emplace(id, std::make_unique<SurfaceWindow>(*this, id, request));
    if (dumping()) writeDump();
    return id;
}

void FltkDisplay::setTitle(SurfaceId surface, std::string_view title) {
    SurfaceWindow *window = find(surface);
    if (!window) return;
    window->titleBytes.assign(title);
    window->copy_label(BytesToUtf8(title).c_str());
    if (dumping()) writeDump();
}

// The window manager's hints for what a frame offers (the Motif hints, which
// most window managers read): flags, functions, decorations, input mode,
// status. Each list names what is offered, not what is taken away.
constexpr long kHintFunctions = 1, kHintDecorations = 2;
constexpr long kFunctionMove = 4, kFunctionMinimise = 8, kFunctionClose = 32;
constexpr long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimise = 32;

void FltkDisplay::applyWindowHints(SurfaceWindow &window, bool minimising) {
    if (!window.shown() || window.popup || window.tooltip) return;
    const Window xid = fl_xid(&window);
    // A surface always moves and never resizes or maximises; the close box
    // and the window menu come with the window menu's style, the minimise box
    // with its own. While the program itself minimises a window, minimising
    // is offered too: some window managers refuse what the hints leave out.
    long functions = kFunctionMove;
    long decorations = kDecorBorder | kDecorTitle;
    if (window.closeBox) {
        functions |= kFunctionClose;
        decorations |= kDecorMenu;
    }
    if (window.minimiseBox || minimising) {
        functions |= kFunctionMinimise;
        decorations |= kDecorMinimise;
    }
    long hints[5] = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char *>(hints), 5);
    if (SurfaceWindow *owner = find(window.ownerId); owner && owner->shown())
        XSetTransientForHint(fl_display, xid, fl_xid(owner));
    XFlush(fl_display);
}

void FltkDisplay::show(SurfaceId surface, ShowState state) {
    SurfaceWindow *window = find(surface);
    if (!window) return;
    switch (state) {
    case ShowState::Hidden:
        window->hide();
        break;
    case ShowState::Normal:
        window->show();
        applyWindowHints(*window);
        // A menu takes every click and key while it is up, also those
        // outside it, which dismiss it.
        if (window->popup) Fl::grab(window);
        break;
    case ShowState::Minimised:
        // The window manager reads the hints before the request, which
        // arrives after them, and the hints without minimising after that.
        applyWindowHints(*window, true);
        window->iconize();
        applyWindowHints(*window);
        break;
    }
    window->state = state;
    Fl::flush();
    if (dumping()) writeDump();
}

void FltkDisplay::destroySurface(SurfaceId surface) {
    if (canvas.open() && canvas.surface() && canvas.surface()->id == surface) canvas.end();
    windows.erase(surface);
    std::erase_if(events, [surface](const Event &event) { return event.surface == surface; });
    Fl::flush();
    if (dumping()) writeDump();
}

Rect FltkDisplay::clientOnScreen(SurfaceId surface) {
    SurfaceWindow *window = find(surface);
    if (!window) return {};
    return {window->x(), window->y(), window->x() + window->w(), window->y() + window->h()};
}

bool WindowManagerRuns() {
    // A window manager of today names its own window on the root window.
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                          AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && count > 0;
}

void FltkDisplay::raise(SurfaceId surface) {
    SurfaceWindow *window = find(surface);
    if (!window || !window->shown() || window->state != ShowState::Normal) return;
    const Window xid = fl_xid(window);
    const Window root = RootWindow(fl_display, fl_screen);
    XRaiseWindow(fl_display, xid);
    if (WindowManagerRuns()) {
        // Ask the window manager to activate it, as an application asks
        // (source 1), with the time of the click or key that asked for it.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = xid;
        request.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1;
        request.xclient.data.l[1] = static_cast<long>(fl_event_time);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(fl_display, &focused, &revert);
        request.xclient.data.l[2] = focused > PointerRoot ? static_cast<long>(focused) : 0;
        XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        // Nobody else hands out the keyboard: take it.
        XSetInputFocus(fl_display, xid, RevertToParent, fl_event_time);
    }
    XFlush(fl_display);
}

void FltkDisplay::paintOnly(SurfaceId surface, const Rect &area) {
    partSurface = surface;
    partArea = area;
}

Canvas &FltkDisplay::beginPaint(SurfaceId surface) {
    if (surface != partSurface) partSurface = kNoSurface;
    if (canvas.open()) canvas.end();
    if (SurfaceWindow *window = find(surface)) {
        canvas.begin(*window);
    }
    return canvas;
}

void FltkDisplay::endPaint(SurfaceId surface) {
    SurfaceWindow *window = canvas.surface();
    if (!window || window->id != surface) return;
    canvas.end();
    window->painted = true;
    // A frame of a part adds that part to what the screen lacks, unless it
    // lacks everything already (the whole buffer waits, or an expose came).
    const bool part = partSurface == surface && !partArea.empty();
    partSurface = kNoSurface;
    const bool wholeWaits = (window->damage() & ~FL_DAMAGE_USER1) != 0;
    if (part && !wholeWaits && window->shown()) {
        window->fresh = unite(window->fresh, partArea);
        window->damage(FL_DAMAGE_USER1);
    } else {
        window->fresh = Rect{};
        window->redraw();
    }
    // What was painted is on the screen now, even if the program then stops
    // answering for a while (a posting run waits for its engine).
    Fl::flush();
    if (dumping()) {
        writePicture(*window);
        writeDump();
    }
}

void FltkDisplay::queue(Event event) {
    if (dropInput) return;
    events.push_back(event);
}

// FLTK's wait for input, which also watches the descriptors of the extra
// wait source and lets it serve them after. FLTK is told of a change in the
// descriptors only: they stay the same from one wait to the next.
void FltkDisplay::waitOnce(double limit) {
    WaitSource *source = waitSource();
    if (!source) {
        if (limit < 0) Fl::wait();
        else Fl::wait(limit);
        return;
    }
    std::vector<WaitFd> fds;
    int timeoutMs = -1;
    source->watch(fds, timeoutMs);
    const auto same = [](const WaitFd &a, const WaitFd &b) { return a.fd == b.fd && a.read == b.read && a.write == b.write; };
    if (!std::equal(fds.begin(), fds.end(), sourceFds.begin(), sourceFds.end(), same)) {
        for (const WaitFd &f : sourceFds) Fl::remove_fd(f.fd);
        for (const WaitFd &f : fds)
            Fl::add_fd(f.fd, (f.read ? FL_READ : 0) | (f.write ? FL_WRITE : 0), [](FL_SOCKET, void *) {}, nullptr);
        sourceFds = fds;
    }
    // FLTK's "for ever" is a long timeout; the alarm's limit may be shorter.
    double wait = timeoutMs < 0 ? 1e20 : timeoutMs / 1000.0;
    if (limit >= 0 && limit < wait) wait = limit;
    Fl::wait(wait);
    if (source->serve()) woken = true;
}

Event FltkDisplay::nextEvent() {
    while (events.empty() && !woken) {
        double limit = -1;  // seconds; none without an alarm
        if (alarm) {
            const auto left = *alarm - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                alarm.reset();
                Event rang;
                rang.kind = Event::Kind::Timeout;
                rang.time = static_cast<unsigned>(fl_event_time);
                return rang;
            }
            limit = std::chrono::duration<double>(left).count();
        }
        waitOnce(limit);
    }
    if (events.empty()) {
        woken = false;
        return Event{};
    }
    const Event event = events.front();
    events.pop_front();
    return event;
}

bool FltkDisplay::pendingEvent(Event &out) {
    // What has arrived is read once the events read before are handed out.
    if (events.empty()) Fl::check();
    if (events.empty()) return false;
    out = events.front();
    events.pop_front();
    return true;
}

void FltkDisplay::wakeOn(int fd) {
    if (fd == wakeFd) return;
    if (wakeFd >= 0) Fl::remove_fd(wakeFd);
    wakeFd = fd;
    if (wakeFd >= 0) Fl::add_fd(wakeFd, FL_READ, OnWakeReadable, &woken);
}

void FltkDisplay::wakeAfter(int milliseconds) {
    if (milliseconds < 0) alarm.reset();
    else alarm = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

void FltkDisplay::showCursor(bool busy) {
    Cursor &shape = busy ? busyCursor : plainCursor;
    if (!shape) shape = XCreateFontCursor(fl_display, busy ? XC_watch : XC_left_ptr);
    for (auto &[id, window] : windows)
        if (window->shown()) XDefineCursor(fl_display, fl_xid(window.get()), shape);
}

bool FltkDisplay::waitWhileBusy(int ready) {
    showCursor(true);
    Fl::flush();
    // FLTK serves the windows meanwhile: an expose copies the last frame
    // from the window's pixmap, input goes to the queue, and nothing calls
    // the layer. The connection is watched here rather than by FLTK, so that
    // a server that went away is seen before Xlib reads the end of it.
    const int xfd = ConnectionNumber(fl_display);
    bool lost = false;
    Fl::check();
    for (;;) {
        struct pollfd p[2] = {{ready, POLLIN, 0}, {xfd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[0].revents) break;
        if (ServerHungUp()) {
            lost = true;
            break;
        }
        Fl::check();
    }
    // The screen is gone: nothing here may touch the connection any more,
    // and the layer has the program finish its step without one.
    if (lost) return false;
    // The arrow goes out with the next frame or the next wait for input,
    // whichever comes first: one write to the server instead of two.
    showCursor(false);
    return true;
}

void FltkDisplay::whenLost(LostHandler handler) { lostHandler = handler; }

void FltkDisplay::frameShown() { instruments.frameShown(); }

void FltkDisplay::setClipboard(std::string_view bytes) {
    const std::string utf8 = BytesToUtf8(bytes);
    Fl::copy(utf8.data(), static_cast<int>(utf8.size()), 1);
    copiedBytes.assign(bytes);
    copiedUtf8 = utf8;
}

void FltkDisplay::setPrimarySelection(std::string_view bytes) {
    const std::string utf8 = BytesToUtf8(bytes);
    Fl::copy(utf8.data(), static_cast<int>(utf8.size()), 0);
}

// The widget that FLTK hands the clipboard's text to (FL_PASTE), which on X
// arrives from the clipboard's owner some time after it was asked for.
class PasteReceiver final : public Fl_Widget {
public:
    PasteReceiver() : Fl_Widget(0, 0, 1, 1) {}
    int handle(int event) override {
        if (event != FL_PASTE) return Fl_Widget::handle(event);
        const char *bytes = Fl::event_text();
        text.assign(bytes ? bytes : "", bytes ? static_cast<std::size_t>(std::max(Fl::event_length(), 0)) : 0);
        received = true;
        return 1;
    }
    void draw() override {}
    std::string text;
    bool received = false;
};

bool FltkDisplay::getClipboard(std::string &bytes) {
    // The request needs a window of ours, and a clipboard that holds text.
    if (!Fl::first_window() || !Fl::clipboard_contains(Fl::clipboard_plain_text)) return false;
    return readClipboardText(1, bytes);
}

bool FltkDisplay::getPrimarySelection(std::string &bytes) {
    // The request needs a window of ours, and someone who owns the selection.
    if (!Fl::first_window() || XGetSelectionOwner(fl_display, XA_PRIMARY) == 0) return false;
    return readClipboardText(0, bytes);
}

// The text of the primary selection (source 0) or the clipboard (1).
bool FltkDisplay::readClipboardText(int source, std::string &bytes) {
    Fl_Group *current = Fl_Group::current();
    Fl_Group::current(nullptr);
    PasteReceiver receiver;
    Fl_Group::current(current);
    Fl::paste(receiver, source, Fl::clipboard_plain_text);
    // An owner that never answers must not hang the program: two seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!receiver.received && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
    if (!receiver.received) return false;
    // UTF-8 from the desktop is kept as it is: the program shows valid UTF-8
    // as such. What the program copied itself comes back as the bytes it
    // copied, also those that went out as Windows-1252 characters.
    bytes = receiver.text == copiedUtf8 ? copiedBytes : receiver.text;
    return true;
}

// The folder and the name of a path, for the chooser to start at. Paths are
// the file system's own bytes and are passed on unconverted.
void SplitStartPath(std::string_view path, std::string &folder, std::string &name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        folder.clear();
        name.assign(path);
        return;
    }
    folder.assign(path.substr(0, slash == 0 ? 1 : slash));
    name.assign(path.substr(slash + 1));
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) folder.clear();
}

// Whether the desktop's chooser can be loaded. Without it FLTK would fall
// back on a chooser of its own, which we do not use: the layer's open
// dialog takes over instead.
bool DesktopChooserIsThere() {
    for (const char *library : {"libgtk-x11-2.0.so.0", "libgtk-x11-2.0.so"}) {
        if (void *handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL)) {
            dlclose(handle);
            return true;
        }
    }
    return false;
}

Rect FltkDisplay::workArea() {
    int x = 0, y = 0, w = 0, h = 0;
    Fl::screen_work_area(x, y, w, h);
    return Rect{x, y, x + w, y + h};
}

FileChooser::Answer FltkDisplay::chooseFile(const FileChoice &choice, std::string &picked, std::size_t &type) {
    if (!desktopChooser || !DesktopChooserIsThere()) return Answer::NotOffered;
    if (canvas.open()) canvas.end();
    std::string folder, name;
    SplitStartPath(choice.initialPath, folder, name);
    const std::string titleUtf8 = BytesToUtf8(choice.title);
    const std::string filterUtf8 = BytesToUtf8(ChooserFilter(choice.types));

    dropInput = true;
    bool chosen = false;
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    chooser.title(titleUtf8.c_str());
    chooser.filter(filterUtf8.empty() ? "All files\t*" : filterUtf8.c_str());
    if (!filterUtf8.empty()) chooser.filter_value(static_cast<int>(choice.type));
    // The preset name is taken relative to the current folder, not to the
    // chooser's: hand it the whole path.
    if (!folder.empty()) {
        chooser.directory(folder.c_str());
        if (!name.empty()) chooser.preset_file((folder == "/" ? "/" + name : folder + "/" + name).c_str());
    }
    // Cancelled, or the chooser failed, unless it names a file. Whether the
    // file will do is the layer's question: it says why not and asks again.
    if (chooser.show() == 0 && chooser.filename() && *chooser.filename()) {
        picked = chooser.filename();
        chosen = true;
        const int shown = chooser.filter_value();
        if (shown >= 0 && static_cast<std::size_t>(shown) < choice.types.size())
            type = static_cast<std::size_t>(shown);
    }
    // Whatever reached our windows while the chooser ran is dropped too.
    Fl::check();
    dropInput = false;
    return chosen ? Answer::Picked : Answer::Cancelled;
}

// ---- The debug dump -------------------------------------------------------------------

void FltkDisplay::writeDump() {
    std::string out = FontLine(fontMetrics(), textWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    for (const auto &[id, window] : windows) {
        out += SurfaceLine(id, window->state, clientOnScreen(id), window->ownerId, window->titleBytes);
        out += window->texts.describe();
    }
    instruments.writeSurfaces(out);
}

void FltkDisplay::writePicture(SurfaceWindow &window) {
    const int width = window.w(), height = window.h();
    canvas.begin(window);
    unsigned char *rgb = fl_read_image(nullptr, 0, 0, width, height);
    canvas.end();
    if (!rgb) return;
    instruments.writePicture(window.id, rgb, width, height);
    delete[] rgb;
}

// The atoms FLTK interns one by one while it opens the display and shows a
// window, each a wait for the server's reply. Asked for here in one request,
// they are in Xlib's atom cache when FLTK asks, and cost no further wait. A
// name missing from this list only costs its wait again.
const char *const kAtomsAtStart[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING",
    "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "WM_LOCALE_NAME",
};

void AskForAtomsAtOnce(::Display *x) {
    constexpr int count = static_cast<int>(sizeof kAtomsAtStart / sizeof kAtomsAtStart[0]);
    Atom atoms[count];
    XInternAtoms(x, const_cast<char **>(kAtomsAtStart), count, False, atoms);
}

}  // namespace

std::unique_ptr<Display> OpenDesktopDisplay(std::string &whyNot) {
    const char *name = std::getenv("DISPLAY");
    ::Display *x = XOpenDisplay(nullptr);
    if (!x) {
        whyNot = std::string("cannot open the X display") + (name && *name ? std::string(" \"") + name + "\"" : "") +
                 ": set DISPLAY to a running X server, or run the program under xvfb-run";
        return nullptr;
    }
    AskForAtomsAtOnce(x);
    fl_open_display(x);
    XSetIOErrorHandler(OnConnectionLost);
    return std::make_unique<FltkDisplay>();
}

}  // namespace display
