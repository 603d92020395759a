// The list box: its entries and selection through messages, and the user's
// mouse and keys through the headless display's script.
//
// Geometry on the headless display: entries are 13 pixels high; the box
// below has a 2-pixel border, so 5 whole entries fit in its 69 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <win32.h>

#include "kernel/code_page.h"
#include "layer_fixture.h"

namespace {

constexpr int kListId = 100;
constexpr int kLeft = 10, kTop = 10, kWidth = 200;
constexpr int kItemHeight = display::Headless::kLineHeight;
constexpr int kPage = 5;
constexpr int kHeight = 2 * 2 + kPage * kItemHeight;

using user_test::notices;

// The list box's order: bytes compared with ASCII letters folded.
int compareFolded(const std::string &a, const std::string &b) {
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int count(int code) {
    int n = 0;
    for (int c : notices) n += c == code;
    return n;
}

class ListBoxTest : public user_test::ControlTest {
protected:
    ListBoxTest() : ControlTest(kListId) {}

    HWND makeList(DWORD style = LBS_SORT | LBS_NOTIFY, int height = kHeight) {
        list = user::createWindow(user::findClass("LISTBOX"), "",
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | style, 0,
                                  {kLeft, kTop, kLeft + kWidth, kTop + height}, parent, kListId);
        EXPECT_NE(list, nullptr);
        return list;
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(list, message, wParam, lParam);
    }
    LRESULT add(const char *text) { return send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    std::vector<std::string> entries() {
        std::vector<std::string> all;
        for (int i = 0; i < send(LB_GETCOUNT); ++i) {
            std::string text(static_cast<size_t>(send(LB_GETTEXTLEN, i)) + 1, '\0');
            send(LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            all.push_back(text.c_str());
        }
        return all;
    }
    void fill(int n) {
        for (int i = 0; i < n; ++i) add(("item" + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str());
    }
    // The centre of entry `row` of the view, in the parent's pixels.
    int rowY(int row) { return kTop + 2 + row * kItemHeight + kItemHeight / 2; }
    int itemX() { return kLeft + 20; }
    // Lets at least `ms` milliseconds of message time pass in the script.
    void pause(int ms) {
        for (int i = 0; i < ms / 10 + 1; ++i) {
            display::Event move;
            move.kind = display::Event::Kind::MouseMove;
            move.surface = surface();
            move.x = 390;
            move.y = 290;
            screen.input(move);
        }
    }
    // Plays the script through the dialog manager's keyboard interface, as
    // the program's message loop does; the windows stay.
    void play(bool focusFirst = true) {
        if (focusFirst) SetFocus(list);
        LayerTest::play(parent);
    }

    HWND list = nullptr;
};

TEST_F(ListBoxTest, SortedInsertionFoldsLettersAndPutsEqualEntriesLast) {
    makeList();
    struct Case {
        const char *text;
        LRESULT index;
    };
    // '_' (0x5F) lies between 'Z' and 'a': folded to lower case, it sorts
    // before every letter; bytes from 0x80 sort after them.
    const Case cases[] = {{"b", 0}, {"A", 0}, {"a", 1},    {"B", 3},    {"c", 4},
                          {"_x", 0}, {"\xE9t\xE9", 6}, {"ab", 3}, {"", 0}};
    for (const Case &c : cases) EXPECT_EQ(add(c.text), c.index) << '"' << c.text << '"';
    EXPECT_EQ(entries(), (std::vector<std::string>{"", "_x", "A", "a", "ab", "b", "B", "c", "\xE9t\xE9"}));
}

TEST_F(ListBoxTest, AListFilledInAnyOrderComesOutSortedWithEachIndexAsAVectorGivesIt) {
    // Many equal entries in two letter cases, in random order: each goes
    // after its equals, and LB_ADDSTRING answers the place a sorted vector
    // would give it.
    makeList();
    std::mt19937 rng(11);
    std::vector<std::string> model;
    auto before = [](const std::string &a, const std::string &b) {
        return compareFolded(a, b) < 0;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = "C:\\J\\" + std::to_string(rng() % 3000) + (rng() % 2 ? "a" : "A");
        auto at = std::upper_bound(model.begin(), model.end(), text, before);
        ASSERT_EQ(add(text.c_str()), at - model.begin()) << text;
        model.insert(at, text);
    }
    EXPECT_EQ(entries(), model);
    // The searches agree with a walk from the start.
    for (const std::string &probe : {model[0], model[777], model.back(), std::string("C:\\J\\12")}) {
        int from = 500;
        LRESULT walked = LB_ERR;
        for (int step = 1; step <= static_cast<int>(model.size()) && walked == LB_ERR; ++step) {
            int i = (from + step) % static_cast<int>(model.size());
            if (model[i].size() >= probe.size() && compareFolded(model[i].substr(0, probe.size()), probe) == 0)
                walked = i;
        }
        EXPECT_EQ(send(LB_FINDSTRING, from, reinterpret_cast<LPARAM>(probe.c_str())), walked) << probe;
    }
}

TEST_F(ListBoxTest, DownWithNothingSelectedSelectsTheFirstEntryWhateverTheOrderOfFilling) {
    makeList();
    for (const char *t : {"m", "z", "c", "a", "k", "b"}) add(t);
    screen.key(VK_DOWN);
    play();
    EXPECT_EQ(send(LB_GETCURSEL), 0);
    // Once placed, the caret stays with its entry as others come in above it.
    add("0");
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    screen.key(VK_DOWN);
    play();
    EXPECT_EQ(send(LB_GETCURSEL), 2);
}

TEST_F(ListBoxTest, AnEntryInsertedOutOfOrderIsStillFound) {
    makeList();
    for (const char *t : {"a", "c", "e"}) add(t);
    EXPECT_EQ(send(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);  // x, a, c, e
    EXPECT_EQ(send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("X")), 0);
    EXPECT_EQ(send(LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("c")), 2);
    EXPECT_EQ(send(LB_DELETESTRING, 0), 3);
    EXPECT_EQ(add("d"), 2);
}

TEST_F(ListBoxTest, UnsortedListAppendsAndInsertsWhereTold) {
    makeList(LBS_NOTIFY);
    EXPECT_EQ(add("b"), 0);
    EXPECT_EQ(add("a"), 1);
    EXPECT_EQ(send(LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("m")), 1);
    EXPECT_EQ(send(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("z")), 3);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(add(nullptr), LB_ERR);
    EXPECT_EQ(entries(), (std::vector<std::string>{"b", "m", "a", "z"}));
}

TEST_F(ListBoxTest, FindStringIgnoresCaseAndWrapsFromTheStart) {
    makeList();
    for (const char *t : {"C:\\Books\\Jan.jnl", "c:\\books\\feb.jnl", "D:\\jan.jnl", "d:\\Jan.jnl"}) add(t);
    // Sorted: c:\books\feb.jnl, C:\Books\Jan.jnl, D:\jan.jnl, d:\Jan.jnl
    struct Case {
        UINT message;
        int start;
        const char *text;
        LRESULT found;
    };
    const Case cases[] = {
        {LB_FINDSTRINGEXACT, -1, "C:\\BOOKS\\JAN.JNL", 1},
        {LB_FINDSTRINGEXACT, -1, "d:\\JAN.jnl", 2},
        {LB_FINDSTRINGEXACT, 2, "d:\\JAN.jnl", 3},   // from the entry after the start
        {LB_FINDSTRINGEXACT, 3, "d:\\JAN.jnl", 2},   // wrapping round
        {LB_FINDSTRINGEXACT, -1, "C:\\Books", LB_ERR},  // the whole text must match
        {LB_FINDSTRINGEXACT, 99, "D:\\jan.jnl", 2},  // a start naming no entry: from the top
        {LB_FINDSTRING, -1, "C:\\Books", 0},
        {LB_FINDSTRING, 0, "c:\\books\\", 1},
        {LB_FINDSTRING, 1, "c:\\books\\", 0},
        {LB_FINDSTRING, -1, "e:", LB_ERR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(send(c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
            << c.text << " from " << c.start;
    EXPECT_EQ(send(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("d:")), 2);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    EXPECT_EQ(send(LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
}

TEST_F(ListBoxTest, SelectionByIndexAndDeletionAsTheProgramRelies) {
    makeList();
    fill(4);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    EXPECT_EQ(send(LB_SETCURSEL, 4), LB_ERR);  // beyond the end: cleared
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    send(LB_SETCURSEL, 3);
    EXPECT_EQ(send(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);

    send(LB_SETCURSEL, 2);
    EXPECT_EQ(send(LB_DELETESTRING, 0), 3);  // the entries below move up
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    EXPECT_EQ(send(LB_DELETESTRING, 3), LB_ERR);
    EXPECT_EQ(send(LB_DELETESTRING, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(send(LB_DELETESTRING, 1), 2);  // the selected one: none is left selected
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(entries(), (std::vector<std::string>{"item01", "item03"}));
    EXPECT_EQ(send(LB_SETCURSEL, 1), 1);  // the program's Remove: the next entry takes its index
    EXPECT_EQ(send(LB_RESETCONTENT), LB_OKAY);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(count(LBN_SELCHANGE), 0);  // the program's own changes are never reported
}

TEST_F(ListBoxTest, EntriesAreKeptWholeAsBytes) {
    makeList();
    std::string longPath = "C:\\" + std::string(400, 'x') + "\\\x80\xFF.jnl";
    add(longPath.c_str());
    EXPECT_EQ(send(LB_GETTEXTLEN, 0), static_cast<LRESULT>(longPath.size()));
    std::vector<char> buffer(longPath.size() + 8, '#');
    EXPECT_EQ(send(LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())), static_cast<LRESULT>(longPath.size()));
    EXPECT_EQ(std::string(buffer.data()), longPath);
    EXPECT_EQ(buffer[longPath.size() + 1], '#');  // nothing written past the NUL
    EXPECT_EQ(send(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer.data())), LB_ERR);
    EXPECT_EQ(send(LB_GETTEXTLEN, static_cast<WPARAM>(-1)), LB_ERR);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndReportEachChange) {
    makeList();
    fill(20);
    struct Case {
        int selected;  // before the key; -1 none
        int top;
        int vk;
        int expected;
        bool reported;
    };
    const Case cases[] = {
        {-1, 0, VK_DOWN, 0, true},  // none selected: the arrows take the caret entry
        {5, 3, VK_DOWN, 6, true},      {5, 3, VK_UP, 4, true},       {0, 0, VK_UP, 0, false},
        {19, 15, VK_DOWN, 19, false},  {7, 5, VK_HOME, 0, true},     {7, 5, VK_END, 19, true},
        {5, 3, VK_NEXT, 7, true},      {7, 3, VK_NEXT, 11, true},    {5, 3, VK_PRIOR, 3, true},
        {3, 3, VK_PRIOR, 0, true},     {18, 15, VK_NEXT, 19, true},
    };
    for (const Case &c : cases) {
        screen.call([&] {
            send(LB_SETTOPINDEX, c.top);
            send(LB_SETCURSEL, static_cast<WPARAM>(c.selected));
            send(LB_SETTOPINDEX, c.top);
            notices.clear();
        });
        screen.key(c.vk);
        screen.call([&] {
            EXPECT_EQ(send(LB_GETCURSEL), c.expected) << "key " << c.vk << " from " << c.selected;
            EXPECT_EQ(count(LBN_SELCHANGE), c.reported ? 1 : 0) << "key " << c.vk << " from " << c.selected;
            int top = static_cast<int>(send(LB_GETTOPINDEX));
            EXPECT_TRUE(c.expected >= top && c.expected < top + kPage) << "selection out of view";
        });
    }
    play();
}

TEST_F(ListBoxTest, TypeAheadMatchesAPrefixTypedQuicklyAndOtherwiseTheNextInitial) {
    makeList();
    for (const char *t : {"apple", "Apricot", "banana", "Blueberry", "cherry", "bread"}) add(t);
    // apple, Apricot, banana, Blueberry, bread, cherry
    auto expectSelected = [&](int index, const char *why) {
        screen.call([=, this] { EXPECT_EQ(send(LB_GETCURSEL), index) << why; });
    };
    screen.type('b');
    expectSelected(2, "b: the first entry starting with b");
    screen.type('l');
    expectSelected(3, "bl typed quickly: a prefix");
    pause(1100);
    screen.type('b');
    expectSelected(4, "b after a pause: the next entry starting with b");
    pause(1100);
    screen.type('B');
    expectSelected(2, "B: wraps round to the first b, letter case ignored");
    screen.type('b');
    expectSelected(3, "bb matches nothing: the same letter again steps on");
    pause(1100);
    screen.type('a');
    screen.type('p');
    screen.type('r');
    expectSelected(1, "apr");
    screen.type('z');
    expectSelected(1, "no match leaves the selection");
    play();
    EXPECT_EQ(count(LBN_SELCHANGE), 7);
}

TEST_F(ListBoxTest, MouseSelectsReportsAndScrolls) {
    makeList();
    fill(10);
    screen.click(itemX(), rowY(2));
    screen.call([&] {
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(send(LB_GETCURSEL), 2);
        EXPECT_EQ(notices, (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
        notices.clear();
    });
    screen.click(itemX(), rowY(2));  // the same entry again: no change to report
    screen.doubleClick(itemX(), rowY(3));
    screen.call([&] {
        EXPECT_EQ(send(LB_GETCURSEL), 3);
        EXPECT_EQ(notices, (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    });
    // The scroll bar's down arrow (bottom right), a page in its track, the wheel.
    int barX = kLeft + kWidth - 2 - 8;
    screen.click(barX, kTop + kHeight - 2 - 8);
    screen.call([&] { EXPECT_EQ(send(LB_GETTOPINDEX), 1); });
    screen.click(barX, kTop + kHeight - 2 - 20);
    screen.call([&] { EXPECT_EQ(send(LB_GETTOPINDEX), 5); });  // a page, as far as it goes
    screen.wheel(itemX(), rowY(1), WHEEL_DELTA);
    screen.call([&] {
        EXPECT_EQ(send(LB_GETTOPINDEX), 2);
        EXPECT_EQ(send(LB_GETCURSEL), 3);  // scrolling moves no selection
    });
    // The thumb (16 of the track's 33 pixels, 6 down at top 2), dragged to
    // either end and beyond: the pointer may leave the box while held.
    auto drag = [&](display::Event::Kind kind, int y) {
        display::Event e;
        e.kind = kind;
        e.surface = surface();
        e.x = barX;
        e.y = y;
        screen.input(e);
    };
    int thumbY = kTop + 2 + 16 + 6 + 8;
    drag(display::Event::Kind::MouseDown, thumbY);
    drag(display::Event::Kind::MouseMove, thumbY + 200);
    screen.call([&] { EXPECT_EQ(send(LB_GETTOPINDEX), 5); });
    drag(display::Event::Kind::MouseMove, thumbY - 6 + 8);  // half way: 17 pixels of travel for 5 lines
    screen.call([&] { EXPECT_EQ(send(LB_GETTOPINDEX), 2); });
    drag(display::Event::Kind::MouseMove, -50);
    drag(display::Event::Kind::MouseUp, -50);
    screen.call([&] { EXPECT_EQ(send(LB_GETTOPINDEX), 0); });
    play(false);
}

TEST_F(ListBoxTest, SelectingByIndexScrollsTheEntryIntoView) {
    makeList();
    fill(10);
    struct Case {
        int select;
        LRESULT top;
    };
    const Case cases[] = {{7, 3}, {4, 3}, {1, 1}, {9, 5}, {0, 0}};
    for (const Case &c : cases) {
        send(LB_SETCURSEL, c.select);
        EXPECT_EQ(send(LB_GETTOPINDEX), c.top) << "after selecting " << c.select;
    }
    EXPECT_EQ(send(LB_SETTOPINDEX, 8), LB_OKAY);
    EXPECT_EQ(send(LB_GETTOPINDEX), 5);  // no further than a full last page
    EXPECT_EQ(send(LB_SETTOPINDEX, 10), LB_ERR);
    send(LB_DELETESTRING, 9);
    send(LB_DELETESTRING, 8);
    EXPECT_EQ(send(LB_GETTOPINDEX), 3);
}

TEST_F(ListBoxTest, HeightShrinksToWholeLinesUnlessAskedNotTo) {
    for (DWORD style : {DWORD{LBS_SORT}, DWORD{LBS_SORT | LBS_NOINTEGRALHEIGHT}}) {
        bool integral = !(style & LBS_NOINTEGRALHEIGHT);
        makeList(style, kHeight + 8);  // room for 5 entries and part of a sixth
        fill(8);
        RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(screen.painted(surface(), "item04"));
        EXPECT_EQ(screen.painted(surface(), "item05"), !integral) << "integral " << integral;
        DestroyWindow(list);
    }
}

TEST_F(ListBoxTest, TheWheelScrollsTheListUnderThePointerNotTheFocusedOne) {
    makeList();
    fill(10);
    HWND other = user::createWindow(user::findClass("LISTBOX"), "",
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0,
                                    {kLeft + kWidth + 10, kTop, kLeft + 2 * kWidth + 10, kTop + kHeight}, parent, 101);
    for (int i = 0; i < 10; ++i) SendMessageA(other, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry"));
    screen.wheel(kLeft + kWidth + 30, rowY(1), -WHEEL_DELTA);
    screen.call([&] {
        EXPECT_EQ(GetFocus(), list);
        EXPECT_EQ(SendMessageA(other, LB_GETTOPINDEX, 0, 0), 3);
        EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    });
    play();
}

// The tooltip of an entry cut at the list's right edge: the entry whole,
// after the pointer has rested on it, under the pointer, in the tooltip's
// colours; none for an entry that shows whole.
TEST_F(ListBoxTest, AnEntryCutAtTheRightEdgeShowsWholeInATooltip) {
    makeList();
    const std::string whole = "a-name-that-fits";  // 16 bytes: 96 of the 194 pixels
    const std::string cut = "/home/someone/journals/2026/a-journal-with-a-long-name.jnl";
    add(whole.c_str());
    add(cut.c_str());  // sorted first: '/' comes before the letters
    using Kind = display::Event::Kind;
    auto tooltips = [&]() {
        std::vector<const display::Headless::Surface *> shown;
        for (display::SurfaceId id : screen.liveSurfaces())
            if (screen.surface(id)->tooltip && screen.surface(id)->state != display::ShowState::Hidden)
                shown.push_back(screen.surface(id));
        return shown;
    };
    auto move = [&](int x, int y) { screen.mouse(Kind::MouseMove, x, y, display::Event::Button::Left, surface()); };
    move(itemX(), rowY(0));
    screen.rest(400);
    screen.call([&] { EXPECT_TRUE(tooltips().empty()) << "not before the pointer has rested"; });
    screen.rest(200);
    screen.call([&] {
        ASSERT_EQ(tooltips().size(), 1u);
        const display::Headless::Surface *tip = tooltips()[0];
        ASSERT_EQ(tip->lastFrame.size(), 1u);
        EXPECT_EQ(tip->lastFrame[0].text, cut);
        EXPECT_EQ(tip->lastFrame[0].color, display::kWindowText);
        // A black border around the pale yellow face, wide enough for the text.
        ASSERT_EQ(tip->lastShapes.size(), 2u);
        EXPECT_EQ(tip->lastShapes[0].color, display::kDarkShadow);
        EXPECT_EQ(tip->lastShapes[1].color, (display::Color{255, 255, 225}));
        EXPECT_GE(tip->clientWidth, static_cast<int>(cut.size()) * display::Headless::kCharWidth + 2);
        // Under the pointer, clear of it.
        EXPECT_EQ(tip->x, itemX());
        EXPECT_GT(tip->y, rowY(0));
        EXPECT_FALSE(tip->popup);
    });
    move(itemX() + 30, rowY(0));  // along the same entry: it stays
    screen.call([&] { EXPECT_EQ(tooltips().size(), 1u); });
    move(itemX(), rowY(1));  // onto the entry that shows whole: it goes, and none comes
    screen.rest(600);
    screen.call([&] { EXPECT_TRUE(tooltips().empty()); });
    // Back on the long entry, then a key: it goes, and stays away while the
    // pointer rests there.
    move(itemX(), rowY(0));
    screen.rest(600);
    screen.call([&] { EXPECT_EQ(tooltips().size(), 1u); });
    screen.key(VK_DOWN);
    screen.call([&] { EXPECT_TRUE(tooltips().empty()); });
    move(itemX() + 6, rowY(0));
    screen.rest(600);
    screen.call([&] { EXPECT_TRUE(tooltips().empty()); });
    // Off the list and back: it comes again; a click sends it away.
    move(kLeft + kWidth + 50, rowY(0));
    move(itemX(), rowY(0));
    screen.rest(600);
    screen.call([&] { EXPECT_EQ(tooltips().size(), 1u); });
    screen.click(itemX(), rowY(0));
    screen.call([&] { EXPECT_TRUE(tooltips().empty()); });
    play();
}

// At the screen's bottom right corner the tooltip stays on the work area:
// above the pointer, and moved left as far as its width needs.
TEST_F(ListBoxTest, ATooltipNearTheScreensCornerStaysOnTheScreen) {
    constexpr int kScreenW = display::Headless::kScreenWidth, kScreenH = display::Headless::kScreenHeight;
    HWND low = user::createWindow(user::findClass("ControlTestParent"), "low", WS_POPUP | WS_VISIBLE, 0,
                                  {kScreenW - 220, kScreenH - 40, kScreenW, kScreenH}, nullptr, 0);
    HWND box = user::createWindow(user::findClass("LISTBOX"), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                                  {10, 10, 210, 40}, low, 103);
    const std::string cut(60, 'x');
    SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(cut.c_str()));
    screen.mouse(display::Event::Kind::MouseMove, 100, 18, display::Event::Button::Left, surfaceOf(low));
    screen.rest(600);
    screen.call([&] {
        const display::Headless::Surface *tip = nullptr;
        for (display::SurfaceId id : screen.liveSurfaces())
            if (screen.surface(id)->tooltip) tip = screen.surface(id);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->x + tip->clientWidth, kScreenW);
        EXPECT_EQ(tip->y + tip->clientHeight, kScreenH - 40 + 18);  // its bottom at the pointer
    });
    LayerTest::play(low);
    DestroyWindow(low);
}

}  // namespace

namespace {

// Names in German and Russian, in either letter case. Under UTF-8 every
// letter folds, and those with a non-ASCII initial sort after the ASCII
// ones, by their small letters; under Windows-1252 only ASCII letters fold.
class ListBoxLanguageTest : public ListBoxTest, public ::testing::WithParamInterface<unsigned> {
protected:
    bool utf8() const { return GetParam() == CP_UTF8; }
    void SetUp() override {
        ListBoxTest::SetUp();
        platform::SetCodePage(GetParam());
        makeList();
        for (const char *t : {"\xC3\x9C" "bersicht", "B\xC3\x9C" "CHER", "\xC3\x84rger", "\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB",
                              "\xD0\x96\xD0\xB0\xD0\xBD\xD1\x80", "apfel", "ubahn", "zebra"})
            add(t);
    }
};

TEST_P(ListBoxLanguageTest, EveryLetterFoldsInTheOrderAndTheSearches) {
    const std::vector<std::string> utf8Order{
        "apfel", "B\xC3\x9C" "CHER", "ubahn", "zebra", "\xC3\x84rger", "\xC3\x9C" "bersicht",
        "\xD0\x96\xD0\xB0\xD0\xBD\xD1\x80", "\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB"};
    if (utf8()) {
        EXPECT_EQ(entries(), utf8Order);
    }
    struct Case {
        UINT message;
        const char *text;
        LRESULT utf8, windows1252;  // the entry found, as an index into utf8Order
    };
    const Case cases[] = {
        {LB_FINDSTRINGEXACT, "b\xC3\xBC" "cher", 1, LB_ERR},
        {LB_FINDSTRINGEXACT, "B\xC3\x9C" "cher", 1, 1},                    // the same bytes, ASCII letters folded
        {LB_FINDSTRING, "\xC3\xBC" "ber", 5, LB_ERR},
        {LB_FINDSTRINGEXACT, "\xD0\x96\xD0\x90\xD0\x9D\xD0\xA0", 6, LB_ERR},  // ЖАНР
        {LB_FINDSTRING, "\xD0\x96\xD0\xA3", 7, LB_ERR},                    // ЖУ
        {LB_FINDSTRINGEXACT, "Ubersicht", LB_ERR, LB_ERR},                 // an accent makes another letter
    };
    for (const Case &c : cases) {
        const LRESULT found = send(c.message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.text));
        const LRESULT expected = utf8() ? c.utf8 : c.windows1252;
        if (expected == LB_ERR) {
            EXPECT_EQ(found, LB_ERR) << c.text;
        } else {
            ASSERT_GE(found, 0) << c.text;
            EXPECT_EQ(entries()[static_cast<std::size_t>(found)], utf8Order[static_cast<std::size_t>(expected)]) << c.text;
        }
    }
}

TEST_P(ListBoxLanguageTest, TypeAheadReachesAccentedAndCyrillicNames) {
    std::vector<std::string> reached;
    auto note = [&] {
        screen.call([&] {
            const LRESULT at = send(LB_GETCURSEL);
            reached.push_back(at < 0 ? "" : entries()[static_cast<std::size_t>(at)]);
        });
    };
    for (int i = 0; i < 3; ++i) {
        screen.type('u');
        note();
        pause(1100);
    }
    screen.typeText("\xD0\xB6");  // ж
    note();
    screen.typeText("\xD1\x83");  // у, quickly after it
    note();
    pause(1100);
    screen.typeText("\xC3\xBC");  // ü
    note();
    play();
    const std::string ubahn = "ubahn", uebersicht = "\xC3\x9C" "bersicht";
    if (utf8()) {
        // A plain letter alone reaches its accented forms too, in the list's order.
        const std::vector<std::string> expected{ubahn, uebersicht, ubahn, "\xD0\x96\xD0\xB0\xD0\xBD\xD1\x80",
                                                "\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", uebersicht};
        EXPECT_EQ(reached, expected);
    } else {
        // Byte by byte, ASCII letters folded: "u" never reaches "Ü", and a
        // typed lead byte goes to the first entry that starts with it.
        EXPECT_EQ(reached[0], ubahn);
        EXPECT_EQ(reached[1], ubahn);
        EXPECT_EQ(reached[2], ubahn);
    }
}

TEST_P(ListBoxLanguageTest, AMixOfCharactersInAnyOrderComesOutSortedAsTheirFoldsCompare) {
    // Long shared beginnings, capitals and small letters of two and three
    // bytes, and bytes that are no UTF-8 (a lone lead byte, as a name in
    // Latin-1 has them), in random order.
    send(LB_RESETCONTENT);
    const char *pieces[] = {"a", "A", "\xC3\xBC", "\xC3\x9C", "\xD0\xB6", "\xD0\x96", "\xD1\x80", "\xD0\xA0",
                            "\xE6\x97\xA5", "\xC3", "\xE2\x82", "_", "/B\xC3\xBC" "cher/J\xC3\xA4nner/"};
    auto folded = [](const std::string &text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) out += static_cast<char>(platform::FoldedByteAt(text, i));
        return out;
    };
    std::mt19937 rng(7);
    std::vector<std::string> model;
    auto before = [&](const std::string &a, const std::string &b) { return folded(a) < folded(b); };
    for (int i = 0; i < 5000; ++i) {
        std::string text = i % 3 ? "/B\xC3\x9C" "CHER/J\xC3\x84NNER/" : "";
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) text += pieces[rng() % std::size(pieces)];
        auto at = std::upper_bound(model.begin(), model.end(), text, before);
        ASSERT_EQ(add(text.c_str()), at - model.begin()) << testing::PrintToString(text);
        model.insert(at, text);
    }
    EXPECT_EQ(entries(), model);
    for (const std::string &probe : {model[10], model[2500], model.back()}) {
        const LRESULT found = send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(probe.c_str()));
        ASSERT_GE(found, 0);
        EXPECT_EQ(folded(entries()[static_cast<std::size_t>(found)]), folded(probe));
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, ListBoxLanguageTest, ::testing::Values(1252u, unsigned{CP_UTF8}),
                         [](const auto &info) { return info.param == CP_UTF8 ? "Utf8" : "Windows1252"; });

}  // namespace
