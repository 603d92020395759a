// zelvane_x_snapshot FILE.png [WINDOW-ID]: writes what the X screen (or one
// window) shows now as a PNG, for looking at the desktop tests' windows and
// for the documentation's screenshot.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "png_writer.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zelvane_x_snapshot FILE.png [WINDOW-ID]\n");
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zelvane_x_snapshot: cannot open the X display\n");
        return 1;
    }
    Window window = DefaultRootWindow(display);
    if (argc == 3) window = std::strtoul(argv[2], nullptr, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "zelvane_x_snapshot: no such window\n");
        return 1;
    }
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "zelvane_x_snapshot: the window cannot be read\n");
        return 1;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(attributes.width) * attributes.height * 3);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char *out = &rgb[(static_cast<std::size_t>(y) * attributes.width + x) * 3];
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!display::fltk::WritePng(argv[1], rgb.data(), attributes.width, attributes.height)) {
        std::fprintf(stderr, "zelvane_x_snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
