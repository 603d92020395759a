// icon_image.h: the program's icon, from its text drawing to .ico and .png.
//
// The drawing is 32 rows of 32 characters (a smaller one for the desktop's
// small sizes has as many rows as columns), one a pixel; each character names
// a colour of the standard 16-colour palette (kIconColours), '.' is a
// transparent pixel, and lines starting with '#' are comments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvane_rc {

constexpr int kIconSize = 32;
constexpr int kTransparent = -1;

struct IconColour {
    char letter;
    std::uint8_t red, green, blue;
};

/* The standard 16-colour palette, in palette order. */
extern const IconColour kIconColours[16];
constexpr char kTransparentLetter = '.';

/* Palette indices, or kTransparent, by row from the top. */
using IconPicture = std::array<std::array<int, kIconSize>, kIconSize>;

/* A square picture of any side, for the desktop's icon sizes: palette
   indices or kTransparent, row by row from the top. */
struct SquarePicture {
    int side = 0;
    std::vector<int> pixels;  // side * side
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

/* Reads a drawing; false with "file:line: error: ..." in `error`. */
bool ParseIconText(const std::string &text, const std::string &file, IconPicture &picture,
                   std::string &error);
/* The same for a drawing of `side` rows of `side` characters. */
bool ParseIconText(const std::string &text, const std::string &file, int side, SquarePicture &picture,
                   std::string &error);

SquarePicture ToSquare(const IconPicture &picture);
/* Every pixel as a block of factor x factor pixels: larger, and as sharp. */
SquarePicture ScaleUp(const SquarePicture &picture, int factor);

/* A one-image .ico: 32 x 32, 4 bits a pixel, with its transparency mask. */
std::vector<unsigned char> EncodeIco(const IconPicture &picture);

/* A 32 x 32 RGBA PNG of the same picture, in stored (uncompressed) deflate
   blocks. */
std::vector<unsigned char> EncodePng(const IconPicture &picture);
/* The same for a picture of any side. */
std::vector<unsigned char> EncodePng(const SquarePicture &picture);

std::uint32_t Crc32(const unsigned char *data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const unsigned char *data, std::size_t size);

}  // namespace zelvane_rc
