// xft_window: the floor for the start-up measure, the least any X program
// does to show a window of ZELVANE's size with one line of text: plain Xlib
// and Xft, no toolkit. It paints into a pixmap and copies that to the window
// on each expose, as the desktop display does, and writes one byte to the
// descriptor named by ZELVANE_PLATFORM_FRAME_FD when its first frame is on
// the screen. It runs until it is killed.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

int main() {
    int frameFd = -1;
    if (const char *fd = std::getenv("ZELVANE_PLATFORM_FRAME_FD")) frameFd = std::atoi(fd);
    Display *x = XOpenDisplay(nullptr);
    if (!x) return 1;
    const int screen = DefaultScreen(x);
    const int width = 371, height = 410;
    // The dialog grey as the background, as FLTK gives its windows.
    Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 89, 42, width, height, 0, 0, 0xC0C0C0);
    XStoreName(x, window, "Xft Window");
    XSelectInput(x, window, ExposureMask);
    XMapWindow(x, window);

    Visual *visual = DefaultVisual(x, screen);
    Colormap colormap = DefaultColormap(x, screen);
    Pixmap frame = XCreatePixmap(x, window, width, height, DefaultDepth(x, screen));
    GC gc = XCreateGC(x, frame, 0, nullptr);
    XftFont *font = XftFontOpen(x, screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE, XftTypeDouble, 11.0,
                                nullptr);
    XftDraw *draw = XftDrawCreate(x, frame, visual, colormap);
    XftColor ink;
    XRenderColor black{0, 0, 0, 0xFFFF};
    XftColorAllocValue(x, visual, colormap, &black, &ink);
    XSetForeground(x, gc, 0xC0C0C0);
    XFillRectangle(x, frame, gc, 0, 0, width, height);
    const char text[] = "Journal Files";
    if (font) XftDrawStringUtf8(draw, &ink, font, 152, 18, reinterpret_cast<const FcChar8 *>(text), std::strlen(text));

    for (;;) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != Expose) continue;
        XCopyArea(x, frame, window, gc, 0, 0, width, height, 0, 0);
        XFlush(x);
        if (frameFd >= 0) {
            const char mark = 'F';
            if (write(frameFd, &mark, 1) < 0) { /* nobody listens: nothing to do */ }
            close(frameFd);
            frameFd = -1;
        }
    }
}
