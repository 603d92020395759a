// icon_main.cpp: zelvane-icon, which turns the icon's text drawings into the
// .ico the resource script names and the PNGs the desktop entry shows.
//
//   zelvane-icon drawing.txt small-drawing.txt icon.ico png-stem
//
// writes icon.ico from the 32 x 32 drawing, and png-stem-16.png and
// png-stem-32.png from the two drawings, each pixel for pixel. The larger
// sizes of the desktop are drawn from the scalable picture of the same design
// (src/ui/quillfen-icon.svg), which the build renders.
#include "icon_image.h"
#include "write_whole.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSmallSide = 16;

// A desktop size and how it is drawn: the small or the large drawing, times
// a whole factor.
struct DesktopSize {
    int side;
    bool fromSmall;
    int factor;
};
constexpr DesktopSize kDesktopSizes[] = {{16, true, 1}, {32, false, 1}};

bool ReadText(const char *path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": error: cannot read the drawing\n";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

bool Write(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::string_view written(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    if (zelvane_rc::WriteWhole(path, written)) return true;
    std::cerr << "zelvane-icon: cannot write " << path << "\n";
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: zelvane-icon drawing.txt small-drawing.txt icon.ico png-stem\n";
        return 2;
    }
    std::string text, smallText, error;
    if (!ReadText(argv[1], text) || !ReadText(argv[2], smallText)) return 1;

    zelvane_rc::IconPicture picture;
    zelvane_rc::SquarePicture small;
    if (!zelvane_rc::ParseIconText(text, argv[1], picture, error) ||
        !zelvane_rc::ParseIconText(smallText, argv[2], kSmallSide, small, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const zelvane_rc::SquarePicture large = zelvane_rc::ToSquare(picture);

    std::vector<std::string> written;
    bool ok = Write(argv[3], zelvane_rc::EncodeIco(picture));
    if (ok) written.push_back(argv[3]);
    for (const DesktopSize &size : kDesktopSizes) {
        if (!ok) break;
        std::string path = std::string(argv[4]) + "-" + std::to_string(size.side) + ".png";
        ok = Write(path, zelvane_rc::EncodePng(zelvane_rc::ScaleUp(size.fromSmall ? small : large, size.factor)));
        if (ok) written.push_back(path);
    }
    // All or nothing: the build must not take a half set for a whole one.
    if (!ok)
        for (const std::string &path : written) std::remove(path.c_str());
    return ok ? 0 : 1;
}
