// debug_dump.h: what a surface shows, in words, for the desktop tests and the
// screenshot (ZELVANE_PLATFORM_DUMP, see fltk_display.h).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "display/display.h"

namespace display::fltk {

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
