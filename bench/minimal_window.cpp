// minimal_window: the baseline for the start-up benchmark, the least an FLTK
// program does to put a window of ZELVANE's size with a few texts on the
// screen. Like the desktop display, it writes one byte to the descriptor
// named by ZELVANE_PLATFORM_FRAME_FD when its first frame is drawn, and runs
// until it is killed.
#include <unistd.h>

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

namespace {

int frameFd = -1;

class Window final : public Fl_Window {
public:
    using Fl_Window::Fl_Window;
    void draw() override {
        Fl_Window::draw();
        if (frameFd >= 0) {
            const char mark = 'F';
            if (write(frameFd, &mark, 1) < 0) { /* nobody listens: nothing to do */ }
            close(frameFd);
            frameFd = -1;
        }
    }
};

}  // namespace

int main() {
    if (const char *fd = std::getenv("ZELVANE_PLATFORM_FRAME_FD")) frameFd = std::atoi(fd);
    Window window(89, 42, 371, 410, "Minimal Window");
    Fl_Box label(10, 7, 351, 14, "Journal Files");
    Fl_Button button(35, 355, 70, 35, "Add");
    window.end();
    window.show();
    return Fl::run();
}
