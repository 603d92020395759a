// The main window's template and the program's icon, as the resource
// compiler built them from src/ui/zelvane.rc: every value the dialog manager
// and the class registration will read.
#include <kernel/resources.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Found by walking the table directly, so that a fault in the kernel's
// lookup cannot hide one in the compiled bytes.
const platform::ResourceEntry *Find(unsigned type, const char *name, unsigned id) {
    // The first match in table order wins, and a miss gives a null pointer, so callers check the
    // result before they read from it.
    for (std::size_t i = 0; i < platform::kModuleResourceCount; ++i) {
        const platform::ResourceEntry &r = platform::kModuleResources[i];
        if (r.type != type) continue;
        // A non-null name decides alone and the id is ignored. With a null name the entry must
        // itself be nameless, so a named entry that happens to hold the same id is not returned.
        if (name ? (r.name && std::strcmp(r.name, name) == 0) : (!r.name && r.id == id)) return &r;
    }
    return nullptr;
}

/* Reads little-endian fields; a read past the end sets `overrun`. */
struct Reader {
    // Points into the resource table's bytes; the reader neither copies nor frees them.
    const unsigned char *data;
    std::size_t size;
    // Offset from the start of the resource. Tests also set it directly to jump to a known field.
    std::size_t at = 0;
    // Once set, it stays set for the life of the reader, so one check after the last read covers
    // all the reads before it.
    bool overrun = false;

    // Expects 1 to 4 bytes, since the value is gathered in 32 bits. The typed readers below all
    // come through here and share its bounds check.
    std::uint32_t take(int bytes) {
        if (at + bytes > size) {
            overrun = true;
            // Moving to the end makes every later read fail too, instead of letting a shorter read
            // succeed in the middle of a broken field.
            at = size;
            return 0;
        }
        std::uint32_t value = 0;
        // The lowest byte comes first: 40 00 C8 90 gives 0x90C80040. The cast comes before the
        // shift because a plain byte would be promoted to a signed int, which 0x90 << 24 does not
        // fit.
        for (int i = 0; i < bytes; ++i) value |= std::uint32_t(data[at + i]) << (8 * i);
        at += bytes;
        return value;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t word() { return static_cast<std::uint16_t>(take(2)); }
    // The cast brings the sign back: FF FF reads as -1, not 65535.
    std::int16_t shortValue() { return static_cast<std::int16_t>(take(2)); }
    std::uint32_t dword() { return take(4); }
    std::u16string text() {
        std::u16string out;
        // The terminating zero is consumed but not stored, which leaves the reader on the field
        // behind the text. A read past the end also stops the loop, and the characters read so far
        // are returned.
        for (std::uint16_t c = word(); c != 0 && !overrun; c = word()) out += static_cast<char16_t>(c);
        return out;
    }
    // Skips to the next DWORD boundary; true when every byte skipped was 0.
    bool alignToDword() {
        // The loop below calls byte() before it looks at `zero`. With the operands swapped, a
        // non-zero byte would stop further reads, `at` would no longer advance and the loop would
        // not end.
        bool zero = true;
        while (at % 4 != 0 && !overrun) zero = byte() == 0 && zero;
        return zero;
    }
};

std::string Narrow(const std::u16string &text) {
    std::string out;
    // One character out for each UTF-16 unit. Anything beyond ASCII becomes '?', which none of the
    // expected texts contain, so such a character shows up as a mismatch.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One window and one icon for every user: all three resources are marked
// LANG_NEUTRAL, SUBLANG_NEUTRAL.
TEST(ProgramResources, AreLanguageNeutral) {
    const platform::ResourceEntry *const kResources[] = {
        Find(5, "ZELVANEDIALOG", 0), Find(14, "QUILLFENICON", 0), Find(3, nullptr, 1)};
    for (const platform::ResourceEntry *r : kResources) {
        // Must stand before the trace line, which already reads through the pointer.
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(r->name ? r->name : "RT_ICON 1");
        EXPECT_EQ(r->language, 0u);
    }
}

TEST(DialogTemplate, HeaderCarriesTheWindowValues) {
    const platform::ResourceEntry *dialog = Find(5, "ZELVANEDIALOG", 0);
    ASSERT_NE(dialog, nullptr) << "no RT_DIALOG named ZELVANEDIALOG";
    // Each check below consumes its field, so the checks have to stay in the template's order. A
    // mismatch does not stop the test, and the reader still moves on to the next field.
    Reader r{dialog->data, dialog->size};

    EXPECT_EQ(r.dword(), 0x90C80040u) << "style";
    EXPECT_EQ(r.dword(), 0u) << "extended style";
    // Has to agree with the number of rows in the control table of the next test.
    EXPECT_EQ(r.word(), 8) << "number of controls";
    EXPECT_EQ(r.shortValue(), 51) << "x";
    EXPECT_EQ(r.shortValue(), 24) << "y";
    EXPECT_EQ(r.shortValue(), 212) << "width";
    EXPECT_EQ(r.shortValue(), 234) << "height";
    // A single zero word stands for "no menu", so exactly one word is read here before the class
    // name.
    EXPECT_EQ(r.word(), 0) << "menu: none";
    EXPECT_EQ(Narrow(r.text()), "ZELVANECLASS") << "class";
    EXPECT_EQ(Narrow(r.text()), "Quillfen Program 3.0") << "caption";
    EXPECT_EQ(r.word(), 8) << "font size";
    EXPECT_EQ(Narrow(r.text()), "MS Sans Serif") << "font face";
    // A read past the end returns 0, which would satisfy the checks that expect 0; only this flag
    // tells the two apart.
    EXPECT_FALSE(r.overrun);
}

TEST(DialogTemplate, ControlsCarryTheirValuesInTemplateOrder) {
    constexpr std::uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83;
    struct Expected {
        std::uint32_t style;
        std::int16_t x, y, cx, cy;
        // 0xFFFF is -1 as a 16-bit value; here it marks the label that has no ID of its own.
        std::uint16_t id;
        std::uint16_t atom;
        const char *text;
    };
    const Expected kControls[] = {
        {0x50020001, 10, 4, 192, 10, 0xFFFF, kStatic, "Journal Files"},
        {0x50A10003, 10, 17, 192, 100, 100, kListBox, ""},
        {0x50020001, 10, 122, 192, 10, 101, kStatic, "Error Messages"},
        {0x50A10844, 10, 134, 192, 60, 102, kEdit, ""},
        {0x50010000, 20, 203, 40, 20, 103, kButton, "&Add"},
        {0x58010000, 64, 203, 40, 20, 104, kButton, "&Remove"},
        {0x58010000, 108, 203, 40, 20, 105, kButton, "&Post"},
        {0x50010000, 152, 203, 40, 20, 106, kButton, "&Close"},
    };
    const platform::ResourceEntry *dialog = Find(5, "ZELVANEDIALOG", 0);
    ASSERT_NE(dialog, nullptr);
    Reader r{dialog->data, dialog->size};
    // Skips the fixed part: two dwords, the control count and four 16-bit coordinates, 4 + 4 + 2 +
    // 8 = 18 bytes. The next word is the menu.
    r.at = 18;
    // Stops the test if a menu is present, because the texts after it would then be read from the
    // wrong place.
    ASSERT_EQ(r.word(), 0);
    // The texts vary in length, so they are read through rather than jumped over. With the values
    // of the header test, the class ends at 46, the caption at 88, the font size at 90 and the
    // face at 118.
    r.text();  // class
    r.text();  // caption
    r.word();  // font size
    r.text();  // face

    int index = 0;
    for (const Expected &want : kControls) {
        SCOPED_TRACE("control #" + std::to_string(++index) + " \"" + want.text + "\"");
        // Items start on a multiple of 4 counted from the start of the template. The first moves
        // from 118 to 120 and ends at 172, so the second needs no padding; that one ends at 198
        // and the third starts at 200.
        EXPECT_TRUE(r.alignToDword()) << "padding before the item is not zero";
        EXPECT_EQ(r.dword(), want.style) << "style";
        EXPECT_EQ(r.dword(), 0u) << "extended style";
        EXPECT_EQ(r.shortValue(), want.x) << "x";
        EXPECT_EQ(r.shortValue(), want.y) << "y";
        EXPECT_EQ(r.shortValue(), want.cx) << "width";
        EXPECT_EQ(r.shortValue(), want.cy) << "height";
        EXPECT_EQ(r.word(), want.id) << "ID";
        // The marker says that an atom follows in place of a class name, so the class takes
        // exactly two words.
        EXPECT_EQ(r.word(), 0xFFFF) << "class is an atom";
        EXPECT_EQ(r.word(), want.atom) << "class atom";
        EXPECT_EQ(Narrow(r.text()), want.text) << "text";
        // Creation data would lie between this word and the next item, and the loop has no step to
        // skip it.
        EXPECT_EQ(r.word(), 0) << "creation data size";
    }
    EXPECT_FALSE(r.overrun) << "the template ends before its last control";
    // Equality also rules out padding after the last control.
    EXPECT_EQ(r.at, dialog->size) << "bytes after the last control";
}

TEST(ProgramIcon, GroupNamesOne32x32SixteenColourImage) {
    const platform::ResourceEntry *group = Find(14, "QUILLFENICON", 0);
    ASSERT_NE(group, nullptr) << "no RT_GROUP_ICON named QUILLFENICON";
    // A 6-byte header and one 14-byte entry. A second image would add another 14 bytes.
    ASSERT_EQ(group->size, 6u + 14u);
    Reader r{group->data, group->size};
    EXPECT_EQ(r.word(), 0) << "reserved";
    EXPECT_EQ(r.word(), 1) << "type: icon";
    EXPECT_EQ(r.word(), 1) << "images";
    EXPECT_EQ(r.byte(), 32) << "width";
    EXPECT_EQ(r.byte(), 32) << "height";
    EXPECT_EQ(r.byte(), 16) << "colours";
    EXPECT_EQ(r.byte(), 0) << "reserved";
    EXPECT_EQ(r.word(), 1) << "planes";
    EXPECT_EQ(r.word(), 4) << "bits a pixel";
    EXPECT_EQ(r.dword(), 744u) << "image bytes";
    // This number leads from the group to the image, and is the id the next test looks up.
    EXPECT_EQ(r.word(), 1) << "RT_ICON id";
}

TEST(ProgramIcon, ImageOneIsAFourBitBitmapWithItsMask) {
    const platform::ResourceEntry *image = Find(3, nullptr, 1);
    ASSERT_NE(image, nullptr) << "no RT_ICON 1";
    // Has to stop the test on failure: the mask is read further down through a raw pointer,
    // without the reader's bounds check.
    ASSERT_EQ(image->size, 744u);
    Reader r{image->data, image->size};
    EXPECT_EQ(r.dword(), 40u) << "header size";
    EXPECT_EQ(r.dword(), 32u) << "width";
    // 32 rows of colour and 32 rows of mask are counted together.
    EXPECT_EQ(r.dword(), 64u) << "height: colour bitmap and mask";
    EXPECT_EQ(r.word(), 1) << "planes";
    EXPECT_EQ(r.word(), 4) << "bits a pixel";
    EXPECT_EQ(r.dword(), 0u) << "compression: none";

    // The standard 16-colour palette, as blue, green, red and a zero byte.
    const std::uint32_t kStandardPalette[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    // The fields read so far end at byte 20. The rest of the 40-byte header is passed over
    // unchecked, and the palette follows it.
    r.at = 40;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("palette entry " + std::to_string(i));
        // The table writes red in the high byte while the image stores blue first: 0x800000 is
        // stored as 00 00 80 00.
        EXPECT_EQ(r.byte(), kStandardPalette[i] & 0xFF) << "blue";
        EXPECT_EQ(r.byte(), (kStandardPalette[i] >> 8) & 0xFF) << "green";
        EXPECT_EQ(r.byte(), kStandardPalette[i] >> 16) << "red";
        EXPECT_EQ(r.byte(), 0) << "reserved";
    }

    // The picture must draw something and leave something transparent: a
    // mask of all ones or all zeros means the drawing was lost on the way.
    const unsigned char *mask = image->data + 40 + 64 + 512;
    int transparent = 0;
    for (int i = 0; i < 128; ++i) {
        // One bit a pixel, and a set bit counts as transparent. A row of 32 pixels fills 4 bytes,
        // so there are no padding bits to leave out of the count.
        for (int bit = 0; bit < 8; ++bit) transparent += (mask[i] >> bit) & 1;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 32 * 32);
}

}  // namespace
