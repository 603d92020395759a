// icon.cpp: icons from the module's RT_GROUP_ICON / RT_ICON resources,
// decoded to ARGB for the display, and the one cursor the layer knows.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "user/layer.h"

namespace user {

namespace {

constexpr DWORD kErrorResourceNameNotFound = 1814;
constexpr std::size_t kGroupHeaderSize = 6;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr int kMaxIconSize = 256;

struct IconState {
    // One icon per module and name, as LoadIcon shares them.
    std::map<std::pair<HINSTANCE, std::string>, std::unique_ptr<IconImage>> icons;
};

IconState &state() {
    static IconState s;
    return s;
}

std::uint32_t readLE(const BYTE *p, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

bool loadResource(HINSTANCE instance, LPCSTR name, LPCSTR type, const BYTE *&bytes, std::size_t &size) {
    HRSRC found = FindResourceA(instance, name, type);
    if (!found) return false;
    bytes = static_cast<const BYTE *>(LockResource(LoadResource(instance, found)));
    size = SizeofResource(instance, found);
    return bytes && size > 0;
}

char arrowCursor;  // the arrow's handle only has to be stable and non-null

}  // namespace

// A bare icon image: BITMAPINFOHEADER (height counting both masks), the
// palette, the colour rows and the 1-bit mask, rows bottom-up and padded to
// four bytes. Palette images of 1, 4 or 8 bits per pixel.
std::unique_ptr<IconImage> decodeIconImage(const BYTE *p, std::size_t size) {
    if (size < kBitmapHeaderSize || readLE(p, 4) < kBitmapHeaderSize) return nullptr;
    std::size_t headerSize = readLE(p, 4);
    int width = static_cast<std::int32_t>(readLE(p + 4, 4));
    int doubledHeight = static_cast<std::int32_t>(readLE(p + 8, 4));
    int bits = static_cast<int>(readLE(p + 14, 2));
    std::uint32_t compression = readLE(p + 16, 4);
    int height = doubledHeight / 2;
    if (width <= 0 || width > kMaxIconSize || height != width || compression != 0) return nullptr;
    if (bits != 1 && bits != 4 && bits != 8) return nullptr;
    std::size_t colours = readLE(p + 32, 4);
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    std::size_t paletteAt = headerSize;
    std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    std::size_t xorAt = paletteAt + colours * 4;
    std::size_t andAt = xorAt + xorStride * static_cast<std::size_t>(height);
    if (headerSize > size || andAt + andStride * static_cast<std::size_t>(height) > size) return nullptr;
    auto image = std::make_unique<IconImage>();
    image->size = width;
    image->argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // Row 0 of the file is the bottom row of the picture.
        const BYTE *colourRow = p + xorAt + xorStride * static_cast<std::size_t>(height - 1 - row);
        const BYTE *maskRow = p + andAt + andStride * static_cast<std::size_t>(height - 1 - row);
        for (int x = 0; x < width; ++x) {
            bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            if (transparent) continue;
            std::size_t index;
            if (bits == 8) index = colourRow[x];
            else if (bits == 4) index = (colourRow[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
            else index = (colourRow[x / 8] >> (7 - x % 8)) & 1;
            if (index >= colours) index = 0;
            const BYTE *entry = p + paletteAt + index * 4;  // blue, green, red, unused
            image->argb[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFF000000u | (static_cast<std::uint32_t>(entry[2]) << 16) |
                (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0];
        }
    }
    return image;
}

// Works in units of 1/side of a source pixel: destination pixel d covers
// [d * from, (d + 1) * from) and source pixel s covers [s * side, (s + 1) * side).
std::unique_ptr<IconImage> stretchIcon(const IconImage &image, int side) {
    auto out = std::make_unique<IconImage>();
    out->size = side;
    const int from = image.size;
    if (side <= 0 || from <= 0) return out;
    out->argb.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const auto overlap = [&](int d, int s) {
        const int low = std::max(d * from, s * side), high = std::min((d + 1) * from, (s + 1) * side);
        return high > low ? high - low : 0;
    };
    for (int dy = 0; dy < side; ++dy) {
        for (int dx = 0; dx < side; ++dx) {
            std::uint64_t alpha = 0, red = 0, green = 0, blue = 0;
            for (int sy = dy * from / side; sy < from && sy * side < (dy + 1) * from; ++sy) {
                for (int sx = dx * from / side; sx < from && sx * side < (dx + 1) * from; ++sx) {
                    const std::uint64_t weight = static_cast<std::uint64_t>(overlap(dx, sx)) * overlap(dy, sy);
                    const std::uint32_t p = image.argb[static_cast<std::size_t>(sy * from + sx)];
                    const std::uint64_t a = weight * (p >> 24);
                    alpha += a;
                    red += a * ((p >> 16) & 0xFF);
                    green += a * ((p >> 8) & 0xFF);
                    blue += a * (p & 0xFF);
                }
            }
            if (alpha == 0) continue;
            // The weights of one destination pixel add up to from x from.
            const std::uint64_t area = static_cast<std::uint64_t>(from) * static_cast<std::uint64_t>(from);
            const auto mean = [&](std::uint64_t sum) { return static_cast<std::uint32_t>((sum + alpha / 2) / alpha); };
            const auto a = static_cast<std::uint32_t>((alpha + area / 2) / area);
            out->argb[static_cast<std::size_t>(dy * side + dx)] =
                (a << 24) | (mean(red) << 16) | (mean(green) << 8) | mean(blue);
        }
    }
    return out;
}

// An icon group: the 6-byte header (0, 1, count) and 14-byte entries whose
// last WORD is the id of the RT_ICON resource that holds the image.
bool iconImageIdInGroup(const BYTE *group, std::size_t groupSize, WORD &imageId) {
    if (groupSize < kGroupHeaderSize || readLE(group, 2) != 0 || readLE(group + 2, 2) != 1) return false;
    std::size_t count = readLE(group + 4, 2);
    if (count == 0 || kGroupHeaderSize + count * kGroupEntrySize > groupSize) return false;
    // The 32 x 32 image, 16 colours, when the group has one; else the first.
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE *e = group + kGroupHeaderSize + i * kGroupEntrySize;
        if (e[0] == 32 && e[1] == 32 && readLE(e + 6, 2) == 4) {
            chosen = i;
            break;
        }
    }
    const BYTE *entry = group + kGroupHeaderSize + chosen * kGroupEntrySize;
    imageId = static_cast<WORD>(readLE(entry + 12, 2));
    return true;
}

namespace {

std::unique_ptr<IconImage> loadIcon(HINSTANCE instance, LPCSTR name) {
    const BYTE *group;
    std::size_t groupSize;
    if (!loadResource(instance, name, RT_GROUP_ICON, group, groupSize)) return nullptr;
    WORD imageId = 0;
    if (!iconImageIdInGroup(group, groupSize, imageId)) return nullptr;
    const BYTE *bytes;
    std::size_t size;
    if (!loadResource(instance, MAKEINTRESOURCEA(imageId), RT_ICON, bytes, size)) return nullptr;
    std::unique_ptr<IconImage> image = decodeIconImage(bytes, size);
    if (!image) return nullptr;
    // The group holds one image; the sizes it lacks are stretched from it,
    // as the system does for a missing size.
    for (int side : kDesktopIconSizes) {
        std::unique_ptr<IconImage> sized = stretchIcon(*image, side);
        if (side == image->size) sized->argb = image->argb;
        image->desktopSizes.push_back(std::move(sized));
    }
    return image;
}

}  // namespace

const IconImage *iconImage(HICON icon) {
    if (!icon) return nullptr;
    for (auto &entry : state().icons)
        if (reinterpret_cast<HICON>(entry.second.get()) == icon) return entry.second.get();
    return nullptr;
}

void resetIconState() { state().icons.clear(); }

}  // namespace user

using namespace user;

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!hInstance || !lpIconName) {
        // The system's own icons are not drawn here.
        SetLastError(kErrorResourceNameNotFound);
        return nullptr;
    }
    std::string key = IS_INTRESOURCE(lpIconName)
                          ? "#" + std::to_string(reinterpret_cast<UINT_PTR>(lpIconName))
                          : std::string(lpIconName);
    for (char &c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    auto &icons = state().icons;
    auto found = icons.find({hInstance, key});
    if (found != icons.end()) return reinterpret_cast<HICON>(found->second.get());
    std::unique_ptr<IconImage> image = loadIcon(hInstance, lpIconName);
    if (!image) {
        SetLastError(kErrorResourceNameNotFound);
        return nullptr;
    }
    HICON handle = reinterpret_cast<HICON>(image.get());
    icons[{hInstance, key}] = std::move(image);
    return handle;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!hInstance && lpCursorName == IDC_ARROW) return reinterpret_cast<HCURSOR>(&arrowCursor);
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
}
