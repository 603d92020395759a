// test_resources.h: the dialog templates and icon the layer's tests find
// through FindResourceA, and the builder that makes template bytes.
#pragma once

#include <string>
#include <vector>

#include <win32.h>

namespace user_test {

struct ItemSpec {
    int id;
    unsigned atom;  // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box
    std::string text;
    DWORD style;
    short x, y, cx, cy;
};

struct DialogSpec {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string className;  // empty: the dialog manager's own class
    std::string title;
    std::vector<ItemSpec> items;
};

std::vector<unsigned char> buildTemplate(const DialogSpec &request);

// "TESTDIALOG": a label "&Name:", buttons "&First", "&Second" (disabled),
// a label "plain", "&Third", "OK" (the default), and "&Hidden" (not shown).
// "RECORDEDDIALOG" is the same in the class kRecorderClass, and
// "SMALLEXTRADIALOG" in kSmallExtraClass. "TESTICON" is a 32 x 32 icon.
DialogSpec keyboardDialogSpec();
inline constexpr int kNameLabel = 10, kFirst = 11, kSecond = 12, kPlainLabel = 13, kThird = 14,
                     kHidden = 16;
inline const char kRecorderClass[] = "RECORDER";
inline const char kSmallExtraClass[] = "SMALLEXTRA";

}  // namespace user_test
