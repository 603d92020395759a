// Name comparison that folds ASCII letters and nothing else.
#include <gtest/gtest.h>

#include "kernel/ascii_text.h"

namespace {

TEST(SameTextIgnoringCase, FoldsAsciiLettersOnly) {
    struct Case {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"ZELVANE.EXE", "zelvane.exe", true},
        {"Button", "bUTTON", true},
        {"", "", true},
        {"EDIT", "EDITS", false},
        {"EDIT", "EDI", false},
        // Bytes next to the letters, whose codes differ by 32 as letters' do.
        {"@", "`", false},
        {"[", "{", false},
        {"^", "~", false},
        // Bytes above ASCII stand for themselves, whatever they look like.
        {"\xC9", "\xE9", false},
        {"\xE9", "\xE9", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::SameTextIgnoringCase(c.a, c.b), c.same) << '"' << c.a << "\" ~ \"" << c.b << '"';
}

}  // namespace
