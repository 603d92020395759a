// display_demo [START-PATH]: the desktop display on its own, without the window layer.
// One surface that shows the last event; every event is also printed, one a
// line, so that a test can drive the demo with xdotool and read what the
// display reported. The close box ends it; Esc does not.
#include <cstdio>
#include <string>

#include "display/display.h"
#include "display/file_chooser.h"
#include "fltk_display.h"

namespace {

const char *KindName(display::Event::Kind kind) {
    using Kind = display::Event::Kind;
    switch (kind) {
    case Kind::None: return "none";
    case Kind::KeyDown: return "keydown";
    case Kind::KeyUp: return "keyup";
    case Kind::MouseDown: return "mousedown";
    case Kind::MouseUp: return "mouseup";
    case Kind::MouseMove: return "mousemove";
    case Kind::Wheel: return "wheel";
    case Kind::Close: return "close";
    case Kind::Activate: return "activate";
    case Kind::Deactivate: return "deactivate";
    case Kind::Leave: return "leave";
    case Kind::Timeout: return "timeout";
    }
    return "?";
}

void Paint(display::Display &screen, display::SurfaceId surface, const std::string &status) {
    display::Canvas &canvas = screen.beginPaint(surface);
    canvas.fill({0, 0, 320, 120}, display::kButtonFace);
    display::drawEdge(canvas, {10, 10, 310, 60}, display::Edge::Sunken);
    canvas.fill({12, 12, 308, 58}, display::kWindow);
    // "Caf\xE9" is Windows-1252; the second text is UTF-8: both must show.
    canvas.text(16, 16, "Caf\xE9 \x80 5", display::kWindowText);
    canvas.text(16, 32, "Gr\xC3\xBC\xC3\x9F" "e", display::kWindowText);
    display::drawEdge(canvas, {10, 70, 110, 100}, display::Edge::Raised);
    canvas.text(30, 78, "Button", display::kWindowText);
    canvas.clip({120, 70, 160, 100});
    canvas.text(124, 78, status, display::kWindowText);
    canvas.unclip();
    screen.endPaint(surface);
}

}  // namespace

int main(int argc, char **argv) {
    // The desktop's file chooser (Ctrl+O), where it is offered, starts at the
    // path given, if any. chosen= prints 0 not offered, 1 cancelled, 2 picked.
    const std::string startPath = argc > 1 ? argv[1] : "/etc/hostname";
    std::string whyNot;
    auto screen = display::OpenDesktopDisplay(whyNot);
    if (!screen) {
        std::fprintf(stderr, "display_demo: %s\n", whyNot.c_str());
        return 1;
    }
    display::install(screen.get());

    std::uint32_t icon[16 * 16];
    for (int i = 0; i < 16 * 16; ++i) icon[i] = (i / 16 + i % 16) % 2 ? 0xFF000080u : 0xFFFFFF00u;
    display::SurfaceSpec request;
    request.x = 40;
    request.y = 30;
    request.clientWidth = 320;
    request.clientHeight = 120;
    request.title = "Display Demo";
    request.icons = {{16, icon}};
    const display::SurfaceId surface = screen->createSurface(request);
    const display::FontMetrics metrics = screen->fontMetrics();
    std::printf("font height=%d ascent=%d letters=%d\n", metrics.height, metrics.ascent,
                screen->textWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    Paint(*screen, surface, "ready");
    screen->show(surface, display::ShowState::Normal);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        const display::Event event = screen->nextEvent();
        std::printf("%s surface=%d vk=%d ch=%d shift=%d ctrl=%d alt=%d x=%d y=%d clicks=%d wheel=%d\n",
                    KindName(event.kind), event.surface, event.vk, event.ch(), event.shift, event.ctrl, event.alt,
                    event.x, event.y, event.clicks, event.wheelDelta);
        std::fflush(stdout);
        if (event.kind == display::Event::Kind::Close) break;
        if (event.kind == display::Event::Kind::KeyDown) {
            if (event.vk == 'O' && event.ctrl) {
                std::string picked;
                auto answer = display::FileChooser::Answer::NotOffered;
                if (auto *chooser = dynamic_cast<display::FileChooser *>(screen.get())) {
                    display::FileChoice choice;
                    choice.owner = surface;
                    choice.title = "Open a File";
                    choice.initialPath = startPath;
                    choice.types = {{"All files (*.*)", "*.*"}, {"Text files (*.txt)", "*.txt"}};
                    answer = chooser->chooseFile(choice, picked, choice.type);
                }
                std::printf("chosen=%d picked=%s\n", static_cast<int>(answer), picked.c_str());
                std::fflush(stdout);
            }
            Paint(*screen, surface, "key " + std::to_string(event.vk));
        }
    }
    screen->destroySurface(surface);
    return 0;
}
