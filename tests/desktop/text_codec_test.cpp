// Code-page bytes to UTF-8 and back, and FLTK keys to virtual keys: no byte
// may be dropped or changed into another character on its way to the screen.
#include <gtest/gtest.h>

#include "keymap.h"
#include "text_codec.h"

namespace display::fltk {
namespace {

TEST(TextCodec, BytesBecomeUtf8) {
    struct Case {
        const char *bytes;
        const char *utf8;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Caf\xE9", "Caf\xC3\xA9"},                        // a lone Windows-1252 byte
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // valid UTF-8 stays
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},            // the euro sign and Y with diaeresis
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},                  // undefined bytes keep their number
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // an overlong form is two bytes
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is three bytes
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},              // a sequence cut short
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // past U+10FFFF
    };
    for (const Case &c : cases) EXPECT_EQ(BytesToUtf8(c.bytes), c.utf8) << c.bytes;
    EXPECT_EQ(BytesToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string utf8 = BytesToUtf8(std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(TypedCharToByte(utf8), byte) << byte;
    }
}

TEST(TextCodec, TypedTextBecomesOneByteOrNone) {
    EXPECT_EQ(TypedCharToByte(""), 0);
    EXPECT_EQ(TypedCharToByte("ab"), 0);
    EXPECT_EQ(TypedCharToByte("\xE2\x82\xAC"), 0x80);  // euro
    EXPECT_EQ(TypedCharToByte("\xE2\x82\xAD"), 0);     // kip sign: not in the code page
}

// FLTK's key numbers (the X keysyms), written out so that the tests need no
// FLTK header.
constexpr int FL_Tab = 0xff09, FL_Enter = 0xff0d, FL_KP_Enter = 0xff8d, FL_Escape = 0xff1b, FL_Home = 0xff50,
              FL_End = 0xff57, FL_Up = 0xff52, FL_Down = 0xff54, FL_F = 0xffbd, FL_KP = 0xff80, FL_Alt_L = 0xffe9,
              FL_Shift_R = 0xffe2, FL_Control_L = 0xffe3;

TEST(KeyMap, FltkKeysBecomeVirtualKeys) {
    struct Case {
        int fltk;
        int vk;
    } cases[] = {
        {'a', 'A'},      {'z', 'Z'},         {'7', '7'},       {' ', 0x20},     {FL_Tab, 0x09},
        {FL_Enter, 0x0D}, {FL_KP_Enter, 0x0D}, {FL_Escape, 0x1B}, {FL_Home, 0x24}, {FL_End, 0x23},
        {FL_Up, 0x26},   {FL_Down, 0x28},    {FL_F + 4, 0x73}, {FL_F + 10, 0x79}, {FL_Alt_L, 0x12},
        {FL_Shift_R, 0x10}, {FL_Control_L, 0x11}, {FL_KP + '3', 0x63}, {';', 0xBA}, {0xFE03, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(VirtualKeyOf(c.fltk), c.vk) << std::hex << c.fltk;
}

}  // namespace
}  // namespace display::fltk
