// icon_image.cpp: reading the icon's drawing and writing it as .ico and .png.
#include "icon_image.h"

#include <algorithm>

namespace zelvane_rc {

// A pixel's value is its index in this table, and EncodeIco writes the table in this order as the
// palette, so reordering entries changes the numbers stored in the .ico. Black has to stay at
// index 0, which transparent pixels use there.
const IconColour kIconColours[16] = {
    {'k', 0x00, 0x00, 0x00},  // black
    {'m', 0x80, 0x00, 0x00},  // maroon
    {'g', 0x00, 0x80, 0x00},  // green
    {'o', 0x80, 0x80, 0x00},  // olive
    {'n', 0x00, 0x00, 0x80},  // navy
    {'p', 0x80, 0x00, 0x80},  // purple
    {'t', 0x00, 0x80, 0x80},  // teal
    {'s', 0xC0, 0xC0, 0xC0},  // silver
    {'d', 0x80, 0x80, 0x80},  // dark grey
    {'r', 0xFF, 0x00, 0x00},  // red
    {'l', 0x00, 0xFF, 0x00},  // lime
    {'y', 0xFF, 0xFF, 0x00},  // yellow
    {'b', 0x00, 0x00, 0xFF},  // blue
    {'f', 0xFF, 0x00, 0xFF},  // fuchsia
    {'c', 0x00, 0xFF, 0xFF},  // cyan
    {'w', 0xFF, 0xFF, 0xFF},  // white
};

namespace {

void Put16(std::vector<unsigned char> &out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Low half first, so the bytes come out little-endian: 0x12345678 is written as 78 56 34 12.
void Put32(std::vector<unsigned char> &out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// PNG and zlib store their numbers high byte first, unlike the .ico fields.
void PutBig32(std::vector<unsigned char> &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// Sizes of the one image: header, palette, colour rows, mask rows.
constexpr std::uint32_t kHeaderBytes = 40;
constexpr std::uint32_t kPaletteBytes = 16 * 4;
constexpr std::uint32_t kXorRowBytes = kIconSize / 2;       // 4 bits a pixel; 16 is already a DWORD multiple
constexpr std::uint32_t kAndRowBytes = (kIconSize / 8 + 3) / 4 * 4;  // 1 bit a pixel, DWORD-padded
// With a side of 32 this is 40 + 64 + 32 * (16 + 4) = 744 bytes.
constexpr std::uint32_t kImageBytes =
    kHeaderBytes + kPaletteBytes + kIconSize * (kXorRowBytes + kAndRowBytes);

// The length counts the data alone, while the CRC covers the type and the data; that is why
// `start` is taken after the length is written. An empty chunk such as IEND still gets a CRC over
// its four type letters.
void AppendChunk(std::vector<unsigned char> &png, const char *type, const std::vector<unsigned char> &data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

// Fills `picture` as it reads, so after a failure it may hold part of a drawing. Blank lines and
// lines starting with '#' are no rows, but they count in the line numbers of messages.
bool ParseIconText(const std::string &text, const std::string &file, int side, SquarePicture &picture,
                   std::string &error) {
    picture.side = side;
    picture.pixels.assign(static_cast<std::size_t>(side * side), kTransparent);
    int row = 0, lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline ends with the text; `pos` then lands past the end and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string place = file + ":" + std::to_string(lineNumber) + ": error: ";
        // Tested before the width, so a surplus row is reported as one too many whatever its
        // length.
        if (row == side) {
            error = place + "the drawing has more than " + std::to_string(side) + " rows";
            return false;
        }
        if (line.size() != static_cast<std::size_t>(side)) {
            error = place + "a row must be " + std::to_string(side) + " characters, this one is " +
                    std::to_string(line.size());
            return false;
        }
        for (int x = 0; x < side; ++x) {
            // -2 means no letter matched. It must differ from kTransparent and from the indices 0
            // to 15, or a valid pixel would be refused.
            int colour = -2;
            if (line[x] == kTransparentLetter) colour = kTransparent;
            for (int i = 0; i < 16; ++i) {
                if (line[x] == kIconColours[i].letter) colour = i;
            }
            if (colour == -2) {
                error = place + "column " + std::to_string(x + 1) + ": '" + std::string(1, line[x]) +
                        "' names no colour";
                return false;
            }
            picture.pixels[static_cast<std::size_t>(row * side + x)] = colour;
        }
        ++row;
    }
    // Only too few rows can get here, as a surplus one returned above. The line reported is the
    // last one read, or 0 for an empty text.
    if (row != side) {
        error = file + ":" + std::to_string(lineNumber) + ": error: the drawing has " + std::to_string(row) +
                " rows, not " + std::to_string(side);
        return false;
    }
    return true;
}

// Parses into a square of its own first, so `picture` is left unchanged when the text is wrong.
bool ParseIconText(const std::string &text, const std::string &file, IconPicture &picture,
                   std::string &error) {
    SquarePicture square;
    if (!ParseIconText(text, file, kIconSize, square, error)) return false;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) picture[y][x] = square.at(x, y);
    }
    return true;
}

SquarePicture ToSquare(const IconPicture &picture) {
    SquarePicture square;
    square.side = kIconSize;
    for (const auto &row : picture) square.pixels.insert(square.pixels.end(), row.begin(), row.end());
    return square;
}

// Integer division repeats each pixel as a block of factor by factor without blending: with a
// factor of 3, columns 0 to 2 read source column 0 and columns 3 to 5 read column 1.
SquarePicture ScaleUp(const SquarePicture &picture, int factor) {
    SquarePicture scaled;
    scaled.side = picture.side * factor;
    for (int y = 0; y < scaled.side; ++y) {
        for (int x = 0; x < scaled.side; ++x) scaled.pixels.push_back(picture.at(x / factor, y / factor));
    }
    return scaled;
}

std::vector<unsigned char> EncodeIco(const IconPicture &picture) {
    std::vector<unsigned char> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, 1);  // one image
    out.push_back(kIconSize);
    out.push_back(kIconSize);
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits a pixel
    Put32(out, kImageBytes);
    Put32(out, 6 + 16);  // the image follows the directory

    // BITMAPINFOHEADER: the height counts the colour and the mask bitmaps.
    Put32(out, kHeaderBytes);
    Put32(out, kIconSize);
    // For a side of 32 this says 64, although the directory entry above gives the visible height,
    // 32.
    Put32(out, 2 * kIconSize);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB: uncompressed
    Put32(out, kIconSize * (kXorRowBytes + kAndRowBytes));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (const IconColour &c : kIconColours) {
        // Palette entries are stored blue first, with an unused fourth byte.
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    // Bitmaps run from the bottom row up. A transparent pixel is black in
    // the colour bitmap and set in the mask, so the screen shows through.
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; x += 2) {
            int left = picture[y][x] == kTransparent ? 0 : picture[y][x];
            int right = picture[y][x + 1] == kTransparent ? 0 : picture[y][x + 1];
            // The left pixel takes the high four bits: indices 9 and 15 give 0x9F. Taking pixels
            // in pairs needs an even kIconSize.
            out.push_back(static_cast<unsigned char>(left << 4 | right));
        }
    }
    for (int y = kIconSize - 1; y >= 0; --y) {
        std::vector<unsigned char> row(kAndRowBytes, 0);
        for (int x = 0; x < kIconSize; ++x) {
            // The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
            if (picture[y][x] == kTransparent) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<unsigned char> EncodePng(const IconPicture &picture) { return EncodePng(ToSquare(picture)); }

// Lays the pixels out as RGBA rows, wraps them in a zlib stream and puts that in a single IDAT
// chunk between IHDR and IEND.
std::vector<unsigned char> EncodePng(const SquarePicture &picture) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> png(kSignature, kSignature + 8);

    std::vector<unsigned char> header;
    PutBig32(header, static_cast<std::uint32_t>(picture.side));
    PutBig32(header, static_cast<std::uint32_t>(picture.side));
    header.push_back(8);  // bits a channel
    header.push_back(6);  // RGBA
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // not interlaced
    AppendChunk(png, "IHDR", header);

    std::vector<unsigned char> raw;
    for (int y = 0; y < picture.side; ++y) {
        raw.push_back(0);  // the row is stored unfiltered
        for (int x = 0; x < picture.side; ++x) {
            int index = picture.at(x, y);
            if (index == kTransparent) {
                raw.insert(raw.end(), {0, 0, 0, 0});
            } else {
                const IconColour &c = kIconColours[index];
                raw.insert(raw.end(), {c.red, c.green, c.blue, 0xFF});
            }
        }
    }
    // A zlib stream of stored blocks: no compression, so no library.
    std::vector<unsigned char> zlib = {0x78, 0x01};
    std::size_t done = 0;
    // The body runs at least once, so even empty data gets the final block that a deflate stream
    // needs.
    do {
        // A stored block's length field has 16 bits, so longer data is split: 70000 bytes become
        // blocks of 65535 and 4465.
        std::size_t length = std::min<std::size_t>(raw.size() - done, 0xFFFF);
        bool last = done + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        Put16(zlib, static_cast<std::uint32_t>(length));
        // Deflate requires the length's complement after it, and a decoder rejects the block when
        // the two disagree.
        Put16(zlib, static_cast<std::uint32_t>(~length & 0xFFFF));
        zlib.insert(zlib.end(), raw.begin() + done, raw.begin() + done + length);
        done += length;
    } while (done < raw.size());
    // The checksum is taken over the uncompressed rows, without the block headers.
    PutBig32(zlib, Adler32(raw.data(), raw.size()));
    AppendChunk(png, "IDAT", zlib);
    AppendChunk(png, "IEND", {});
    return png;
}

// Inverting on entry and on exit lets a caller pass an earlier result as `crc` and continue over
// the next piece of data.
std::uint32_t Crc32(const unsigned char *data, std::size_t size, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction turns the low bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t Adler32(const unsigned char *data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Reducing at every byte keeps both sums below 65521, so they cannot overflow and each
        // fits its half of the result. Empty data gives 1.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

}  // namespace zelvane_rc
