// headless.cpp: the display of the tests (headless.h).
#include "display/headless.h"

#include "kernel/code_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace display {

namespace {
constexpr unsigned kTimeStep = 10;  // milliseconds between scripted events
constexpr int kVkSpace = 0x20;
}  // namespace

// Records the texts, fills and lines of a frame, as asked for: clipping
// is not applied.
class Headless::RecordingCanvas : public Canvas {
public:
    // The canvas owns no storage: it appends to the vectors that beginPaint passes in, and those
    // must outlive it.
    RecordingCanvas(std::vector<PaintedText> &texts, std::vector<PaintedShape> &shapes)
        : texts_(texts), shapes_(shapes) {}
    void fill(const Rect &area, Color color) override {
        if (area.width() > 0 && area.height() > 0) shapes_.push_back(PaintedShape{area, color});
    }
    void line(int x0, int y0, int x1, int y1, Color color) override {
        Rect covered{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        // A straight line has no extent in one direction and gets one pixel there: (0,5) to (10,5)
        // is recorded as 0,5,10,6. A slanted line is recorded as its bounding box.
        if (covered.width() == 0) covered.right = covered.left + 1;
        if (covered.height() == 0) covered.bottom = covered.top + 1;
        shapes_.push_back(PaintedShape{covered, color});
    }
    void text(int x, int y, std::string_view bytes, Color color) override {
        texts_.push_back(PaintedText{x, y, std::string(bytes), color});
    }
    void clip(const Rect &) override {}
    void unclip() override {}

private:
    std::vector<PaintedText> &texts_;
    std::vector<PaintedShape> &shapes_;
};

Headless::Headless() = default;
Headless::~Headless() = default;

// ---- The script ------------------------------------------------------------------

void Headless::pushEvents(std::function<std::vector<Event>()> make) {
    // `make` is stored, not run. It runs when the step is reached, so what it looks up, such as
    // the topmost surface, is the state of that moment and not of the time of scripting.
    Step step;
    step.kind = Step::Kind::Events;
    step.events = std::move(make);
    script_.push_back(std::move(step));
}

namespace {
Event keyEvent(Event::Kind kind, SurfaceId surface, int vk, unsigned char ch, KeyModifiers mods) {
    Event e;
    e.kind = kind;
    e.surface = surface;
    e.vk = vk;
    // A `ch` of 0 stands for a key without text, and the event's typed text is then left alone.
    if (ch) e.setTyped(std::string_view(reinterpret_cast<const char *>(&ch), 1));
    e.shift = mods.shift;
    e.ctrl = mods.ctrl;
    e.alt = mods.alt;
    return e;
}
}  // namespace

void Headless::keyDown(int vk, unsigned char ch, Modifiers mods, SurfaceId surface) {
    pushEvents([=, this] { return std::vector<Event>{keyEvent(Event::Kind::KeyDown, resolve(surface), vk, ch, mods)}; });
}

void Headless::keyUp(int vk, unsigned char ch, Modifiers mods, SurfaceId surface) {
    pushEvents([=, this] { return std::vector<Event>{keyEvent(Event::Kind::KeyUp, resolve(surface), vk, ch, mods)}; });
}

// One step: a key that opens a dialog or a box is released while it is open.
void Headless::key(int vk, unsigned char ch, Modifiers mods, SurfaceId surface) {
    pushEvents([=, this] {
        // The target is resolved once for both events, so the release names the surface that got
        // the press even if the press brings another to the front.
        SurfaceId target = resolve(surface);
        return std::vector<Event>{keyEvent(Event::Kind::KeyDown, target, vk, ch, mods),
                                  keyEvent(Event::Kind::KeyUp, target, vk, ch, mods)};
    });
}

void Headless::type(unsigned char ch, Modifiers mods) {
    // Letters of either case share the code of the capital, so 'a' and 'A' both give 0x41.
    // Characters other than letters, digits and the space are sent with key code 0 and only their
    // text.
    int vk = 0;
    if (ch >= 'a' && ch <= 'z') vk = ch - 'a' + 'A';
    else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) vk = ch;
    else if (ch == ' ') vk = kVkSpace;
    if (ch >= 'A' && ch <= 'Z') mods.shift = true;
    key(vk, ch, mods);
}

void Headless::click(int x, int y, SurfaceId surface) {
    clickWhere([=] { return std::optional<Point>(Point{x, y, surface}); }, false);
}

void Headless::doubleClick(int x, int y, SurfaceId surface) {
    clickWhere([=] { return std::optional<Point>(Point{x, y, surface}); }, true);
}

void Headless::clickWhere(std::function<std::optional<Point>()> where, bool twice) {
    pushEvents([this, where, twice] {
        std::vector<Event> events;
        std::optional<Point> point = where();
        // `where` is asked only when the step is reached, so it can look for something that
        // earlier steps put on the screen. With no answer the failure is noted, the step yields no
        // events and nextEvent goes on to the next one.
        if (!point) {
            failures_.push_back("a scripted click found nothing to click");
            return events;
        }
        SurfaceId target = resolve(point->surface);
        // A double click yields down, up, down, up, with `clicks` at 1 for the first pair and 2
        // for the second, since `up` is a copy of `down`.
        for (int press = 1; press <= (twice ? 2 : 1); ++press) {
            Event down;
            down.kind = Event::Kind::MouseDown;
            down.surface = target;
            down.x = point->x;
            down.y = point->y;
            down.clicks = press;
            Event up = down;
            up.kind = Event::Kind::MouseUp;
            events.push_back(down);
            events.push_back(up);
        }
        return events;
    });
}

void Headless::mouseWhere(Event::Kind kind, std::function<std::optional<Point>()> where, int wheelDelta) {
    pushEvents([this, kind, where, wheelDelta] {
        std::optional<Point> point = where();
        if (!point) {
            failures_.push_back("a scripted move or wheel found nowhere to go");
            return std::vector<Event>{};
        }
        Event e;
        e.kind = kind;
        e.wheelDelta = wheelDelta;
        e.surface = resolve(point->surface);
        e.x = point->x;
        e.y = point->y;
        return std::vector<Event>{e};
    });
}

void Headless::wheel(int x, int y, int delta, SurfaceId surface) {
    pushEvents([=, this] {
        Event e;
        e.kind = Event::Kind::Wheel;
        e.surface = resolve(surface);
        e.x = x;
        e.y = y;
        e.wheelDelta = delta;
        return std::vector<Event>{e};
    });
}

void Headless::rightClick(int x, int y, SurfaceId surface) {
    // Press and release are separate steps, unlike in clickWhere. With kNoSurface the release
    // therefore goes to whatever is topmost once the press has been handled, such as a menu it
    // opened.
    mouse(Event::Kind::MouseDown, x, y, Event::Button::Right, surface);
    mouse(Event::Kind::MouseUp, x, y, Event::Button::Right, surface);
}

void Headless::mouse(Event::Kind kind, int x, int y, Event::Button button, SurfaceId surface) {
    pushEvents([=, this] {
        Event e;
        e.kind = kind;
        e.button = button;
        e.surface = resolve(surface);
        e.x = x;
        e.y = y;
        return std::vector<Event>{e};
    });
}

void Headless::surfaceEvent(Event::Kind kind, SurfaceId surface) {
    pushEvents([=, this] {
        Event e;
        e.kind = kind;
        e.surface = resolve(surface);
        return std::vector<Event>{e};
    });
}

void Headless::closeBox(SurfaceId surface) { surfaceEvent(Event::Kind::Close, surface); }

void Headless::leave(SurfaceId surface) { surfaceEvent(Event::Kind::Leave, surface); }

void Headless::rest(unsigned milliseconds) {
    Step step;
    step.kind = Step::Kind::Rest;
    step.rest = milliseconds;
    script_.push_back(std::move(step));
}

void Headless::wakeAfter(int milliseconds) {
    // The alarm is set on the scripted clock, not on real time, and a new call replaces the one
    // before. It rings only while nextEvent works through a Rest step; a negative value cancels
    // it.
    if (milliseconds < 0) alarm_.reset();
    else alarm_ = clock_ + static_cast<unsigned>(milliseconds);
}

void Headless::activateByWindowManager(SurfaceId surface) { surfaceEvent(Event::Kind::Activate, surface); }

void Headless::deactivateByWindowManager(SurfaceId surface) { surfaceEvent(Event::Kind::Deactivate, surface); }

void Headless::input(const Event &event) {
    // The event goes in as given: kNoSurface is not resolved here, and takeReady overwrites its
    // time.
    pushEvents([event] { return std::vector<Event>{event}; });
}

void Headless::call(std::function<void()> action) {
    Step step;
    step.kind = Step::Kind::Call;
    step.action = std::move(action);
    script_.push_back(std::move(step));
}

void Headless::whileBusy(const std::function<void()> &script) {
    // `script` runs at once and uses the ordinary scripting calls, which append to script_.
    // Swapping an empty queue in catches just those steps; the second swap restores the outer
    // script, to which they are added as one Busy step.
    std::deque<Step> later;
    std::swap(later, script_);
    script();
    std::swap(later, script_);
    Step step;
    step.kind = Step::Kind::Busy;
    for (Step &s : later) step.busy.push_back(std::move(s));
    script_.push_back(std::move(step));
}

void Headless::typeText(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = platform::CharacterLength(bytes, at);
        if (length == 1)
            type(static_cast<unsigned char>(bytes[at]));
        else
            typeCharacter(bytes.substr(at, length));
        at += length;
    }
}

void Headless::typeCharacter(std::string_view character, Modifiers mods) {
    // The lambda runs later, when the caller's bytes may be gone, so it captures a copy.
    const std::string bytes(character);
    pushEvents([=, this] {
        SurfaceId target = resolve(kNoSurface);
        // The character has no key code and gets no release event, only a press that carries all
        // its bytes.
        Event down = keyEvent(Event::Kind::KeyDown, target, 0, 0, mods);
        down.setTyped(bytes);
        return std::vector<Event>{down};
    });
}

// ---- What happened ---------------------------------------------------------------------

Headless::Surface *Headless::find(SurfaceId id) {
    // A destroyed surface counts as absent here, so the calls that change a surface through find
    // do nothing to it. The public surface() still returns it, for a look at what it last showed.
    auto it = surfaces_.find(id);
    return it == surfaces_.end() || it->second.destroyed ? nullptr : &it->second;
}

const Headless::Surface *Headless::surface(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

std::vector<SurfaceId> Headless::liveSurfaces() const {
    std::vector<SurfaceId> ids;
    for (auto &[id, s] : surfaces_)
        if (!s.destroyed) ids.push_back(id);
    return ids;
}

SurfaceId Headless::topmost() const {
    // Tooltips are passed over, so scripted input does not land on one by default. With nothing
    // shown the result is kNoSurface, which resolve then hands on as it is.
    SurfaceId front = kNoSurface;
    unsigned frontOrder = 0;
    for (const auto &[id, s] : surfaces_)
        if (!s.destroyed && !s.tooltip && s.state != ShowState::Hidden && s.stackOrder >= frontOrder) {
            front = id;
            frontOrder = s.stackOrder;
        }
    return front;
}

SurfaceId Headless::resolve(SurfaceId surface) const { return surface == kNoSurface ? topmost() : surface; }

bool Headless::painted(SurfaceId id, std::string_view text) const {
    const Surface *s = surface(id);
    if (!s) return false;
    // The text must lie within a single drawn piece: a phrase painted by two text calls is not
    // found.
    for (const PaintedText &t : s->lastFrame)
        if (t.text.find(text) != std::string::npos) return true;
    return false;
}

// ---- Display ---------------------------------------------------------------------------

int Headless::textWidth(std::string_view bytes) { return scaled(kCharWidth) * static_cast<int>(bytes.size()); }

FontMetrics Headless::fontMetrics() { return FontMetrics{scaled(kLineHeight), scaled(kAscent)}; }

SurfaceId Headless::createSurface(const SurfaceSpec &request) {
    Surface s;
    s.id = nextId_++;
    s.title = request.title;
    s.x = request.x;
    s.y = request.y;
    s.clientWidth = request.clientWidth;
    s.clientHeight = request.clientHeight;
    s.owner = request.owner;
    s.closeBox = request.closeBox;
    s.minimiseBox = request.minimiseBox;
    s.popup = request.popup;
    s.tooltip = request.tooltip;
    s.stackOrder = nextStackOrder_++;
    for (const IconPixels &icon : request.icons) {
        // The pixels are copied, size x size of them (256 for a 16-pixel icon), so the caller's
        // array is not needed afterwards.
        if (!icon.argb || icon.size <= 0) continue;
        s.icons.push_back({icon.size, std::vector<std::uint32_t>(icon.argb, icon.argb + icon.size * icon.size)});
        // The first usable icon is taken, and a 32-pixel one replaces it: sizes 16, 32, 48 end
        // with 32, while 16, 48 stay with 16.
        if (s.iconSize == 0 || icon.size == 32) {
            s.iconSize = icon.size;
            s.icon = s.icons.back().second;
        }
    }
    surfaces_[s.id] = s;
    return s.id;
}

void Headless::setTitle(SurfaceId surface, std::string_view title) {
    if (Surface *s = find(surface)) s->title = std::string(title);
}

void Headless::show(SurfaceId surface, ShowState state) {
    if (Surface *s = find(surface)) {
        s->state = state;
        s->shows.push_back(state);
    }
}

void Headless::destroySurface(SurfaceId surface) {
    if (Surface *s = find(surface)) {
        // The record stays in surfaces_ and its id is not given out again, so a test can still
        // read its frames and shows.
        s->destroyed = true;
        s->state = ShowState::Hidden;
    }
}

Rect Headless::clientOnScreen(SurfaceId surface) {
    // The parameter hides the method of the same name, hence `this->`. A destroyed surface still
    // reports its last place; an unknown id gives an empty Rect.
    const Surface *s = this->surface(surface);
    if (!s) return Rect{};
    return Rect{s->x, s->y, s->x + s->clientWidth, s->y + s->clientHeight};
}

void Headless::raise(SurfaceId surface) {
    if (Surface *s = find(surface)) {
        ++s->raises;
        // The counter only grows and createSurface draws on it too, so the raised surface is above
        // all others until the next raise or creation.
        s->stackOrder = nextStackOrder_++;
    }
}

void Headless::paintOnly(SurfaceId surface, const Rect &area) {
    // Applies to the next beginPaint, which must be for the same surface; endPaint clears it
    // again.
    painting_ = surface;
    paintArea_ = area;
}

Canvas &Headless::beginPaint(SurfaceId surface) {
    // An area set for another surface must not limit this paint, which then counts as a whole
    // frame.
    if (surface != painting_) paintArea_.reset();
    painting_ = surface;
    frame_.clear();
    shapes_.clear();
    // This ends the life of the previous canvas, so a reference from an earlier beginPaint must
    // not be used any more.
    canvas_ = std::make_unique<RecordingCanvas>(frame_, shapes_);
    return *canvas_;
}

void Headless::endPaint(SurfaceId surface) {
    // A frame is kept only if the surface still exists and is the one beginPaint named. In any
    // other case the recording is dropped by the resets below.
    if (Surface *s = find(surface); s && surface == painting_) {
        if (paintArea_) {
            // What lies outside the area repainted stays as the last frame had it.
            const Rect area = *paintArea_;
            auto inside = [&](const Rect &r) {
                return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
            };
            std::vector<PaintedText> texts;
            // A text is judged by its drawing point alone: one that starts inside the area is
            // replaced, one that starts to the left of it and reaches in is kept.
            for (const PaintedText &t : s->lastFrame)
                if (!area.contains(t.x, t.y)) texts.push_back(t);
            texts.insert(texts.end(), frame_.begin(), frame_.end());
            frame_ = std::move(texts);
            std::vector<PaintedShape> shapes;
            // A shape goes only if it lies wholly inside. With the area 0,0,100,50 the shape
            // 10,10,20,20 is dropped and 90,10,120,20 stays, as part of it is still on the screen.
            for (const PaintedShape &shape : s->lastShapes)
                if (!inside(shape.area)) shapes.push_back(shape);
            // New shapes come after the old ones, so the list keeps the order of painting.
            shapes.insert(shapes.end(), shapes_.begin(), shapes_.end());
            shapes_ = std::move(shapes);
        }
        s->lastArea = paintArea_ ? *paintArea_ : Rect{0, 0, s->clientWidth, s->clientHeight};
        s->lastFrame = frame_;
        s->lastShapes = shapes_;
        ++s->frames;
        // The watcher is called last, so it sees the surface with this frame already stored and
        // counted.
        if (frameWatch_) frameWatch_(*s);
    }
    painting_ = kNoSurface;
    paintArea_.reset();
    frame_.clear();
    shapes_.clear();
}

Event Headless::nextEvent() {
    for (;;) {
        // Events left over from the step already reached go out before the script moves on, so a
        // later Call step runs only after they have been taken.
        if (!ready_.empty()) return takeReady();
        if (script_.empty()) {
            failures_.push_back("the program waited for input after the script's end");
            // Each wait past the end is answered with a Close for the topmost surface, to let the
            // program finish. The count stops one that ignores it from looping for ever.
            if (++waitsPastEnd_ > kMaxWaitsPastEnd) {
                std::fprintf(stderr, "headless display: the program keeps waiting for input after "
                                     "the script's end; giving up\n");
                std::abort();
            }
            Event e;
            e.kind = Event::Kind::Close;
            e.surface = topmost();
            clock_ += kTimeStep;
            e.time = clock_;
            return e;
        }
        Step step = std::move(script_.front());
        // The step leaves the queue before it runs, so an action that adds steps or waits for
        // events itself does not meet it again.
        script_.pop_front();
        switch (step.kind) {
        case Step::Kind::Call: {
            step.action();
            // Something the call did asked the program to wake up (a signal).
            struct pollfd p{wakeFd_, POLLIN, 0};
            // A timeout of 0 makes poll look without waiting. It does not read the descriptor,
            // which stays readable until it is emptied elsewhere.
            if (wakeFd_ >= 0 && poll(&p, 1, 0) > 0) {
                Event e;
                e.time = clock_;
                return e;
            }
            break;
        }
        case Step::Kind::Events:
            // A step that yields no events leaves ready_ empty, and the loop simply takes the next
            // step.
            for (Event &e : step.events()) ready_.push_back(e);
            // Input meant for the wait that these events bring about.
            while (!script_.empty() && script_.front().kind == Step::Kind::Busy) {
                for (Step &s : script_.front().busy) busyScript_.push_back(std::move(s));
                script_.pop_front();
            }
            break;
        case Step::Kind::Busy:
            failures_.push_back("input for a wait came where no input led to one");
            break;
        case Step::Kind::Rest: {
            // With the clock at 100, a rest of 500 and the alarm at 300, `until` is 600. The
            // Timeout is returned at 300 and a rest of 300 goes back to the front of the script,
            // so the rest still ends at 600.
            const unsigned until = clock_ + step.rest;
            if (!alarm_ || *alarm_ > until) {
                clock_ = until;
                break;
            }
            // The alarm rings within the rest; the rest of it follows.
            clock_ = std::max(clock_, *alarm_);
            // The alarm rings once. The program must call wakeAfter again to get another Timeout,
            // even within the same rest.
            alarm_.reset();
            step.rest = until - clock_;
            script_.push_front(std::move(step));
            Event e;
            e.kind = Event::Kind::Timeout;
            e.time = clock_;
            return e;
        }
        }
    }
}

bool Headless::pendingEvent(Event &out) {
    // The script is not advanced here: only what is left of a step already reached counts as
    // pending, and later steps wait for nextEvent.
    if (ready_.empty()) return false;
    out = takeReady();
    return true;
}

// The next event of a step already reached. While a popup shows, keys and
// the mouse meant for another surface come to it, as the desktop's grab
// gives them, the points in the popup's client pixels.
Event Headless::takeReady() {
    Event e = ready_.front();
    ready_.pop_front();
    // Every delivered event costs one time step, so the press and release of a click are 10 ms
    // apart.
    clock_ += kTimeStep;
    e.time = clock_;
    // These kinds concern the surface they name and are not redirected to the popup.
    if (e.kind == Event::Kind::Close || e.kind == Event::Kind::Activate || e.kind == Event::Kind::None ||
        e.kind == Event::Kind::Leave)
        return e;
    // Of several open popups the one with the highest stack order takes the input.
    const Surface *grab = nullptr;
    for (const auto &[id, s] : surfaces_)
        if (s.popup && !s.destroyed && s.state != ShowState::Hidden && (!grab || s.stackOrder > grab->stackOrder))
            grab = &s;
    if (!grab || grab->id == e.surface) return e;
    if (const Surface *from = surface(e.surface)) {
        // The point goes through screen pixels: (60,90) on a surface at (100,100) is (160,190) on
        // the screen, and (10,10) in a popup at (150,180). If the source surface is unknown, the
        // point stays as it was.
        e.x += from->x - grab->x;
        e.y += from->y - grab->y;
    }
    e.surface = grab->id;
    return e;
}

bool Headless::waitWhileBusy(int) {
    for (auto &[id, s] : surfaces_) {
        if (s.destroyed || s.state == ShowState::Hidden) continue;
        s.busyCursor = true;
        ++s.busyWaits;
        // The frame is copied because later paints replace lastFrame, and a test may want to see
        // what was on the screen during the wait.
        s.frameWhileBusy = s.lastFrame;
    }
    // What the user did meanwhile arrives now, without the program's asking.
    std::vector<Step> busy;
    // Emptying the queue first makes these steps arrive in one wait only; steps set aside while
    // they run are left for the next.
    std::swap(busy, busyScript_);
    for (Step &step : busy) {
        // Nothing is really waited for. Calls run at once, and events are made now and put in
        // ready_, where pendingEvent or nextEvent finds them; steps of other kinds have no effect
        // here.
        if (step.kind == Step::Kind::Call) step.action();
        else if (step.kind == Step::Kind::Events)
            for (Event &e : step.events()) ready_.push_back(e);
    }
    for (auto &[id, s] : surfaces_) s.busyCursor = false;
    return true;
}

void Headless::setClipboard(std::string_view bytes) {
    clipboard_ = std::string(bytes);
    // The flag tells an empty clipboard text from no text at all: after setting "" getClipboard
    // returns true with an empty string.
    clipboardHeld_ = true;
}

bool Headless::getClipboard(std::string &bytes) {
    if (!clipboardHeld_) return false;
    bytes = clipboard_;
    return true;
}

void Headless::giveClipboard(std::optional<std::string> bytes) {
    // Plays another program's part: a value puts text on the clipboard, and nullopt takes it away,
    // so that getClipboard returns false and leaves its argument untouched.
    clipboardHeld_ = bytes.has_value();
    clipboard_ = bytes.value_or(std::string());
}

void Headless::setPrimarySelection(std::string_view bytes) {
    // The primary selection has its own text and flag, so setting it does not disturb the
    // clipboard, nor the other way round.
    primary_ = std::string(bytes);
    primaryHeld_ = true;
}

bool Headless::getPrimarySelection(std::string &bytes) {
    if (!primaryHeld_) return false;
    bytes = primary_;
    return true;
}

void Headless::givePrimarySelection(std::optional<std::string> bytes) {
    primaryHeld_ = bytes.has_value();
    primary_ = bytes.value_or(std::string());
}

// The whole screen is usable, with no strip set aside for a panel.
Rect Headless::workArea() { return Rect{0, 0, kScreenWidth, kScreenHeight}; }

}  // namespace display
