// FLTK keys to virtual-key codes (keymap.h).
#include "keymap.h"

#include <FL/Enumerations.H>

namespace display::fltk {

namespace {

// Several FLTK keys may share one code, as both Shift keys give 0x10, so the table can be read
// from FLTK to Win32 but not back.
struct KeyPair {
    int fltk;
    int vk;
};

// Named keys. Values are Win32's VK_ codes.
constexpr KeyPair kNamedKeys[] = {
    {FL_BackSpace, 0x08}, {FL_Tab, 0x09},        {FL_Enter, 0x0D},     {FL_KP_Enter, 0x0D},
    {FL_Pause, 0x13},     {FL_Caps_Lock, 0x14},  {FL_Escape, 0x1B},    {FL_Page_Up, 0x21},
    {FL_Page_Down, 0x22}, {FL_End, 0x23},        {FL_Home, 0x24},      {FL_Left, 0x25},
    {FL_Up, 0x26},        {FL_Right, 0x27},      {FL_Down, 0x28},      {FL_Print, 0x2C},
    {FL_Insert, 0x2D},    {FL_Delete, 0x2E},     {FL_Meta_L, 0x5B},    {FL_Meta_R, 0x5C},
    {FL_Menu, 0x5D},      {FL_Num_Lock, 0x90},   {FL_Scroll_Lock, 0x91},
    {FL_Shift_L, 0x10},   {FL_Shift_R, 0x10},    {FL_Control_L, 0x11}, {FL_Control_R, 0x11},
    {FL_Alt_L, 0x12},     {FL_Alt_R, 0x12},
    {FL_KP + '*', 0x6A},  {FL_KP + '+', 0x6B},   {FL_KP + '-', 0x6D},  {FL_KP + '.', 0x6E},
    {FL_KP + '/', 0x6F},
    // The punctuation keys of the US layout (VK_OEM_1 .. VK_OEM_7).
    {';', 0xBA}, {'=', 0xBB}, {',', 0xBC}, {'-', 0xBD}, {'.', 0xBE}, {'/', 0xBF},
    {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
};

}  // namespace

int VirtualKeyOf(int key) {
    // Letter codes are the capitals' ASCII values. An unfolded 'q' (0x71) would pass for F2,
    // whereas folding makes it 0x51.
    if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
    if (key >= 'A' && key <= 'Z') return key;
    if (key >= '0' && key <= '9') return key;
    if (key == ' ') return 0x20;
    // Keypad keys are FL_KP plus their ASCII character, so keypad 7 leaves 7 after both
    // subtractions and gives 0x67, distinct from 0x37 of the main row.
    if (key >= FL_KP + '0' && key <= FL_KP + '9') return 0x60 + (key - FL_KP - '0');
    // Function keys count from FL_F + 1, hence the strict lower bound: F1 gives 0x70, F24 0x87.
    if (key > FL_F && key <= FL_F + 24) return 0x70 + (key - FL_F - 1);
    for (const KeyPair &pair : kNamedKeys) {
        if (pair.fltk == key) return pair.vk;
    }
    return 0;
}

}  // namespace display::fltk
