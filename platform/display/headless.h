// headless.h: a display without a screen, for tests.
//
// Fixed metrics: every byte is 6 pixels wide, a line is 13 pixels high with
// its baseline 10 below the top, so the dialog base units are 6 x 13. That
// is at 96 DPI; a test may set another resolution, and the font grows with
// it as a desktop's does (at 192 DPI: 12 x 26, baseline 20).
//
// Input comes from a script that the test fills before (or while) the
// program runs: key presses, clicks, double clicks, wheel turns, the close
// box, rests (time passing with no input, in which the alarm of wakeAfter
// may ring), and callbacks that run at that point of the script. It offers no
// file chooser of its own: the layer's open dialog is driven by input too.
// While a popup surface shows, it takes every key and click, as the
// desktop's grab gives them: input scripted for another surface comes to
// it, with the point in the popup's client pixels.
// When the program waits for input and the script has run out, the display
// records a failure and answers with the close box of the topmost surface,
// so that a test never hangs.
//
// It records what a test needs to see: each surface (title, size, position,
// show states, icon), the texts painted in its last finished frame, the
// clipboard and the primary selection, and which surfaces the layer raised. The screen is
// kScreenWidth x kScreenHeight pixels, all of it free for windows.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "display/display.h"

namespace display {

// The modifier keys held with a scripted key.
struct KeyModifiers {
    bool shift = false, ctrl = false, alt = false;
};

class Headless : public Display {
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 13;
    static constexpr int kAscent = 10;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    // How often the program may wait for input beyond the script's end
    // before the display gives up on it (each time it closes a surface).
    static constexpr int kMaxWaitsPastEnd = 64;

    using Modifiers = KeyModifiers;

    Headless();
    ~Headless() override;

    struct PaintedText {
        int x = 0, y = 0;  // client pixels of the surface
        std::string text;
        Color color;
    };
    // A fill, or a line as the one-pixel-wide rectangle it covers.
    struct PaintedShape {
        Rect area;
        Color color;
    };

    struct Surface {
        SurfaceId id = kNoSurface;
        std::string title;
        int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
        SurfaceId owner = kNoSurface;
        bool closeBox = true;
        bool minimiseBox = false;
        bool popup = false;
        bool tooltip = false;
        // Each size of the icon offered, smallest first, and the one of 32
        // pixels (else the first): iconSize x iconSize, empty when none.
        std::vector<std::pair<int, std::vector<std::uint32_t>>> icons;
        std::vector<std::uint32_t> icon;
        int iconSize = 0;
        ShowState state = ShowState::Hidden;
        std::vector<ShowState> shows;  // every show() in order
        bool destroyed = false;
        int frames = 0;                       // finished paints
        std::vector<PaintedText> lastFrame;   // the texts of the last finished paint
        std::vector<PaintedShape> lastShapes; // its fills and lines, in order
        Rect lastArea;                        // the part the last frame repainted
        int raises = 0;                       // how often the layer raised it
        unsigned stackOrder = 0;              // higher is nearer the front
        // While the program waited for a started program: whether the busy
        // cursor shows now, how many such waits there were, and the frame the
        // surface showed during the last of them.
        bool busyCursor = false;
        int busyWaits = 0;
        std::vector<PaintedText> frameWhileBusy;
    };

    // ---- The script -------------------------------------------------------------
    // Keys: a press (down and up) of a virtual key, with the character byte it
    // types (0 for none). `surface` kNoSurface means the topmost surface at
    // the time the key is read.
    void key(int vk, unsigned char ch = 0, Modifiers mods = {}, SurfaceId surface = kNoSurface);
    void keyDown(int vk, unsigned char ch = 0, Modifiers mods = {}, SurfaceId surface = kNoSurface);
    void keyUp(int vk, unsigned char ch = 0, Modifiers mods = {}, SurfaceId surface = kNoSurface);
    // A character key, typing `ch` (letters map to their VK code).
    void type(unsigned char ch, Modifiers mods = {});
    // One character key after another; under the UTF-8 code page a
    // character of several bytes comes as one key of vk 0 that types them
    // all, as a key of a keyboard layout or an input method's commit does.
    void typeText(std::string_view bytes);
    void typeCharacter(std::string_view character, Modifiers mods = {});
    // Mouse: a press and release at a point of a surface's client area.
    void click(int x, int y, SurfaceId surface = kNoSurface);
    void doubleClick(int x, int y, SurfaceId surface = kNoSurface);
    void wheel(int x, int y, int delta, SurfaceId surface = kNoSurface);
    // A click whose point is found when the script reaches it (a control
    // that does not exist yet when the test writes the script).
    struct Point {
        int x = 0, y = 0;
        SurfaceId surface = kNoSurface;  // kNoSurface: the topmost surface
    };
    void clickWhere(std::function<std::optional<Point>()> where, bool twice = false);
    // A move (no button held) or a wheel turn at a point found the same way.
    void mouseWhere(Event::Kind kind, std::function<std::optional<Point>()> where, int wheelDelta = 0);
    // The right button: a press and release.
    void rightClick(int x, int y, SurfaceId surface = kNoSurface);
    // One mouse event of any kind, for presses and releases apart.
    void mouse(Event::Kind kind, int x, int y, Event::Button button = Event::Button::Left,
               SurfaceId surface = kNoSurface);
    // The pointer leaves a surface.
    void leave(SurfaceId surface = kNoSurface);
    // Time passes with no input: the only time in which an alarm (wakeAfter)
    // can ring.
    void rest(unsigned milliseconds);
    void closeBox(SurfaceId surface = kNoSurface);
    // The window manager hands the keyboard to a surface (its title bar clicked).
    void activateByWindowManager(SurfaceId surface);
    // The window manager hands the keyboard to another program's window.
    void deactivateByWindowManager(SurfaceId surface);
    void input(const Event &event);  // any raw event
    // Runs `action` when the script reaches this point.
    void call(std::function<void()> action);
    // Input that arrives while the program waits for a started program:
    // the steps `script` adds (keys, clicks, calls) are played, all at once,
    // during the first such wait after the input scripted before them.
    void whileBusy(const std::function<void()> &script);
    // Called with the surface each time one of its frames is finished.
    void onEveryFrame(std::function<void(const Surface &)> look) { frameWatch_ = std::move(look); }

    bool scriptDone() const { return script_.empty() && busyScript_.empty(); }
    std::size_t pendingSteps() const { return script_.size() + busyScript_.size(); }

    // ---- What happened -------------------------------------------------------------
    const Surface *surface(SurfaceId id) const;
    std::vector<SurfaceId> liveSurfaces() const;  // creation order
    SurfaceId topmost() const;  // the frontmost live, shown surface that takes input (no tooltip)
    SurfaceId nextSurface() const { return nextId_; }  // the ID the next surface will get
    const std::string &clipboard() const { return clipboard_; }
    const std::string &primarySelection() const { return primary_; }
    // Text that another program put on the clipboard; the empty optional
    // empties it.
    void giveClipboard(std::optional<std::string> bytes);
    // Text that another program selected (the primary selection); the empty
    // optional leaves nothing selected.
    void givePrimarySelection(std::optional<std::string> bytes);
    // Everything that went against the script: input asked for after its
    // end, a scripted click that found nothing to click.
    const std::vector<std::string> &failures() const { return failures_; }
    // Whether any text of the surface's last frame contains `text`.
    bool painted(SurfaceId id, std::string_view text) const;

    // The resolution the display reports, and its font's size with it.
    void setDpi(int dpi) { dpi_ = dpi; }

    // ---- Display ------------------------------------------------------------------
    int textWidth(std::string_view bytes) override;
    FontMetrics fontMetrics() override;
    int dpi() override { return dpi_; }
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
    bool pendingEvent(Event &out) override;
    void wakeOn(int fd) override { wakeFd_ = fd; }
    void wakeAfter(int milliseconds) override;
    bool waitWhileBusy(int ready) override;
    Rect workArea() override;
    void setClipboard(std::string_view bytes) override;
    bool getClipboard(std::string &bytes) override;
    void setPrimarySelection(std::string_view bytes) override;
    bool getPrimarySelection(std::string &bytes) override;

private:
    struct Step {
        enum class Kind { Events, Call, Busy, Rest } kind = Kind::Events;
        unsigned rest = 0;  // Rest: milliseconds
        std::function<std::vector<Event>()> events;  // made when the step is reached
        std::function<void()> action;
        std::vector<Step> busy;  // Busy: the steps of whileBusy
    };
    class RecordingCanvas;

    void pushEvents(std::function<std::vector<Event>()> make);
    // A step with one event of `kind` for the surface and nothing else.
    void surfaceEvent(Event::Kind kind, SurfaceId surface);
    Event takeReady();
    SurfaceId resolve(SurfaceId surface) const;
    Surface *find(SurfaceId id);

    int scaled(int pixels) const { return pixels * dpi_ / kClassicDpi; }

    std::deque<Step> script_;
    std::vector<Step> busyScript_;  // played at the next wait for a program
    int wakeFd_ = -1;
    std::function<void(const Surface &)> frameWatch_;
    std::deque<Event> ready_;  // events of a step already reached
    std::map<SurfaceId, Surface> surfaces_;
    SurfaceId nextId_ = 1;
    unsigned nextStackOrder_ = 1;
    int dpi_ = kClassicDpi;
    unsigned clock_ = 0;
    std::string clipboard_;
    bool clipboardHeld_ = false;  // the clipboard holds text (perhaps empty)
    std::string primary_;
    bool primaryHeld_ = false;  // something is selected (perhaps empty)
    std::optional<unsigned> alarm_;  // when the alarm rings, on clock_
    std::vector<std::string> failures_;
    int waitsPastEnd_ = 0;
    // The paint in progress.
    SurfaceId painting_ = kNoSurface;
    std::optional<Rect> paintArea_;  // the part the paint in progress repaints; none: all
    std::vector<PaintedText> frame_;
    std::vector<PaintedShape> shapes_;
    std::unique_ptr<RecordingCanvas> canvas_;
};

}  // namespace display
