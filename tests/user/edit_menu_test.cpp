// The popup menu and the edit control's context menu and clipboard: the
// menu by keys and by mouse, each item's state and effect, and the line ends
// of text given to and taken from the desktop.
//
// Geometry on the headless display: bytes are 6 pixels wide and lines 13
// high, so a menu item is 19 pixels high, a separator 8, inside a frame of
// 3; the edit box's text starts 4 pixels in from its left and 2 from its top.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <win32.h>

#include "layer_fixture.h"

namespace {

constexpr int kEditId = 102;
// The height holds exactly three text lines: 2 pixels above, 2 below and 3 * 13 between, 43 in
// all. Expected caret and click points are worked out from kLeft and kTop, so moving the box moves
// them too.
constexpr int kLeft = 10, kTop = 10, kWidth = 84, kHeight = 2 * 2 + 3 * 13;
constexpr DWORD kWritable = WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
constexpr DWORD kReadOnly = kWritable | ES_READONLY;
constexpr int kFrame = 3, kItemHeight = 19, kSeparatorHeight = 8;
const display::KeyModifiers kShift{true, false, false};
const display::KeyModifiers kCtrl{false, true, false};

// A menu item as painted: its text without the '&' and how it looks.
enum class Look { Normal, Greyed, Highlighted, Missing };

// Input is scripted ahead: screen.key, mouse and type queue events, and screen.call queues a check
// that runs between them. Nothing happens until TrackPopupMenu or play() works through the queue,
// so a check on an open menu has to sit in a screen.call, before the event that closes that menu.
class MenuTest : public user_test::ControlTest {
protected:
    MenuTest() : ControlTest(kEditId) {}

    // ASSERT_NE needs a function that returns void, so the new window is handed over through the
    // member `edit`. Tests that make several boxes destroy each before making the next, as they
    // share kEditId.
    void makeEdit(const char *text, DWORD style) {
        edit = user::createWindow(user::findClass("EDIT"), "", WS_CHILD | WS_VISIBLE | style, 0,
                                  {kLeft, kTop, kLeft + kWidth, kTop + kHeight}, parent, kEditId);
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(edit, text);
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(edit, message, wParam, lParam);
    }
    std::string text() {
        // WM_GETTEXTLENGTH leaves out the closing NUL while the size given to WM_GETTEXT includes
        // it, hence the extra byte. Returning c_str() then drops that byte from the result.
        std::string buffer(static_cast<size_t>(send(WM_GETTEXTLENGTH)) + 1, '\0');
        send(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        return buffer.c_str();
    }
    // Reads both ends through pointers, since the message's return value has just 16 bits for
    // each. The end is one past the last selected byte, and equal ends mean a bare caret. A CR LF
    // counts as two.
    std::pair<DWORD, DWORD> selection() {
        DWORD start = 0, end = 0;
        send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    // Scripted keys go to the window with the focus, so the edit box takes it before the queue is
    // played. The base class's play must be named in full because this one hides it.
    void play() {
        SetFocus(edit);
        LayerTest::play(parent);
    }

    // The open popup menu's surface, or nothing.
    std::optional<display::SurfaceId> popup() {
        // A hidden popup surface can still be among the live ones, so the show state is tested as
        // well. Without that test a closed menu could count as open.
        for (display::SurfaceId id : screen.liveSurfaces())
            if (screen.surface(id)->popup && screen.surface(id)->state != display::ShowState::Hidden) return id;
        return std::nullopt;
    }
    // How the open menu shows an item.
    Look look(const std::string &label) {
        // Works from the text runs of the menu's last painted frame, matching the whole label and
        // telling the state by colour. Grey wins over highlight and highlight over normal,
        // whatever order the runs come in. A label painted in some other colour stays Missing.
        std::optional<display::SurfaceId> id = popup();
        if (!id) return Look::Missing;
        Look found = Look::Missing;
        for (const auto &t : screen.surface(*id)->lastFrame) {
            if (t.text != label) continue;
            if (t.color == display::kGrayText) return Look::Greyed;
            if (t.color == display::kHighlightText) found = Look::Highlighted;
            if (t.color == display::kWindowText && found == Look::Missing) found = Look::Normal;
        }
        return found;
    }
    // The labels of the open menu's items that are not greyed.
    std::set<std::string> enabledItems() {
        std::set<std::string> enabled;
        // A label that is not painted counts as not enabled, just like a greyed one, so with no
        // menu open the set is empty. An item added to the edit menu has to be added here to be
        // seen by the tests.
        for (const char *label : {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"})
            if (look(label) == Look::Normal || look(label) == Look::Highlighted) enabled.insert(label);
        return enabled;
    }
    // The middle of the item at `index` of a menu whose items are `heights` high.
    static int itemY(int index, const std::vector<int> &heights) {
        // The result is relative to the menu's own surface, and separators count as items. For
        // index 3 of kTestMenuHeights: 3 + 19 + 19 + 8 = 49, plus 19 / 2 = 9, gives 58, the middle
        // of "Three".
        int y = kFrame;
        for (int i = 0; i < index; ++i) y += heights[static_cast<size_t>(i)];
        return y + heights[static_cast<size_t>(index)] / 2;
    }

    HWND edit = nullptr;
};

// ---- The popup menu -----------------------------------------------------------------

// One, Two (greyed), a separator, Three, Four and Five: Four and Five share
// their letter.
const std::vector<int> kTestMenuHeights = {kItemHeight, kItemHeight, kSeparatorHeight, kItemHeight, kItemHeight,
                                           kItemHeight};

// The order of items must match kTestMenuHeights, or the mouse tests hit the wrong ones. Ids start
// at 1 because TrackPopupMenu returns 0 when nothing is chosen. "Three" is marked at its h, as
// "Two" already has the T. The caller destroys the menu.
HMENU TestMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "&One");
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 2, "&Two");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 3, "T&hree");
    AppendMenuA(menu, MF_STRING, 4, "&Four");
    AppendMenuA(menu, MF_STRING, 5, "&Five");
    return menu;
}

TEST_F(MenuTest, PopupMenuFollowsTheKeys) {
    // One key press: the virtual key and the character it types, 0 for keys such as the arrows
    // that type none. Letters choose items by the character.
    struct Key {
        int vk;
        unsigned char ch;
    };
    const Key down{VK_DOWN, 0}, up{VK_UP, 0}, enter{VK_RETURN, '\r'}, esc{VK_ESCAPE, 0x1B};
    // A greyed item is passed through by the arrows and not skipped, unlike the separator: Down
    // three times goes One, Two, Three, so Enter gives 3. Likewise T highlights Two, and one Down
    // from there reaches Three. For F typed twice the highlight goes from Four to Five, and Enter
    // then gives 5.
    struct Case {
        const char *what;
        std::vector<Key> keys;
        UINT chosen;
    } cases[] = {
        {"Down, Enter", {down, enter}, 1},
        {"past the separator", {down, down, down, enter}, 3},
        {"Up from nothing goes to the last", {up, enter}, 5},
        {"Down wraps round", {up, down, enter}, 1},
        {"Home and End", {{VK_END, 0}, {VK_HOME, 0}, enter}, 1},
        {"Enter on a greyed item chooses nothing", {down, down, enter, esc}, 0},
        {"a letter of one item chooses it", {{'H', 'h'}}, 3},
        {"the letter of a greyed item only highlights it", {{'T', 't'}, down, enter}, 3},
        {"a letter two items share highlights them in turn", {{'F', 'f'}, {'F', 'f'}, enter}, 5},
        {"Esc", {esc}, 0},
        {"Alt", {{VK_MENU, 0}}, 0},
        {"Enter with nothing highlighted", {enter}, 0},
    };
    for (const Case &c : cases) {
        HMENU menu = TestMenu();
        // The keys must be queued before the call below, which runs the menu and returns only once
        // it has closed.
        for (const Key &k : c.keys) screen.key(k.vk, k.ch);
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), static_cast<BOOL>(c.chosen))
            << c.what;
        // An unused event would mean the menu closed too early. This is what shows that Enter on
        // the greyed item leaves the menu open: the Esc after it must still be needed.
        EXPECT_TRUE(screen.scriptDone()) << c.what;
        EXPECT_FALSE(popup()) << c.what;
        DestroyMenu(menu);
    }
    // A Latin-1 letter typed in small marks its capital, as in a dialog.
    HMENU accented = CreatePopupMenu();
    AppendMenuA(accented, MF_STRING, 1, "&One");
    // The mark stands before the middle letter. No Enter is scripted, so the letter alone has to
    // choose the item, and the result is its id 7 and not its position.
    AppendMenuA(accented, MF_STRING, 7, "\xc9&\xc9t\xc9");
    screen.key(0xDE, 0xE9);
    EXPECT_EQ(TrackPopupMenu(accented, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), 7);
    DestroyMenu(accented);
    EXPECT_TRUE(screen.failures().empty());
}

TEST_F(MenuTest, PopupMenuFollowsTheMouse) {
    using Kind = display::Event::Kind;
    using Button = display::Event::Button;
    // One mouse event. With `item` at 0 or more, y comes from itemY and the y given here is
    // ignored. The index counts the separator, so 3 is "Three" and 4 is "Four". The default x of
    // 20 lies well inside the 82-pixel-wide menu.
    struct Mouse {
        Kind kind;
        int item;  // -1: the point given instead
        Button button = Button::Left;
        int x = 20, y = 0;
        bool onOwner = false;  // on the owner's surface rather than the menu's
    };
    const Mouse pressOne{Kind::MouseDown, 0}, releaseOne{Kind::MouseUp, 0};
    // In the two cases that click a greyed item or the separator, the click must leave the menu
    // open, so a press outside follows to end it. That press is tried both on the owner's surface
    // and on the menu's own, where x = -4 lies left of its edge.
    struct Case {
        const char *what;
        std::vector<Mouse> events;
        UINT chosen;
    } cases[] = {
        {"a click", {pressOne, releaseOne}, 1},
        {"pressed on one, released on another", {pressOne, {Kind::MouseMove, 3}, {Kind::MouseUp, 3}}, 3},
        {"the right button", {{Kind::MouseDown, 4, Button::Right}, {Kind::MouseUp, 4, Button::Right}}, 4},
        {"a greyed item, then outside",
         {{Kind::MouseDown, 1}, {Kind::MouseUp, 1}, {Kind::MouseDown, -1, Button::Left, 5, 5, true}}, 0},
        {"the separator, then outside it on its own surface",
         {{Kind::MouseDown, 2}, {Kind::MouseUp, 2}, {Kind::MouseDown, -1, Button::Left, -4, 30}}, 0},
        {"a press outside with the right button", {{Kind::MouseDown, -1, Button::Right, 300, 200, true}}, 0},
    };
    for (const Case &c : cases) {
        HMENU menu = TestMenu();
        for (const Mouse &m : c.events) {
            int y = m.item >= 0 ? itemY(m.item, kTestMenuHeights) : m.y;
            // The menu's surface does not exist yet while the script is written, so its events are
            // queued with kNoSurface in place of an id.
            screen.mouse(m.kind, m.x, y, m.button, m.onOwner ? surface() : display::kNoSurface);
        }
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), static_cast<BOOL>(c.chosen))
            << c.what;
        EXPECT_TRUE(screen.scriptDone()) << c.what;
        DestroyMenu(menu);
    }
    EXPECT_TRUE(screen.failures().empty());
}

TEST_F(MenuTest, PopupMenuShowsOverItsOwnerWithGreyedAndHighlightedItems) {
    HMENU menu = TestMenu();
    screen.key(VK_DOWN);
    // Runs while TrackPopupMenu below is still waiting, between the Down and the Esc, so the menu
    // is seen open with its first item highlighted. A failed ASSERT leaves only this lambda; the
    // Esc still follows and closes the menu.
    screen.call([&] {
        std::optional<display::SurfaceId> id = popup();
        ASSERT_TRUE(id);
        const display::Headless::Surface *s = screen.surface(*id);
        EXPECT_EQ(s->owner, surface());
        EXPECT_FALSE(s->closeBox);
        EXPECT_EQ(std::make_pair(s->x, s->y), std::make_pair(50, 60));
        // Frame, text indents and the widest of the 40-pixel minimum and the texts.
        EXPECT_EQ(s->clientWidth, 2 * kFrame + 2 * 18 + 40);
        // 2 * 3 of frame, five items of 19 and one separator of 8 make 109. The width above comes
        // to 6 + 36 + 40 = 82, since "Three", the widest text, takes just 30 pixels.
        EXPECT_EQ(s->clientHeight, 2 * kFrame + 5 * kItemHeight + kSeparatorHeight);
        EXPECT_EQ(look("One"), Look::Highlighted);
        EXPECT_EQ(look("Two"), Look::Greyed);
        EXPECT_EQ(look("Three"), Look::Normal);
    });
    screen.key(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), 0);
    EXPECT_FALSE(popup());
    // Without TPM_RETURNCMD the choice reaches the owner as a command.
    screen.key(VK_DOWN);
    screen.key(VK_RETURN, '\r');
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 50, 60, 0, parent, nullptr));
    MSG msg;
    // The quit message is a way out: GetMessageA hands over posted messages before it. If no
    // command had been posted, the call would return FALSE and fail the test instead of waiting.
    screen.call([] { PostQuitMessage(0); });
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.hwnd, parent);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(msg.wParam), 1);
    EXPECT_TRUE(DestroyMenu(menu));
    // A destroyed handle has to be refused from here on, both by a second DestroyMenu and by
    // AppendMenuA.
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "gone"));
}

TEST_F(MenuTest, PopupMenuGrowsWithTheDpi) {
    // Twice the resolution, twice the font: every part of the menu doubles.
    screen.setDpi(192);
    HMENU menu = TestMenu();
    screen.call([&] {
        std::optional<display::SurfaceId> id = popup();
        ASSERT_TRUE(id);
        EXPECT_EQ(screen.surface(*id)->clientWidth, 2 * (2 * kFrame + 2 * 18 + 40));
        // Twice the 109 pixels of the usual height, 218; the width above is twice 82, 164.
        EXPECT_EQ(screen.surface(*id)->clientHeight, 2 * (2 * kFrame + 5 * kItemHeight + kSeparatorHeight));
    });
    screen.key(VK_ESCAPE);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 60, 0, parent, nullptr), 0);
    DestroyMenu(menu);
}

// ---- The edit control's context menu ---------------------------------------------------------

TEST_F(MenuTest, EditMenuOpensOnRightClickShiftF10AndTheMenuKey) {
    makeEdit("some text", kWritable);
    // The parent's client area starts at the screen's origin. A right click
    // opens the menu at its point; a key below the caret (at the text's start).
    const int caretX = kLeft + 4, belowCaretY = kTop + 2 + 13;
    // `open` queues the input that brings up the menu, and x and y are where its top left corner
    // must then be. For the two keys that is 14, 25: the caret's x and the bottom of the first
    // text line.
    struct Case {
        const char *what;
        std::function<void()> open;
        int x, y;
    } cases[] = {
        {"right click", [&] { screen.rightClick(kLeft + 30, kTop + 8, surface()); }, kLeft + 30, kTop + 8},
        {"Shift+F10", [&] { screen.key(VK_F10, 0, kShift); }, caretX, belowCaretY},
        {"Menu key", [&] { screen.key(VK_APPS); }, caretX, belowCaretY},
    };
    for (const Case &c : cases) {
        c.open();
        // The check runs later, in play() after the loop, and refers to `c`. That works because
        // `c` names an element of `cases`, which lives to the end of the test.
        screen.call([&] {
            std::optional<display::SurfaceId> id = popup();
            ASSERT_TRUE(id) << c.what;
            EXPECT_EQ(std::make_pair(screen.surface(*id)->x, screen.surface(*id)->y), std::make_pair(c.x, c.y))
                << c.what;
            EXPECT_EQ(look("Select All"), Look::Normal) << c.what;
        });
        screen.key(VK_ESCAPE, 0x1B);
        // Checks that this menu is gone before the next case opens its own; otherwise popup()
        // could find the old one.
        screen.call([&] { EXPECT_FALSE(popup()) << c.what; });
    }
    play();
    EXPECT_EQ(text(), "some text");
}

// In a one-line box slid sideways, the menu opens below the caret where it
// is shown, not where it would be without the slide.
TEST_F(MenuTest, AKeyOpensTheMenuAtTheCaretOfASlidLine) {
    // The 38 bytes take 228 pixels and the field shows 76, so End slides the line.
    makeEdit("a line far longer than the box is wide", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    screen.key(VK_END);
    for (int i = 0; i < 5; ++i) screen.key(VK_LEFT);  // back into the line, which stays slid
    screen.key(VK_F10, 0, kShift);
    screen.call([&] {
        std::optional<display::SurfaceId> id = popup();
        ASSERT_TRUE(id);
        // Five characters left of the box's right edge, not at it.
        EXPECT_GT(screen.surface(*id)->x, kLeft);
        // The bound is 72. Without the slide, the caret after 33 bytes would lie at 14 + 33 * 6 =
        // 212, far beyond it.
        EXPECT_LT(screen.surface(*id)->x, kLeft + kWidth - 2 - 4 * 5);
    });
    screen.key(VK_ESCAPE, 0x1B);
    play();
}

TEST_F(MenuTest, EditMenuItemsAreEnabledAsTheyApply) {
    using Items = std::set<std::string>;
    // Select All is greyed when all the text is selected already, and when there is none.
    // Read-only boxes offer neither Paste nor the items that change the text, even with text on
    // the clipboard.
    struct Case {
        const char *what;
        DWORD style;
        const char *text;
        std::pair<int, int> selection;
        // No value means that the clipboard has no text; an empty string is text of length 0.
        // Paste is greyed for both.
        std::optional<std::string> clipboard;
        // The typed character replaces the selection and leaves a bare caret: "abc" with 0 to 2
        // selected becomes "zc". That is why this case expects Undo but neither Cut, Copy nor
        // Delete.
        bool typeFirst;  // a character typed at the selection, so that undo applies
        Items enabled;
    } cases[] = {
        {"read-only with a selection", kReadOnly, "abc", {0, 2}, "x", false, {"Copy", "Select All"}},
        {"read-only without one", kReadOnly, "abc", {1, 1}, "x", false, {"Select All"}},
        {"writable, nothing to act on", kWritable, "abc", {1, 1}, std::nullopt, false, {"Select All"}},
        {"writable, everything applies", kWritable, "abc", {0, 2}, "x", true,
         {"Undo", "Paste", "Select All"}},
        {"a selection and text to paste", kWritable, "abc", {0, 2}, "x", false,
         {"Cut", "Copy", "Paste", "Delete", "Select All"}},
        {"all of the text selected", kWritable, "abc", {0, 3}, std::nullopt, false, {"Cut", "Copy", "Delete"}},
        {"no text at all", kWritable, "", {0, 0}, std::nullopt, false, {}},
        {"an empty clipboard text", kWritable, "abc", {1, 1}, "", false, {"Select All"}},
    };
    for (const Case &c : cases) {
        // A new box for each case starts without anything to undo, so Undo shows just where the
        // case itself typed.
        makeEdit(c.text, c.style);
        send(EM_SETSEL, static_cast<WPARAM>(c.selection.first), c.selection.second);
        screen.giveClipboard(c.clipboard);
        if (c.typeFirst) screen.type('z');
        screen.key(VK_APPS);
        screen.call([&] { EXPECT_EQ(enabledItems(), c.enabled) << c.what; });
        screen.key(VK_ESCAPE, 0x1B);
        play();
        DestroyWindow(edit);
    }
}

TEST_F(MenuTest, EditMenuItemsDoTheirWork) {
    // The clipboard holds LF line ends and the box CR LF. Pasting "x\ny" over the b of "abc" gives
    // "ax\r\nyc": four bytes go in at 1, so the caret ends at 5, while the clipboard keeps its LF.
    // A clipboard that stays "old" shows that the item left it alone.
    struct Case {
        const char *what;
        DWORD style;
        const char *text;
        std::pair<int, int> selection;
        const char *typed;    // typed first
        // Two letters mean two menus one after the other. In "uu" the first undo takes back both
        // typed letters at once and the second brings them back.
        const char *letters;  // each chosen from a menu of its own
        std::string clipboardIn;
        std::string textAfter;
        std::pair<DWORD, DWORD> selectionAfter;
        std::string clipboardAfter;
    } cases[] = {
        {"Cut", kWritable, "abc def", {4, 7}, "", "t", "old", "abc ", {4, 4}, "def"},
        {"Copy gives LF line ends", kWritable, "a\r\nb", {0, 4}, "", "c", "old", "a\r\nb", {0, 4}, "a\nb"},
        {"Copy from a read-only box", kReadOnly, "ro text", {0, 2}, "", "c", "old", "ro text", {0, 2}, "ro"},
        {"Paste takes LF as CR LF", kWritable, "abc", {1, 2}, "", "p", "x\ny", "ax\r\nyc", {5, 5}, "x\ny"},
        {"Paste keeps CR LF and a lone CR", kWritable, "", {0, 0}, "", "p", "p\r\nq\rr", "p\r\nq\rr", {6, 6},
         "p\r\nq\rr"},
        {"Paste into one line takes the first", WS_BORDER | ES_AUTOHSCROLL, "ab", {2, 2}, "", "p", "cd\nef",
         "abcd", {4, 4}, "cd\nef"},
        {"Delete", kWritable, "abc def", {0, 4}, "", "d", "old", "def", {0, 0}, "old"},
        {"Select All", kWritable, "a\r\nb", {1, 1}, "", "a", "old", "a\r\nb", {0, 4}, "old"},
        {"Undo takes back the typing", kWritable, "ab", {2, 2}, "xy", "u", "old", "ab", {2, 2}, "old"},
        {"and a second undo redoes it", kWritable, "ab", {2, 2}, "xy", "uu", "old", "abxy", {4, 4}, "old"},
        {"Undo after a paste", kWritable, "ab", {0, 1}, "", "pu", "Q", "ab", {0, 1}, "Q"},
    };
    for (const Case &c : cases) {
        makeEdit(c.text, c.style);
        send(EM_SETSEL, static_cast<WPARAM>(c.selection.first), c.selection.second);
        screen.giveClipboard(c.clipboardIn);
        for (const char *p = c.typed; *p; ++p) screen.type(static_cast<unsigned char>(*p));
        for (const char *p = c.letters; *p; ++p) {
            // The letter has to follow the Menu key at once: with the menu open it chooses an
            // item, while without one it would be typed into the box.
            screen.key(VK_APPS);
            screen.type(static_cast<unsigned char>(*p));
        }
        play();
        EXPECT_FALSE(popup()) << c.what;
        EXPECT_EQ(text(), c.textAfter) << c.what;
        EXPECT_EQ(selection(), c.selectionAfter) << c.what;
        EXPECT_EQ(screen.clipboard(), c.clipboardAfter) << c.what;
        DestroyWindow(edit);
    }
}

TEST_F(MenuTest, EditMenuByTheMouse) {
    // The edit menu from the top: Undo, Cut, Copy, Paste, Delete, the separator and Select All.
    // Copy is thus index 2, its middle at 3 + 19 + 19 + 9 = 50.
    const std::vector<int> heights = {kItemHeight, kItemHeight, kItemHeight, kItemHeight, kItemHeight,
                                      kSeparatorHeight, kItemHeight};
    makeEdit("abc def", kWritable);
    send(EM_SETSEL, 0, 3);
    screen.giveClipboard(std::string("old"));
    // The click falls within the selected "abc", 16 pixels into the text, and must not move the
    // caret or drop the selection, or Copy would have nothing to take.
    screen.rightClick(kLeft + 20, kTop + 8, surface());
    screen.mouse(display::Event::Kind::MouseMove, 20, itemY(2, heights));  // Copy
    // Moving over the item is enough to highlight it; no button is down yet.
    screen.call([&] { EXPECT_EQ(look("Copy"), Look::Highlighted); });
    screen.mouse(display::Event::Kind::MouseDown, 20, itemY(2, heights));
    screen.mouse(display::Event::Kind::MouseUp, 20, itemY(2, heights));
    screen.call([&] { EXPECT_EQ(screen.clipboard(), "abc"); });
    // Opened again and dismissed by a click beside it: nothing changes.
    screen.rightClick(kLeft + 20, kTop + 8, surface());
    // The point lies outside both the menu and the edit box, on the owner's surface.
    screen.mouse(display::Event::Kind::MouseDown, 300, 250, display::Event::Button::Left, surface());
    screen.mouse(display::Event::Kind::MouseUp, 300, 250, display::Event::Button::Left, surface());
    play();
    EXPECT_FALSE(popup());
    EXPECT_EQ(text(), "abc def");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(MenuTest, ShortcutKeysCutPasteAndUndo) {
    // `ch` is the control character that Ctrl makes of the letter, its code less 0x40: X is 0x58
    // and gives 0x18. Shift+Delete and Shift+Insert type no character, so they must work by the
    // virtual key alone.
    struct Case {
        const char *what;
        int vk;
        unsigned char ch;
        display::KeyModifiers mods;
        std::string textAfter, clipboardAfter;
    } cases[] = {
        {"Ctrl+X", 'X', 0x18, kCtrl, "a", "bc"},
        {"Shift+Delete", VK_DELETE, 0, kShift, "a", "bc"},
        {"Ctrl+V", 'V', 0x16, kCtrl, "aq\r\nr", "q\nr"},
        {"Shift+Insert", VK_INSERT, 0, kShift, "aq\r\nr", "q\nr"},
    };
    for (const Case &c : cases) {
        makeEdit("abc", kWritable);
        send(EM_SETSEL, 1, 3);
        screen.giveClipboard(std::string("q\nr"));
        screen.key(c.vk, c.ch, c.mods);
        // This has to run before the Ctrl+Z queued below, which undoes the change that is checked
        // here.
        screen.call([&] {
            EXPECT_EQ(text(), c.textAfter) << c.what;
            EXPECT_EQ(screen.clipboard(), c.clipboardAfter) << c.what;
        });
        screen.key('Z', 0x1A, kCtrl);
        play();
        // One undo must restore the whole text, also after a paste, which both removed "bc" and
        // put in "q\r\nr".
        EXPECT_EQ(text(), "abc") << c.what << ", then Ctrl+Z";
        DestroyWindow(edit);
    }
}

TEST_F(MenuTest, AMouseSelectionIsAlsoThePrimarySelection) {
    makeEdit("ab\r\ncd efg", kReadOnly);
    // Gives the left edge of a byte at mid-height of its row, so a click there falls on the
    // boundary before that byte. at(1, 0) is 20, 18 and at(1, 1) is 20, 31.
    auto at = [](int column, int row) { return std::make_pair(kLeft + 4 + column * 6, kTop + 2 + row * 13 + 6); };
    auto [x0, y0] = at(1, 0);
    auto [x1, y1] = at(1, 1);
    screen.mouse(display::Event::Kind::MouseDown, x0, y0, display::Event::Button::Left, surface());
    screen.mouse(display::Event::Kind::MouseMove, x1, y1, display::Event::Button::Left, surface());
    screen.mouse(display::Event::Kind::MouseUp, x1, y1, display::Event::Button::Left, surface());
    screen.call([&] {
        // The drag runs from after the "a" to after the "c", bytes 1 to 5, and the CR LF between
        // them is offered as a single LF.
        EXPECT_EQ(screen.primarySelection(), "b\nc");
        EXPECT_EQ(screen.clipboard(), "");  // the clipboard is another thing
    });
    // Column 4 of "cd efg" is the boundary between e and f, inside the word that the double click
    // selects.
    auto [x2, y2] = at(4, 1);
    screen.doubleClick(x2, y2, surface());
    screen.call([&] { EXPECT_EQ(screen.primarySelection(), "efg"); });
    // A selection made with the keys is not offered.
    screen.key(VK_HOME, 0, {true, true, false});
    play();
    // The double click left the anchor at the word's start, byte 7, so Ctrl+Shift+Home selects
    // from there back to 0.
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{7}));
    EXPECT_EQ(screen.primarySelection(), "efg");
    // A release beyond the last move ends the selection where the button
    // came up: a busy display may merge the last moves into the release.
    screen.mouse(display::Event::Kind::MouseDown, x0, y0, display::Event::Button::Left, surface());
    // x1 equals x0, so this move stays at the point of the press and selects nothing. The text
    // expected below can come only from the position of the release.
    screen.mouse(display::Event::Kind::MouseMove, x1, y0, display::Event::Button::Left, surface());
    screen.mouse(display::Event::Kind::MouseUp, x2, y2, display::Event::Button::Left, surface());
    play();
    // From byte 1 to byte 8, the boundary before the f, with the line break again as LF.
    EXPECT_EQ(screen.primarySelection(), "b\ncd e");
}

}  // namespace
