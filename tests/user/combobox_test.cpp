// The drop-down list combo box: its entries through messages, the user's
// keys and clicks on the closed field and on the open list.
//
// Geometry on the headless display: the field is 13 + 2 * 4 = 21 pixels
// high; the template's 41 pixels under it are the room of the open list,
// which has a 1-pixel frame and 13-pixel rows and shows on a popup surface
// of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <win32.h>

#include "kernel/code_page.h"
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
    // The open list's surface, or nothing.
    std::optional<display::SurfaceId> popup() {
        for (display::SurfaceId id : screen.liveSurfaces())
            if (screen.surface(id)->popup) return id;
        return std::nullopt;
    }
    // A click on row `row` of the open list, found when the script gets there.
    void clickRow(int row) {
        screen.clickWhere([this, row]() -> std::optional<display::Headless::Point> {
            std::optional<display::SurfaceId> id = popup();
            if (!id) return std::nullopt;
            return display::Headless::Point{20, 1 + row * kRowHeight + kRowHeight / 2, *id};
        });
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

TEST_F(ComboBoxTest, UnderUtf8TypeAheadFoldsEveryLetterAndTakesWholeCharacters) {
    platform::SetCodePage(CP_UTF8);
    makeCombo(0, {"\xC3\x84rger", "\xC3\x9C" "bersicht", "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", "ubahn"});
    std::vector<int> selected;
    auto note = [&] { screen.call([&] { selected.push_back(static_cast<int>(send(CB_GETCURSEL))); }); };
    screen.typeText("\xC3\xBC");  // ü: Übersicht
    note();
    screen.typeText("B");  // then "üB": still Übersicht
    note();
    screen.typeText("x");  // "übx" matches nothing: the selection stays
    note();
    play();
    EXPECT_EQ(selected, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(count(CBN_SELCHANGE), 1);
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
    // A click on the field drops the list on a popup of its own, under the
    // field and outside the window, which keeps only the field; a click on
    // its third row picks that entry.
    screen.click(kLeft + 20, kTop + kFieldHeight / 2, surface());
    screen.call([&] {
        EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
        RECT r;
        GetWindowRect(combo, &r);
        EXPECT_EQ(r.bottom - r.top, kFieldHeight);
        std::optional<display::SurfaceId> id = popup();
        ASSERT_TRUE(id);
        const display::Headless::Surface *list = screen.surface(*id);
        EXPECT_EQ(list->owner, surface());
        EXPECT_EQ((std::vector<int>{list->x, list->y, list->clientWidth, list->clientHeight}),
                  (std::vector<int>{kLeft, kTop + kFieldHeight, kWidth, 2 + 3 * kRowHeight}));
        EXPECT_TRUE(screen.painted(*id, "beta"));
        EXPECT_TRUE(screen.painted(*id, "delta"));
        EXPECT_FALSE(screen.painted(*id, "epsilon"));  // below the third row
        notices.clear();
    });
    clickRow(2);
    screen.call([&] {
        EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        EXPECT_FALSE(popup());
        EXPECT_EQ(count(CBN_SELCHANGE), 1);
        EXPECT_EQ(count(CBN_CLOSEUP), 1);
    });
    play();
    // The list opened with "beta", the entry chosen, at its top: its third row was "delta".
    EXPECT_EQ(send(CB_GETCURSEL), 3);
}

TEST_F(ComboBoxTest, ThePointerOverTheOpenListMovesItsHighlightAndTheWheelScrollsIt) {
    makeCombo();
    // The parent's points, which the open list's grab takes as its own.
    const int listTop = kTop + kFieldHeight + 1;
    auto rowY = [&](int row) { return listTop + row * kRowHeight + kRowHeight / 2; };
    // The entries the open list paints highlighted, and all it paints.
    auto highlighted = [&]() {
        std::vector<std::string> texts;
        for (const auto &t : screen.surface(*popup())->lastFrame)
            if (t.color == display::kHighlightText) texts.push_back(t.text);
        return texts;
    };
    screen.call([&] { send(CB_SETCURSEL, 0); });
    screen.key(VK_F4);
    screen.mouse(display::Event::Kind::MouseMove, kLeft + 20, rowY(2), display::Event::Button::Left, surface());
    screen.call([&] {
        ASSERT_TRUE(popup());
        EXPECT_EQ(highlighted(), std::vector<std::string>{"gamma"});
        EXPECT_EQ(send(CB_GETCURSEL), 0);  // a highlight, not yet a choice
        EXPECT_EQ(count(CBN_SELCHANGE), 0);
    });
    // A notch towards the user scrolls three entries, as far as the list goes.
    screen.wheel(kLeft + 20, rowY(1), -WHEEL_DELTA, surface());
    screen.call([&] {
        ASSERT_TRUE(popup());
        EXPECT_TRUE(screen.painted(*popup(), "epsilon"));
        EXPECT_FALSE(screen.painted(*popup(), "alpha"));
        EXPECT_TRUE(send(CB_GETDROPPEDSTATE));
    });
    // Its rows are gamma, delta, epsilon now: the pointer on the last, and
    // Enter picks it.
    screen.mouse(display::Event::Kind::MouseMove, kLeft + 20, rowY(2), display::Event::Button::Left, surface());
    screen.call([&] { EXPECT_EQ(highlighted(), std::vector<std::string>{"epsilon"}); });
    screen.key(VK_RETURN, '\r');
    screen.call([&] {
        EXPECT_FALSE(send(CB_GETDROPPEDSTATE));
        EXPECT_EQ(send(CB_GETCURSEL), 4);
        EXPECT_EQ(count(CBN_SELCHANGE), 1);
    });
    play();
}

TEST_F(ComboBoxTest, TheOpenListTakesEveryClickAndAClickOutsideClosesItAsEsc) {
    using Kind = display::Event::Kind;
    using Button = display::Event::Button;
    makeCombo();
    struct Mouse {
        Kind kind;
        int x, y;  // in the parent's client pixels: the list's rows start at y = 32
        Button button = Button::Left;
    };
    const int row0 = kTop + kFieldHeight + 1 + kRowHeight / 2;
    const int field = kTop + kFieldHeight / 2;
    struct Case {
        const char *what;
        std::vector<Mouse> mouse;
        int selected;  // the list opened on entry 1 and Down moved it to 2
        int closeUps;
    } cases[] = {
        {"a click on the parent", {{Kind::MouseDown, 300, 200}, {Kind::MouseUp, 300, 200}}, 1, 1},
        {"the right button outside", {{Kind::MouseDown, 300, 200, Button::Right}, {Kind::MouseUp, 300, 200, Button::Right}}, 1, 1},
        {"a click on the field", {{Kind::MouseDown, kLeft + 20, field}, {Kind::MouseUp, kLeft + 20, field}}, 2, 1},
        {"a click on the list's first row", {{Kind::MouseDown, kLeft + 20, row0}, {Kind::MouseUp, kLeft + 20, row0}}, 0, 1},
        {"on the list's frame", {{Kind::MouseDown, kLeft + 20, kTop + kFieldHeight}}, 2, 0},
    };
    for (const Case &c : cases) {
        screen.call([&] {
            send(CB_SETCURSEL, 1);
            notices.clear();
        });
        screen.key(VK_F4);
        screen.key(VK_DOWN);
        for (const Mouse &m : c.mouse) screen.mouse(m.kind, m.x, m.y, m.button, surface());
        screen.call([&] {
            EXPECT_EQ(send(CB_GETCURSEL), c.selected) << c.what;
            EXPECT_EQ(count(CBN_CLOSEUP), c.closeUps) << c.what;
            EXPECT_EQ(static_cast<bool>(popup()), c.closeUps == 0) << c.what;
            EXPECT_EQ(GetFocus(), combo) << c.what;
            if (popup()) send(CB_SHOWDROPDOWN, FALSE);
        });
    }
    // A press on the field dragged onto the third row and let go there picks it.
    screen.mouse(Kind::MouseDown, kLeft + 20, field, Button::Left, surface());
    screen.mouse(Kind::MouseMove, kLeft + 20, row0 + 2 * kRowHeight, Button::Left, surface());
    screen.mouse(Kind::MouseUp, kLeft + 20, row0 + 2 * kRowHeight, Button::Left, surface());
    screen.call([&] {
        EXPECT_FALSE(popup());
        EXPECT_EQ(send(CB_GETCURSEL), 2);  // rows 0 to 2 showed entries 0 to 2
    });
    play();

    // The press on an entry closes the list; the release, on the list's
    // surface already gone, still ends the press.
    send(CB_SHOWDROPDOWN, TRUE);
    std::optional<display::SurfaceId> list = popup();
    ASSERT_TRUE(list);
    screen.mouse(Kind::MouseDown, 20, 1 + kRowHeight / 2, Button::Left, *list);
    screen.mouse(Kind::MouseUp, 20, 1 + kRowHeight / 2, Button::Left, *list);
    play();
    EXPECT_EQ(send(CB_GETCURSEL), 0);
    EXPECT_GE(GetKeyState(0x01), 0) << "the left button is up";  // VK_LBUTTON
}

TEST_F(ComboBoxTest, TheListFitsItsEntriesOpensAboveWithNoRoomBelowAndGoesWithTheWindow) {
    // A parent at the screen's foot: the list has no room under the field.
    DestroyWindow(parent);
    const int y = display::Headless::kScreenHeight - 40;
    parent = user::createWindow(user::findClass("ControlTestParent"), "low", WS_POPUP | WS_VISIBLE, 0,
                                {0, y, 400, y + 40}, nullptr, 0);
    makeCombo(0, {"one", "two"});
    send(CB_SHOWDROPDOWN, TRUE);
    std::optional<display::SurfaceId> id = popup();
    ASSERT_TRUE(id);
    const display::Headless::Surface *list = screen.surface(*id);
    EXPECT_EQ(list->clientHeight, 2 + 2 * kRowHeight);  // two entries, two rows
    EXPECT_EQ(list->y, y + kTop - list->clientHeight);   // right above the field
    // A list with no entries still shows one empty row.
    send(CB_SHOWDROPDOWN, FALSE);
    send(CB_RESETCONTENT);
    send(CB_SHOWDROPDOWN, TRUE);
    ASSERT_TRUE(popup());
    EXPECT_EQ(screen.surface(*popup())->clientHeight, 2 + kRowHeight);
    // The focus leaving closes it; the window going closes it too.
    SetFocus(combo);
    send(CB_SHOWDROPDOWN, TRUE);
    SetFocus(parent);
    EXPECT_FALSE(popup());
    send(CB_SHOWDROPDOWN, TRUE);
    DestroyWindow(combo);
    EXPECT_FALSE(popup());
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

// A sorted combo box keeps the list box's order: letters fold to small
// ones, so '_' and its neighbours go before every letter; equals keep the
// order they came in, after each other.
TEST_F(ComboBoxTest, SortedEntriesGoInTheListBoxsOrder) {
    const std::vector<const char *> table = {"b", "_a", "B", "alpha", "[x", "Alpha", "z", "`q", "\xe9t\xe9",
                                             "a", "Zeta", "al", "~"};
    makeCombo(CBS_SORT, table);
    HWND list = user::createWindow(user::findClass("LISTBOX"), "", WS_CHILD | LBS_SORT, 0, {0, 0, 50, 50}, parent, 201);
    ASSERT_NE(list, nullptr);
    for (const char *item : table) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    std::vector<std::string> combined, listed;
    for (int i = 0; i < static_cast<int>(send(CB_GETCOUNT)); ++i) combined.push_back(entry(i));
    for (int i = 0; i < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i) {
        char text[16] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        listed.push_back(text);
    }
    EXPECT_EQ(combined, listed);
    auto at = [&](const char *text) { return std::find(combined.begin(), combined.end(), text) - combined.begin(); };
    EXPECT_LT(at("_a"), at("a"));
    EXPECT_LT(at("`q"), at("a"));
    EXPECT_LT(at("b"), at("B"));  // equals in the order they came
    EXPECT_LT(at("Zeta"), at("~"));
}

}  // namespace
