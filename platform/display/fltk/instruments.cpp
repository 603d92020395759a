// The desktop display's instruments (instruments.h).
#include "instruments.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "png_writer.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace display::fltk {

// Each instrument stays off unless its variable is set and not empty: dumpFolder is then left as
// it was, and frameFd below zero means no marks are sent.
Instruments::Instruments() {
    if (const char *folder = std::getenv("ZELVANE_PLATFORM_DUMP"); folder && *folder) dumpFolder = folder;
    if (const char *fd = std::getenv("ZELVANE_PLATFORM_FRAME_FD"); fd && *fd) {
        char *end = nullptr;
        const long number = std::strtol(fd, &end, 10);
        // The whole value must be a number, so "7" is taken and "7x" is not, since end then stops
        // at the x. Descriptors 0 to 2 are refused because they are the standard streams.
        if (end && *end == '\0' && number > 2) frameFd = static_cast<int>(number);
        // Ours alone: no program we start inherits it.
        if (frameFd >= 0) fcntl(frameFd, F_SETFD, FD_CLOEXEC);
    }
}

Instruments::~Instruments() {
    if (frameFd >= 0) close(frameFd);
}

void Instruments::writeSurfaces(std::string_view description) const {
    WriteFileAtomically(dumpFolder + "/surfaces.txt", description);
}

// `rgb` holds three bytes a pixel, rows from the top with no padding: a 2 by 1 picture is the
// header "P6\n2 1\n255\n" and 6 bytes.
void Instruments::writePicture(SurfaceId surface, const unsigned char *rgb, int width, int height) const {
    const std::string stem = dumpFolder + "/surface-" + std::to_string(surface);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.append(reinterpret_cast<const char *>(rgb), static_cast<std::size_t>(width) * height * 3);
    WriteFileAtomically(stem + ".ppm", ppm);
    const std::string pngTemp = stem + ".png.part";
    // The rename comes only after a complete PNG, so a reader polling the folder doesn't open a
    // half-written one.
    if (WritePng(pngTemp, rgb, width, height)) std::rename(pngTemp.c_str(), (stem + ".png").c_str());
}

void Instruments::frameShown() {
    if (frameFd < 0) return;
    // The copy to the screen goes out before the mark that says it is there.
    XFlush(fl_display);
    const char mark = 'F';
    // A socket is told of every frame, never waited for, and its reader may
    // go away without a SIGPIPE; anything else of the first frame only.
    if (send(frameFd, &mark, 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1 || errno == EAGAIN || errno == EWOULDBLOCK) return;
    // A pipe or file fails send with ENOTSOCK and gets its single byte here. Other send errors,
    // such as a reader that has gone, skip the write and just end the marks.
    if (errno == ENOTSOCK && write(frameFd, &mark, 1) < 0) { /* the benchmark went away: nothing to tell */ }
    close(frameFd);
    // Later frames now return at once, and the destructor doesn't close the number again, which
    // may by then belong to another file.
    frameFd = -1;
}

namespace {

const char *StateName(ShowState state) {
    switch (state) {
    case ShowState::Hidden: return "hidden";
    case ShowState::Normal: return "normal";
    case ShowState::Minimised: return "minimised";
    }
    return "?";
}

}  // namespace

std::string FontLine(const FontMetrics &metrics, int alphabetWidth) {
    return "font " + std::to_string(metrics.height) + " " + std::to_string(metrics.ascent) + " " +
           std::to_string(alphabetWidth) + "\n";
}

// The title comes last because it may contain spaces; the fields before it are split by single
// spaces.
std::string SurfaceLine(SurfaceId surface, ShowState state, const Rect &place, SurfaceId owner,
                        std::string_view title) {
    return "surface " + std::to_string(surface) + " " + StateName(state) + " " + std::to_string(place.left) + " " +
           std::to_string(place.top) + " " + std::to_string(place.width()) + " " + std::to_string(place.height()) +
           " owner " + std::to_string(owner) + " title " + EscapeForDump(title) + "\n";
}

// Items are keyed by (y, x), so a text drawn again at the same place replaces the old one, and
// describe lists them from top to bottom, then left to right.
void DumpTexts::put(int x, int y, int width, int height, Color color, std::string_view bytes) {
    items[{y, x}] = Item{{x, y, x + width, y + height}, color, std::string(bytes)};
}

// Only texts wholly inside the area go. With an area from 0 to 100 across, a text from 90 to 110
// stays listed.
void DumpTexts::coverWith(const Rect &area) {
    std::erase_if(items, [&](const auto &entry) {
        const Rect &box = entry.second.box;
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

// Keeps each record on one line of ASCII: a newline becomes \x0A. The backslash is escaped too, as
// \x5C, so the original bytes can be recovered.
std::string EscapeForDump(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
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
    const std::string temp = path + ".part";
    std::FILE *out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // fclose runs first in the test, so the file is closed even after a short write, and its own
    // result catches errors that show only when the buffer is flushed. On failure the previous
    // file at `path` stays as it was.
    if (std::fclose(out) != 0 || !written) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace display::fltk
