// The debug dump's pieces (debug_dump.h).
#include "debug_dump.h"

#include <cstdio>

namespace display::fltk {

void DumpTexts::put(int x, int y, int width, int height, Color color, std::string_view bytes) {
    // Keyed by (y, x), so a second text at the same corner replaces the first whatever their
    // widths, and describe() gets its order from the map.
    items[{y, x}] = Item{{x, y, x + width, y + height}, color, std::string(bytes)};
}

void DumpTexts::coverWith(const Rect &area) {
    std::erase_if(items, [&](const auto &entry) {
        const Rect &box = entry.second.box;
        // A fill exactly the size of the box removes the text; one that hides only part of it
        // leaves it listed.
        return box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom;
    });
}

std::string DumpTexts::describe() const {
    std::string out;
    for (const auto &[place, item] : items) {
        char color[8];
        std::snprintf(color, sizeof color, "%02X%02X%02X", item.color.r, item.color.g, item.color.b);
        out += "text " + std::to_string(item.box.left) + " " + std::to_string(item.box.top) + " " +
               std::to_string(item.box.width()) + " " + color + " " + EscapeForDump(item.bytes) + "\n";
    }
    return out;
}

std::string EscapeForDump(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // Unsigned, since 0xE9 as a signed char would index outside kHex; here it gives 14 and 9,
        // so \xE9.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

bool WriteFileAtomically(const std::string &path, std::string_view content) {
    // Beside the target, so the rename stays within one file system.
    const std::string temp = path + ".part";
    std::FILE *out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // fclose comes first to close the file even after a short write; buffered bytes may fail only
    // here.
    if (std::fclose(out) != 0 || !written) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace display::fltk
