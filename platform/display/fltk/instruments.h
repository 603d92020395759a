// instruments.h: what the desktop display tells the desktop tests, the
// screenshot and the benchmarks (ZELVANE_PLATFORM_DUMP and
// ZELVANE_PLATFORM_FRAME_FD, see fltk_display.h): what each surface shows, in
// words and in pixels, and when a frame reaches the screen.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "display/display.h"

namespace display::fltk {

// The instruments the environment asks for, read once when the display opens.
class Instruments {
public:
    Instruments();
    ~Instruments();
    Instruments(const Instruments &) = delete;
    Instruments &operator=(const Instruments &) = delete;

    // ---- The dump (ZELVANE_PLATFORM_DUMP) ----------------------------------------
    bool dumping() const { return !dumpFolder.empty(); }
    // surfaces.txt: a "font" line, then for each surface its "surface" line
    // (surfaceLine) and its texts (DumpTexts::describe).
    void writeSurfaces(std::string_view description) const;
    // surface-<id>.ppm and .png: `rgb` holds width x height pixels, 3 bytes
    // each, the top row first.
    void writePicture(SurfaceId surface, const unsigned char *rgb, int width, int height) const;

    // ---- The frame descriptor (ZELVANE_PLATFORM_FRAME_FD) ---------------------------
    // A painted frame has reached the screen.
    void frameShown();

private:
    std::string dumpFolder;
    int frameFd = -1;
};

// The dump's lines that describe the font and a surface.
std::string FontLine(const FontMetrics &metrics, int alphabetWidth);
std::string SurfaceLine(SurfaceId surface, ShowState state, const Rect &place, SurfaceId owner,
                        std::string_view title);

// The texts on a surface now: a text stays until another is drawn at the
// same place or a fill covers its whole box.
class DumpTexts {
public:
    void put(int x, int y, int width, int height, Color color, std::string_view bytes);
    void coverWith(const Rect &area);
    // One line a text, top to bottom then left to right:
    // "text <x> <y> <width> <RRGGBB> <escaped bytes>".
    std::string describe() const;

private:
    struct Item {
        Rect box;
        Color color;
        std::string bytes;
    };
    std::map<std::pair<int, int>, Item> items;  // by (y, x)
};

// Bytes outside printable ASCII, and the backslash, as \xHH.
std::string EscapeForDump(std::string_view bytes);

// Writes through a temporary file and a rename, so that a reader never sees
// half a file.
bool WriteFileAtomically(const std::string &path, std::string_view content);

}  // namespace display::fltk
