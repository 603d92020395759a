// The drop-down list combo box: its entries through messages, the user's
// keys and clicks on the closed field and on the open list.
//
// Geometry on the headless display: the field is 13 + 2 * 4 = 21 pixels
// high; under it the open list has a 1-pixel frame and 13-pixel rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win32.h>

#include "layer_fixture.h"

namespace {

constexpr int kComboId = 200;
constexpr int kLeft = 10, kTop = 10, kWidth = 150, kHeight = 21 + 2 + 3 * 13;
constexpr int kFieldHeight = 21;
constexpr int kRowHeight = display::Headless::kLineHeight;

using user_test::notices;

int count(int code) {
    int n = 0;
    for (int c : notices) n += c == code;
    return n;
}

class ComboBoxTest : public user_test::ControlTest {
protected:
    ComboBoxTest() : ControlTest(kComboId) {}

    void makeCombo(DWORD style = 0, std::vector<const char *> items = {"alpha", "beta", "gamma", "delta", "epsilon"}) {
        combo = user::createWindow(user::findClass("COMBOBOX"), "",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | style, 0,
                                   {kLeft, kTop, kLeft + kWidth, kTop + kHeight}, parent, kComboId);
        ASSERT_NE(combo, nullptr);
        for (const char *item : items) send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(combo, message, wParam, lParam);
    }
    std::string entry(int index) {
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(send(CB_GETLBTEXTLEN, index), 0)) + 1, '\0');
        send(CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        return text.c_str();
    }
    void play() {
        SetFocus(combo);
        LayerTest::play(parent);
    }

    HWND combo = nullptr;
};

TEST_F(ComboBoxTest, KeysOnTheClosedFieldMoveTheSelectionAndReportEachChange) {
    makeCombo();
    struct Case {
        int selected;
        int vk;
        int expected;
        bool reported;
    } cases[] = {
        {-1, VK_DOWN, 0, true}, {0, VK_DOWN, 1, true},  {1, VK_UP, 0, true},     {0, VK_UP, 0, false},
        {4, VK_DOWN, 4, false}, {2, VK_HOME, 0, true},  {2, VK_END, 4, true},    {0, VK_NEXT, 4, true},
        {4, VK_PRIOR, 0, true}, {1, VK_RIGHT, 2, true}, {2, VK_LEFT, 1, true},
    };
    for (const Case &c : cases) {
        screen.call([&] {
            send(CB_SETCURSEL, static_cast<WPARAM>(c.selected));
            notices.clear();
        });
        screen.key(c.vk);
        screen.call([&] {
            EXPECT_EQ(send(CB_GETCURSEL), c.expected) << "key " << c.vk << " from " << c.selected;
            EXPECT_EQ(count(CBN_SELCHANGE), c.reported ? 1 : 0) << "key " << c.vk << " from " << c.selected;
            EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        });
    }
    // A typed letter selects the next entry that starts with it.
    screen.call([&] { send(CB_SETCURSEL, 0); });
    screen.type('e');
    screen.call([&] { EXPECT_EQ(entry(static_cast<int>(send(CB_GETCURSEL))), "epsilon"); });
    play();
}

TEST_F(ComboBoxTest, TheListDropsOnF4AltDownAndAClickAndEscPutsTheEntryBack) {
    makeCombo();
    screen.call([&] { send(CB_SETCURSEL, 1); });
    screen.key(VK_F4);
    screen.call([&] { EXPECT_TRUE(send(CB_GETDROPPEDSTATE)); });
    screen.key(VK_DOWN);
    screen.key(VK_DOWN);
    screen.call([&] { EXPECT_EQ(send(CB_GETCURSEL), 3); });
    screen.key(VK_ESCAPE, 0x1B);  // the open list's, not the dialog's
    screen.call([&] {
        EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        EXPECT_EQ(send(CB_GETCURSEL), 1);
    });
    screen.key(VK_DOWN, 0, {false, false, true});  // Alt+Down
    screen.key(VK_DOWN);
    screen.key(VK_RETURN, '\r');
    screen.call([&] {
        EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        EXPECT_EQ(send(CB_GETCURSEL), 2);
    });
    // A click on the field drops the list; a click on its third row picks
    // that entry.
    screen.click(kLeft + 20, kTop + kFieldHeight / 2);
    screen.call([&] {
        EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
        notices.clear();
    });
    screen.click(kLeft + 20, kTop + kFieldHeight + 1 + 2 * kRowHeight + kRowHeight / 2);
    screen.call([&] {
        EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        EXPECT_EQ(count(CBN_SELCHANGE), 1);
        EXPECT_EQ(count(CBN_CLOSEUP), 1);
    });
    play();
    // The list opened with "beta", the entry chosen, at its top: its third row was "delta".
    EXPECT_EQ(send(CB_GETCURSEL), 3);
}

TEST_F(ComboBoxTest, SortedEntriesAndTheSelectionByMessage) {
    makeCombo(CBS_SORT, {"pear", "Apple", "fig"});
    EXPECT_EQ(entry(0), "Apple");
    EXPECT_EQ(entry(1), "fig");
    EXPECT_EQ(entry(2), "pear");
    EXPECT_EQ(send(CB_GETCOUNT), 3);
    EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(CB_SETCURSEL, 3), CB_ERR);  // beyond the last: nothing selected
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 7), CB_ERR);
    send(CB_RESETCONTENT);
    EXPECT_EQ(send(CB_GETCOUNT), 0);
    screen.key(VK_DOWN);  // an empty list takes keys and does nothing
    play();
    EXPECT_EQ(send(CB_GETCURSEL), CB_ERR);
}

}  // namespace
