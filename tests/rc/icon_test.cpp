// zelvane-icon's encoders: the PNG for the desktop entry must be one that
// any reader accepts, and a bad drawing must say where it is wrong.
#include "icon_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

// PNG and the zlib trailer store numbers high byte first. The cast keeps the top byte's shift out
// of a signed int.
std::uint32_t Big32(const unsigned char *p) {
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

TEST(IconTool, ChecksumsMatchTheirPublishedCheckValues) {
    const unsigned char digits[] = "123456789";
    const unsigned char word[] = "Wikipedia";
    // The length 9 leaves out the literal's terminating zero.
    EXPECT_EQ(zelvane_rc::Crc32(digits, 9), 0xCBF43926u);
    EXPECT_EQ(zelvane_rc::Adler32(word, 9), 0x11E60398u);
}

// A PNG of `side` x `side` whose pixel x, y shows the palette index
// expected(x, y): its chunks, its stored blocks undone by hand, its pixels.
void ExpectPngShows(const std::vector<unsigned char> &png, int side, const std::function<int(int, int)> &expected) {
    // A failed ASSERT returns from this helper only, not from the calling test. The size checks
    // come before the reads they guard, since the indexing below is unchecked.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    std::vector<std::string> types;
    std::vector<unsigned char> zlib;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum: 12 bytes beyond
    // the length it states.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = Big32(&png[at]);
        ASSERT_LE(at + 12 + length, png.size());
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        types.push_back(type);
        // The checksum covers the type and the data but not the length field.
        EXPECT_EQ(zelvane_rc::Crc32(&png[at + 4], 4 + length), Big32(&png[at + 8 + length])) << type;
        if (type == "IHDR") {
            EXPECT_EQ(Big32(&png[at + 8]), std::uint32_t(side));
            EXPECT_EQ(Big32(&png[at + 12]), std::uint32_t(side));
            EXPECT_EQ(png[at + 16], 8);  // bits a channel
            EXPECT_EQ(png[at + 17], 6);  // RGBA
        }
        if (type == "IDAT") zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    // The least a stream can hold: two header bytes, one 5-byte block header and the 4-byte
    // checksum.
    ASSERT_GE(zlib.size(), 2u + 5u + 4u);
    EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0) << "zlib header check";
    std::vector<unsigned char> raw;
    std::size_t at = 2;
    // Bit 0 of a block's first byte marks the last block and the next two bits give its kind, 0
    // being stored. Stored data ends on a byte boundary, so the next block header follows it
    // directly.
    for (bool last = false; !last;) {
        ASSERT_LE(at + 5, zlib.size());
        last = zlib[at] & 1;
        ASSERT_EQ(zlib[at] & 6, 0) << "not a stored block";
        unsigned length = zlib[at + 1] | zlib[at + 2] << 8;
        unsigned inverse = zlib[at + 3] | zlib[at + 4] << 8;
        // The length is followed by its bitwise complement. Being 16 bits wide, it limits a block
        // to 65535 bytes.
        ASSERT_EQ(length ^ 0xFFFF, inverse);
        ASSERT_LE(at + 5 + length, zlib.size());
        raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + length);
        at += 5 + length;
    }
    ASSERT_EQ(at + 4, zlib.size());
    // The Adler-32 is taken over the unpacked bytes, not over the blocks.
    EXPECT_EQ(Big32(&zlib[at]), zelvane_rc::Adler32(raw.data(), raw.size()));
    // One filter byte precedes each row's RGBA pixels. At side 128 that is 513 * 128 = 65664
    // bytes, just too many for one stored block.
    const std::size_t rowBytes = 1 + 4 * std::size_t(side);
    ASSERT_EQ(raw.size(), side * rowBytes);
    for (int y = 0; y < side; ++y) {
        // Filter 0 leaves the row's bytes unchanged, which is what allows the direct comparison
        // below.
        EXPECT_EQ(raw[y * rowBytes], 0) << "row filter";
        for (int x = 0; x < side; ++x) {
            const unsigned char *p = &raw[y * rowBytes + 1 + x * 4];
            int index = expected(x, y);
            SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
            // Only alpha is checked here; the colour under a transparent pixel is left open.
            if (index == zelvane_rc::kTransparent) {
                ASSERT_EQ(p[3], 0);
            } else {
                ASSERT_EQ(p[0], zelvane_rc::kIconColours[index].red);
                ASSERT_EQ(p[1], zelvane_rc::kIconColours[index].green);
                ASSERT_EQ(p[2], zelvane_rc::kIconColours[index].blue);
                ASSERT_EQ(p[3], 0xFF);
            }
        }
    }
}

// Mixes transparent diagonals with palette indices 0 to 15: (1, 2) is transparent because the sum
// is 3, while (2, 3) gives 6.
int Pattern(int x, int y) { return (x + y) % 3 == 0 ? zelvane_rc::kTransparent : (x * y) % 16; }

TEST(IconTool, PngHoldsThePictureInValidChunks) {
    zelvane_rc::IconPicture picture;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) picture[y][x] = Pattern(x, y);
    }
    ExpectPngShows(zelvane_rc::EncodePng(picture), 32, Pattern);
}

TEST(IconTool, LargerSizesAreWholeBlocksOfTheDrawingsPixels) {
    // 48 from the 16 x 16 drawing, 128 from the 32 x 32 one: every pixel of
    // the drawing becomes a square block, with no colour in between; the
    // largest PNG needs more than one stored block.
    for (auto [side, factor] : {std::pair{16, 3}, std::pair{32, 4}}) {
        std::string text;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                int index = Pattern(x, y);
                // Writes the pattern as a drawing in the palette's own letters, so the parser is
                // tested along with the scaling.
                text += index == zelvane_rc::kTransparent ? '.' : zelvane_rc::kIconColours[index].letter;
            }
            text += '\n';
        }
        zelvane_rc::SquarePicture picture;
        std::string error;
        ASSERT_TRUE(zelvane_rc::ParseIconText(text, "d.txt", side, picture, error)) << error;
        SCOPED_TRACE(side * factor);
        // Integer division maps a block back to its source pixel: with factor 3, columns 45 to 47
        // all give 15. The capture makes a named copy because a C++17 lambda cannot capture a
        // structured binding directly.
        ExpectPngShows(zelvane_rc::EncodePng(zelvane_rc::ScaleUp(picture, factor)), side * factor,
                       [factor = factor](int x, int y) { return Pattern(x / factor, y / factor); });
    }
}

TEST(IconTool, IcoLaysTheRowsBottomUpWithTheMask) {
    zelvane_rc::IconPicture picture;
    for (auto &row : picture) row.fill(zelvane_rc::kTransparent);
    picture[0][0] = 15;   // top-left white
    picture[31][1] = 9;   // bottom row, second pixel red
    std::vector<unsigned char> ico = zelvane_rc::EncodeIco(picture);
    // The 744 bytes are a 40-byte header, 16 palette entries of 4, 32 colour rows of 16 and 32
    // mask rows of 4. The pointers below follow that order.
    ASSERT_EQ(ico.size(), 6u + 16u + 744u);
    const unsigned char *image = ico.data() + 22;
    const unsigned char *colours = image + 40 + 64;
    const unsigned char *mask = colours + 512;
    EXPECT_EQ(colours[0], 0x09) << "bottom row first, right nibble is the second pixel";
    EXPECT_EQ(colours[31 * 16], 0xF0) << "top row last, left nibble is the first pixel";
    // A set mask bit means transparent, and the highest bit is the leftmost pixel. Clearing the
    // second bit of 0xFF gives 0xBF, clearing the first gives 0x7F.
    EXPECT_EQ(mask[0], 0xBF) << "bottom row: only the second pixel opaque";
    EXPECT_EQ(mask[31 * 4], 0x7F) << "top row: only the first pixel opaque";
    EXPECT_EQ(mask[31 * 4 + 3], 0xFF);
}

TEST(IconTool, ReportsWhereTheDrawingIsWrong) {
    std::string rows;
    for (int i = 0; i < 32; ++i) rows += std::string(32, '.') + "\n";
    struct Case {
        std::string text;
        const char *says;
    };
    // Comment lines count towards the reported line but not towards the rows. The extra "w" must
    // be reported as one row too many although it is also too short. A row with its newline is 33
    // characters, so substr(33) drops exactly one.
    const Case kCases[] = {
        {"# comment\n" + std::string(31, '.') + "\n", "d.txt:2: error: a row must be 32"},
        {"# comment\n" + std::string(31, '.') + "Q\n", "d.txt:2: error: column 32: 'Q'"},
        {rows + "w\n", "d.txt:33: error: the drawing has more than 32 rows"},
        {rows.substr(33), "the drawing has 31 rows"},
    };
    for (const Case &c : kCases) {
        zelvane_rc::IconPicture picture;
        std::string error;
        EXPECT_FALSE(zelvane_rc::ParseIconText(c.text, "d.txt", picture, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    zelvane_rc::IconPicture picture;
    // The unaltered rows must parse, which shows that the failures built from them come from the
    // change made in each case.
    EXPECT_TRUE(zelvane_rc::ParseIconText(rows, "d.txt", picture, error)) << error;
}

}  // namespace
