// icon_main.cpp: zelvane-icon, which turns the icon's text drawing into the
// .ico the resource script names and the .png the desktop entry shows.
//
//   zelvane-icon drawing.txt icon.ico icon.png
#include "icon_image.h"
#include "write_whole.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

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
        std::vector<unsigned char> bytes = ico ? zelvane_rc::EncodeIco(picture) : zelvane_rc::EncodePng(picture);
        std::string_view written(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        if (!zelvane_rc::WriteWhole(argv[i], written)) {
            std::cerr << "zelvane-icon: cannot write " << argv[i] << "\n";
            if (!ico) std::remove(argv[2]);
            return 1;
        }
    }
    return 0;
}
