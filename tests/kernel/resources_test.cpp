// Finding and reading the resources linked into the executable. The table is
// this test's own, as zelvane-rc would generate one.
#include <gtest/gtest.h>

#include <cstring>
#include <win32.h>

#include "kernel/resources.h"

namespace {
// The three arrays have different lengths (5, 2 and 1 bytes), so a size taken from the wrong entry
// shows up at once.
const unsigned char kDialog[] = {1, 2, 3, 4, 5};
const unsigned char kGroup[] = {9, 8};
const unsigned char kIcon[] = {7};
}  // namespace

namespace platform {
// Types 5, 14 and 3 are RT_DIALOG, RT_GROUP_ICON and RT_ICON. An entry has either a name with
// number 0 or, like the icon, a null name and a number.
const ResourceEntry kModuleResources[] = {
    {5, "ZELVANEDIALOG", 0, kDialog, sizeof kDialog},
    {14, "QUILLFENICON", 0, kGroup, sizeof kGroup},
    {3, nullptr, 1, kIcon, sizeof kIcon},
};
// Must equal the number of entries above, which are counted by hand.
const std::size_t kModuleResourceCount = 3;
}  // namespace platform

namespace {

TEST(FindResourceA, FindsByNameIgnoringCaseOrByNumber) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
        const unsigned char *data;  // nullptr: not found
        std::size_t size;
    } cases[] = {
        {"ZELVANEDIALOG", RT_DIALOG, kDialog, sizeof kDialog},
        {"zelvaneDialog", RT_DIALOG, kDialog, sizeof kDialog},
        {"QuillfenIcon", RT_GROUP_ICON, kGroup, sizeof kGroup},
        {MAKEINTRESOURCEA(1), RT_ICON, kIcon, sizeof kIcon},
        {"#1", "#3", kIcon, sizeof kIcon},
        {"ZELVANEDIALOG", RT_GROUP_ICON, nullptr, 0},  // right name, wrong type
        {"ZELVANEDIALO", RT_DIALOG, nullptr, 0},
        {"ZELVANEDIALOGS", RT_DIALOG, nullptr, 0},
        {MAKEINTRESOURCEA(2), RT_ICON, nullptr, 0},
        {"1", RT_ICON, nullptr, 0},  // a name, not the number
    };
    for (const Case &c : cases) {
        // A numbered resource carries its number in the pointer itself, so streaming
        // MAKEINTRESOURCEA(1) as text would read memory at address 1.
        const char *shown = IS_INTRESOURCE(c.name) ? "(number)" : c.name;
        HRSRC found = FindResourceA(nullptr, c.name, c.type);
        if (!c.data) {
            EXPECT_EQ(found, nullptr) << shown;
            continue;
        }
        ASSERT_NE(found, nullptr) << shown;
        // A null module and the executable's own handle must lead to the same entry.
        EXPECT_EQ(found, FindResourceA(GetModuleHandleA(nullptr), c.name, c.type));
        HGLOBAL loaded = LoadResource(nullptr, found);
        ASSERT_NE(loaded, nullptr) << shown;
        // This compares addresses, not bytes: the pointer must lead into the linked array itself,
        // so a copy with equal contents would fail.
        EXPECT_EQ(LockResource(loaded), c.data) << shown;
        EXPECT_EQ(SizeofResource(nullptr, found), c.size) << shown;
    }
}

TEST(FindResourceA, RefusesForeignHandles) {
    int local = 0;
    // The address of a local is valid memory but no entry of the table, so the calls must refuse
    // it by where it points, not just by a null check.
    HRSRC foreign = reinterpret_cast<HRSRC>(&local);
    EXPECT_EQ(LoadResource(nullptr, foreign), nullptr);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(&local)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, foreign), 0u);
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(&local), "ZELVANEDIALOG", RT_DIALOG), nullptr);
}

}  // namespace
