// The layer without a screen (no_screen.h).
#include "user/no_screen.h"

#include <cerrno>
#include <poll.h>

#include "display/file_chooser.h"

namespace user {

// A timeout of -1 blocks without limit, and poll is called again only after EINTR. Any other error
// ends the wait, as does a hang-up, which poll reports unasked, so a return does not promise that
// there are bytes to read.
void waitReadable(int fd) {
    struct pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

namespace {

// Shows nothing, measures like a plain fixed font, and has no input at all;
// a file asked for is never chosen.
class LostDisplay final : public display::Display, public display::FileChooser {
public:
    // Counts bytes, not characters: "Cancel" measures 6 * 6 = 36.
    int textWidth(std::string_view bytes) override { return 6 * static_cast<int>(bytes.size()); }
    display::FontMetrics fontMetrics() override { return display::FontMetrics{13, 10}; }
    // Increments before returning, so the first ID is kNoSurface + 1 and beginPaint in paint.cpp
    // still takes the window as one with a surface.
    display::SurfaceId createSurface(const display::SurfaceSpec &) override { return ++lastId_; }
    void setTitle(display::SurfaceId, std::string_view) override {}
    void show(display::SurfaceId, display::ShowState) override {}
    void destroySurface(display::SurfaceId) override {}
    // With this empty rectangle a 200-pixel-wide message box centres at -100, which boxOnScreen
    // raises to 0.
    display::Rect clientOnScreen(display::SurfaceId) override { return display::Rect{}; }
    void raise(display::SurfaceId) override {}
    display::Canvas &beginPaint(display::SurfaceId) override { return canvas_; }
    void endPaint(display::SurfaceId) override {}
    // Returns at once with a default event instead of blocking.
    display::Event nextEvent() override { return display::Event{}; }
    void setClipboard(std::string_view) override {}
    bool getClipboard(std::string &) override { return false; }
    void setPrimarySelection(std::string_view) override {}
    bool getPrimarySelection(std::string &) override { return false; }
    display::Rect workArea() override { return display::Rect{0, 0, 1024, 768}; }
    // Leaves both output arguments untouched.
    Answer chooseFile(const display::FileChoice &, std::string &, std::size_t &) override {
        return Answer::Cancelled;
    }

private:
    // Keeps no state, so one canvas can serve every surface, even in nested paints.
    class NoCanvas final : public display::Canvas {
    public:
        void fill(const display::Rect &, display::Color) override {}
        void line(int, int, int, int, display::Color) override {}
        void text(int, int, std::string_view, display::Color) override {}
        void clip(const display::Rect &) override {}
        void unclip() override {}
    } canvas_;
    display::SurfaceId lastId_ = display::kNoSurface;
};

}  // namespace

display::Display &lostDisplay() {
    // Built on the first call and shared by all callers, so surface IDs keep counting up across
    // them.
    static LostDisplay lost;
    return lost;
}

}  // namespace user
