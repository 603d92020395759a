// The icon the desktop shows at each size, as the build makes it for
// installing: every PNG its size, each drawn for that size and none a
// copy of a smaller one with its pixels made into blocks, and all of them
// the one design (the same colours at the same places of the picture).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int side = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA, row by row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * side + x)]; }
};

std::uint32_t Big32(const unsigned char *p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGBA, non-interlaced PNG, as both our icon tool and the renderer
// write them; false for anything else.
bool DecodePng(const std::string &file, Rgba &out, std::string &why) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    const auto *p = reinterpret_cast<const unsigned char *>(data.data());
    if (data.size() < 8 || std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0) return why = "no PNG", false;
    std::vector<unsigned char> zlibbed;
    int width = 0, height = 0;
    for (std::size_t at = 8; at + 12 <= data.size();) {
        const std::uint32_t length = Big32(p + at);
        if (at + 12 + length > data.size()) return why = "a chunk is cut short", false;
        const std::string type(data, at + 4, 4);
        if (type == "IHDR") {
            width = static_cast<int>(Big32(p + at + 8));
            height = static_cast<int>(Big32(p + at + 12));
            if (p[at + 16] != 8 || p[at + 17] != 6 || p[at + 20] != 0) return why = "not 8-bit RGBA", false;
        }
        if (type == "IDAT") zlibbed.insert(zlibbed.end(), p + at + 8, p + at + 8 + length);
        at += 12 + length;
    }
    if (width <= 0 || width != height) return why = "not square", false;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(height));
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, zlibbed.data(), zlibbed.size()) != Z_OK || rawSize != raw.size())
        return why = "the pixels do not inflate", false;
    std::vector<unsigned char> rows(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        const unsigned char *line = &raw[y * (stride + 1) + 1];
        unsigned char *row = &rows[y * stride];
        const unsigned char *above = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = above ? above[i] : 0, c = above && i >= 4 ? above[i - 4] : 0;
            const int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                                                                                                    : Paeth(a, b, c);
            if (filter > 4) return why = "an unknown row filter", false;
            row[i] = static_cast<unsigned char>(line[i] + predicted);
        }
    }
    out.side = width;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = Big32(&rows[i * 4]);
    return true;
}

// Whether the picture is made of `factor` x `factor` blocks of one colour:
// a smaller picture enlarged by repeating its pixels.
bool MadeOfBlocks(const Rgba &picture, int factor) {
    for (int y = 0; y < picture.side; ++y)
        for (int x = 0; x < picture.side; ++x)
            if (picture.at(x, y) != picture.at(x - x % factor, y - y % factor)) return false;
    return true;
}

TEST(IconSizes, EachSizeIsDrawnForItselfFromTheOneDesign) {
    // Places of the 32-pixel drawing's grid, as unit coordinates, and what
    // the drawing shows there: the green heading, the page, the cover, the
    // red margin, the transparent corner beside the ledger.
    struct Place {
        double x, y;
        std::uint32_t rgba;
    } places[] = {
        {10.5, 9.0, 0x008000FFu}, {9.5, 28.5, 0xFFFFFFFFu}, {1.5, 25.5, 0x000000FFu},
        {5.5, 26.5, 0xFF0000FFu}, {28.5, 28.5, 0x00000000u},
    };
    for (int side : {ICON_SIZES}) {
        SCOPED_TRACE(side);
        Rgba picture;
        std::string why;
        ASSERT_TRUE(DecodePng(std::string(ICON_DIR) + "/quillfen-" + std::to_string(side) + ".png", picture, why))
            << why;
        EXPECT_EQ(picture.side, side);
        for (int factor = 2; factor <= side / 16; ++factor)
            if (side % factor == 0) {
                EXPECT_FALSE(MadeOfBlocks(picture, factor)) << "blocks of " << factor;
            }
        // The 16 is a drawing of its own, fitted to its few pixels.
        if (side < 32) continue;
        for (const Place &place : places) {
            const int x = static_cast<int>(place.x * side / 32), y = static_cast<int>(place.y * side / 32);
            const std::uint32_t got = picture.at(x, y);
            // A transparent pixel's colour does not matter.
            EXPECT_EQ(place.rgba & 0xFF ? got : got & 0xFF, place.rgba) << "at " << place.x << "," << place.y;
        }
    }
}

}  // namespace
