// zelvane_x_snapshot FILE.png [WINDOW-ID|root [X Y WIDTH HEIGHT]]: writes what the
// X screen (or one window, or a part of it) shows now as a PNG, for looking at
// the desktop tests' windows and for the documentation's screenshots. A part
// that reaches past the window's edges is cut to them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "png_writer.h"

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: zelvane_x_snapshot FILE.png [WINDOW-ID|root [X Y WIDTH HEIGHT]]\n");
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zelvane_x_snapshot: cannot open the X display\n");
        return 1;
    }
    Window window = DefaultRootWindow(display);
    // Base 0 lets the ID be written in decimal or, with 0x in front, in hexadecimal. Without a
    // third argument, or with "root", the default root window stays chosen.
    if (argc >= 3 && std::strcmp(argv[2], "root") != 0) window = std::strtoul(argv[2], nullptr, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "zelvane_x_snapshot: no such window\n");
        return 1;
    }
    int left = 0, top = 0, width = attributes.width, height = attributes.height;
    if (argc == 7) {
        left = std::max(0, std::atoi(argv[3]));
        top = std::max(0, std::atoi(argv[4]));
        // The size is cut against what is left beyond the corner: in a window 800 wide, X 700 with
        // WIDTH 200 gives min(200, 100) = 100. With X 900 the rest is -100, which the test below
        // refuses before XGetImage could take it as a huge unsigned size.
        width = std::min(std::atoi(argv[5]), attributes.width - left);
        height = std::min(std::atoi(argv[6]), attributes.height - top);
        if (width <= 0 || height <= 0) {
            std::fprintf(stderr, "zelvane_x_snapshot: the part asked for lies outside the window\n");
            return 1;
        }
    }
    XImage *image = XGetImage(display, window, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "zelvane_x_snapshot: the window cannot be read\n");
        return 1;
    }
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char *out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // The shifts fit a pixel laid out as 0xRRGGBB: 0x336699 gives 0x33, 0x66 and 0x99.
            out[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
            out[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
            out[2] = static_cast<unsigned char>(pixel & image->blue_mask);
        }
    }
    // The pixels are now copied into rgb, so the image and the connection can go before the file
    // is written.
    XDestroyImage(image);
    XCloseDisplay(display);
    // Before "::" the language looks up namespaces and types, so the local variable display does
    // not hide the namespace here.
    if (!display::fltk::WritePng(argv[1], rgb.data(), width, height)) {
        std::fprintf(stderr, "zelvane_x_snapshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
