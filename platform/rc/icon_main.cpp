// icon_main.cpp: zelvane-icon, which turns the icon's text drawing into the
// .ico the resource script names and the .png the desktop entry shows.
//
//   zelvane-icon drawing.txt icon.ico icon.png
#include "icon_image.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Written beside the final name and renamed, so a failed run leaves no
// half-written file for the next build step to pick up.
bool WriteWhole(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr << "usage: zelvane-icon drawing.txt icon.ico icon.png\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": error: cannot read the drawing\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    zelvane_rc::IconPicture picture;
    std::string error;
    if (!zelvane_rc::ParseIconText(text.str(), argv[1], picture, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (int i = 2; i <= 3; ++i) {
        bool ico = i == 2;
        if (!WriteWhole(argv[i], ico ? zelvane_rc::EncodeIco(picture) : zelvane_rc::EncodePng(picture))) {
            std::cerr << "zelvane-icon: cannot write " << argv[i] << "\n";
            if (!ico) std::remove(argv[2]);
            return 1;
        }
    }
    return 0;
}
