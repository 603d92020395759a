// The multi-line edit control as the message box uses it: wrapping, CR LF
// breaks, scrolling, selection by mouse and keys, copying, read-only; and
// the one-line field that slides sideways.
//
// Geometry on the headless display: bytes are 6 pixels wide and lines 13
// high. The box below is 84 pixels wide: 2 of border and 2 of margin on each
// side and a 16-pixel scroll bar leave 60 pixels, ten bytes, for the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <win32.h>

#include "kernel/code_page.h"
#include "layer_fixture.h"

namespace {

constexpr int kEditId = 102;
constexpr int kLeft = 10, kTop = 10, kWidth = 84;
constexpr int kCharWidth = display::Headless::kCharWidth;
constexpr int kLineHeight = display::Headless::kLineHeight;
constexpr int kTextLeft = kLeft + 2 + 2;
constexpr int kTextTop = kTop + 2;
constexpr int kPage = 3;
constexpr int kHeight = 2 * 2 + kPage * kLineHeight;
constexpr DWORD kMessageBoxStyle =
    WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;

using user_test::notices;

using Selection = std::pair<DWORD, DWORD>;

class EditTest : public user_test::ControlTest {
protected:
    EditTest() : ControlTest(kEditId) {}

    void makeEdit(const char *text, int height = kHeight, DWORD style = kMessageBoxStyle) {
        edit = user::createWindow(user::findClass("EDIT"), "", WS_CHILD | WS_VISIBLE | style, 0,
                                  {kLeft, kTop, kLeft + kWidth, kTop + height}, parent, kEditId);
        ASSERT_NE(edit, nullptr);
        SetDlgItemTextA(parent, kEditId, text);
    }
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(edit, message, wParam, lParam);
    }
    Selection selection() {
        DWORD start = 99, end = 99;
        send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    std::string text() {
        std::string buffer(static_cast<size_t>(send(WM_GETTEXTLENGTH)) + 1, '\0');
        send(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
        return buffer.c_str();
    }
    int firstVisible() { return static_cast<int>(send(EM_GETFIRSTVISIBLELINE)); }
    // The visible lines as painted, top to bottom, up to the last line of text.
    std::vector<std::string> shownLines() {
        RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::map<int, std::map<int, std::string>> rows;  // row, then x
        for (const auto &t : screen.surface(surface())->lastFrame)
            if (t.x >= kTextLeft && t.x < kLeft + kWidth && t.y >= kTextTop)
                rows[(t.y - kTextTop) / kLineHeight][t.x] += t.text;
        int count = static_cast<int>(send(EM_GETLINECOUNT)) - firstVisible();
        std::vector<std::string> lines;
        for (int row = 0; row < count; ++row) {
            std::string line;
            for (auto &[x, run] : rows[row]) line += run;
            lines.push_back(line);
        }
        return lines;
    }
    // The point of byte `column` on visible row `row`, in the parent's pixels.
    int columnX(int column) { return kTextLeft + column * kCharWidth; }
    int rowY(int row) { return kTextTop + row * kLineHeight + kLineHeight / 2; }
    void mouse(display::Event::Kind kind, int x, int y, bool shift = false) {
        display::Event e;
        e.kind = kind;
        e.surface = surface();
        e.x = x;
        e.y = y;
        e.shift = shift;
        screen.input(e);
    }
    // Plays the script through the dialog manager's keyboard interface, as
    // the program's message loop does; the windows stay.
    void play(bool focusFirst = true) {
        if (focusFirst) SetFocus(edit);
        LayerTest::play(parent);
    }

    HWND edit = nullptr;
};

TEST_F(EditTest, LongLinesWrapAtWordsAndOnlyCrLfBreaksALine) {
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},
        {"aaaa bbbbbb cc", {"aaaa ", "bbbbbb cc"}},
        {"abcdefghijklmno", {"abcdefghij", "klmno"}},  // a word wider than the box is cut
        {"aaaaaaaaaa   b", {"aaaaaaaaaa   ", "b"}},    // blanks at the edge stay on their line
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\r\n", {"ab", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"ab\ncd\re", {"ab\ncd\re"}},  // a bare LF or CR is a byte like any other
        {"Error in line 12\r\nok", {"Error in ", "line 12", "ok"}},
        // Exactly the box's width, one more, and a long run cut again and again.
        {"abcdefghij", {"abcdefghij"}},
        {"abcdefghijk", {"abcdefghij", "k"}},
        {"aaaaaaaaaabbbbbbbbbbccccccccccddd", {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "ddd"}},
        {"abcdefg\tzzz", {"abcdefg", "zzz"}},  // a tab is a blank to wrap at
    };
    for (const Case &c : cases) {
        makeEdit(c.text, 2 * 2 + 8 * kLineHeight);
        EXPECT_EQ(send(EM_GETLINECOUNT), static_cast<LRESULT>(c.lines.size())) << c.text;
        EXPECT_EQ(shownLines(), c.lines) << c.text;
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, TabsAdvanceToStopsOfThirtyTwoDialogUnits) {
    makeEdit("a\tb");
    RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The average width of 6 makes a stop every 8 bytes, 48 pixels.
    bool found = false;
    for (const auto &t : screen.surface(surface())->lastFrame) found |= t.text == "b" && t.x == kTextLeft + 48;
    EXPECT_TRUE(found);
}

TEST_F(EditTest, TextIsSetAndReadWhole) {
    HWND created = user::createWindow(user::findClass("EDIT"), "from the template", WS_CHILD | kMessageBoxStyle,
                                      0, {0, 0, kWidth, kHeight}, parent, kEditId + 1);
    EXPECT_EQ(GetDlgItemTextA(parent, kEditId + 1, nullptr, 0), 0u);
    char initial[32];
    EXPECT_EQ(GetDlgItemTextA(parent, kEditId + 1, initial, sizeof initial), 17u);
    EXPECT_STREQ(initial, "from the template");
    DestroyWindow(created);

    makeEdit("Error in line 1\r\nline 2\r\nline 3\r\nline 4");
    EXPECT_EQ(send(WM_GETTEXTLENGTH), 39);
    char small[6];
    EXPECT_EQ(GetDlgItemTextA(parent, kEditId, small, sizeof small), 5u);
    EXPECT_STREQ(small, "Error");
    send(EM_LINESCROLL, 0, 1);
    ASSERT_EQ(firstVisible(), 1);
    send(EM_SETSEL, 3, 8);
    SetDlgItemTextA(parent, kEditId, "new");
    EXPECT_EQ(text(), "new");
    EXPECT_EQ(selection(), Selection(0, 0));  // new text starts unselected, at the top
    EXPECT_EQ(firstVisible(), 0);
    EXPECT_TRUE(send(WM_SETTEXT, 0, 0));
    EXPECT_EQ(text(), "");
}

TEST_F(EditTest, SetSelClampsToTheTextAndNeverSplitsALineBreak) {
    makeEdit("ab\r\ncd");
    struct Case {
        INT_PTR start, end;
        Selection expected;
    };
    const Case cases[] = {
        {0, -1, {0, 6}}, {1, 3, {1, 2}}, {4, 100, {4, 6}}, {5, 1, {1, 5}}, {-1, 0, {1, 1}},
    };
    for (const Case &c : cases) {
        send(EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(selection(), c.expected) << c.start << ", " << c.end;
    }
    send(EM_SETSEL, 1, 5);
    EXPECT_EQ(send(EM_GETSEL), MAKELONG(1, 5));
}

TEST_F(EditTest, ScrollsByMessagesScrollBarWheelAndKeys) {
    makeEdit("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nl8\r\nl9");
    EXPECT_EQ(send(EM_GETLINECOUNT), 10);
    EXPECT_TRUE(send(EM_LINESCROLL, 0, 4));
    EXPECT_EQ(firstVisible(), 4);
    send(EM_LINESCROLL, 0, 100);
    EXPECT_EQ(firstVisible(), 7);  // no further than a full last page
    EXPECT_EQ(send(EM_SCROLL, SB_PAGEUP), MAKELONG(static_cast<WORD>(-3), TRUE));
    EXPECT_EQ(firstVisible(), 4);
    EXPECT_EQ(send(EM_SCROLL, SB_LINEDOWN), MAKELONG(1, TRUE));
    EXPECT_EQ(send(EM_SCROLL, SB_THUMBTRACK), FALSE);
    std::vector<std::string> shown = shownLines();
    shown.resize(kPage);
    EXPECT_EQ(shown, (std::vector<std::string>{"l5", "l6", "l7"}));
    send(EM_LINESCROLL, 0, -100);
    EXPECT_EQ(firstVisible(), 0);

    int barX = kLeft + kWidth - 2 - 8;
    screen.click(barX, kTop + kHeight - 2 - 8);  // the down arrow
    screen.call([&] { EXPECT_EQ(firstVisible(), 1); });
    screen.wheel(columnX(1), rowY(1), -WHEEL_DELTA);
    screen.call([&] { EXPECT_EQ(firstVisible(), 4); });
    screen.key(VK_END, 0, {false, true, false});
    screen.call([&] {
        EXPECT_EQ(firstVisible(), 7);
        EXPECT_EQ(selection(), Selection(38, 38));
    });
    screen.key(VK_HOME, 0, {false, true, false});
    screen.call([&] { EXPECT_EQ(firstVisible(), 0); });
    screen.key(VK_NEXT);
    screen.call([&] {
        EXPECT_EQ(firstVisible(), 3);
        EXPECT_EQ(selection(), Selection(12, 12));  // the caret a page down, on "l3"
    });
    screen.key(VK_DOWN);
    screen.key(VK_DOWN);
    screen.key(VK_DOWN);
    screen.call([&] { EXPECT_EQ(firstVisible(), 4); });  // the caret keeps itself in view
    play();
    EXPECT_NE(std::find(notices.begin(), notices.end(), EN_VSCROLL), notices.end());
}

TEST_F(EditTest, MouseSelectsByClickDragShiftClickAndDoubleClick) {
    makeEdit("alpha beta gamma\r\ndelta");  // shown as "alpha beta ", "gamma", "delta"
    using Kind = display::Event::Kind;
    screen.click(columnX(2), rowY(0));
    screen.call([&] {
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(selection(), Selection(2, 2));
    });
    mouse(Kind::MouseDown, columnX(2), rowY(0));
    mouse(Kind::MouseMove, columnX(3), rowY(1));
    mouse(Kind::MouseUp, columnX(3), rowY(1));
    screen.call([&] { EXPECT_EQ(selection(), Selection(2, 14)); });
    mouse(Kind::MouseDown, columnX(1), rowY(2), true);
    mouse(Kind::MouseUp, columnX(1), rowY(2), true);
    screen.call([&] { EXPECT_EQ(selection(), Selection(2, 19)); });
    screen.doubleClick(columnX(7), rowY(0));
    screen.call([&] { EXPECT_EQ(selection(), Selection(6, 10)); });
    screen.doubleClick(columnX(2), rowY(1));
    screen.call([&] { EXPECT_EQ(selection(), Selection(11, 16)); });
    screen.click(columnX(9), rowY(1));  // past a line's end: its end
    screen.call([&] { EXPECT_EQ(selection(), Selection(16, 16)); });
    play(false);
    EXPECT_EQ(notices.front(), EN_SETFOCUS);
}

TEST_F(EditTest, ShiftWithCaretKeysExtendsTheSelection) {
    makeEdit("one two\r\nthree four\r\nfive");
    struct Case {
        INT_PTR anchor, caret;
        int vk;
        display::KeyModifiers mods;
        int times;
        Selection expected;
    };
    const display::KeyModifiers shift{true, false, false}, none{}, shiftCtrl{true, true, false};
    const Case cases[] = {
        {0, 0, VK_RIGHT, shift, 3, {0, 3}},
        {7, 7, VK_RIGHT, shift, 1, {7, 9}},  // a line break is one step
        {2, 2, VK_DOWN, shift, 1, {2, 11}},
        {23, 23, VK_UP, shift, 1, {11, 23}},
        {11, 11, VK_END, shift, 1, {11, 19}},
        {11, 11, VK_HOME, shift, 1, {9, 11}},
        {3, 3, VK_END, shiftCtrl, 1, {3, 25}},
        {0, 3, VK_RIGHT, none, 1, {3, 3}},  // without Shift the selection collapses
        {9, 13, VK_LEFT, shift, 2, {9, 11}},
    };
    for (const Case &c : cases) {
        screen.call([&] { send(EM_SETSEL, static_cast<WPARAM>(c.anchor), c.caret); });
        for (int i = 0; i < c.times; ++i) screen.key(c.vk, 0, c.mods);
        screen.call([&] { EXPECT_EQ(selection(), c.expected) << "key " << c.vk << " from " << c.caret; });
    }
    play();
}

// Ctrl+Left and Ctrl+Right go by words: to the start of the next word, to
// the start of this or the word before; a line break is a step of its own;
// with Shift they extend the selection. "für" and "帳簿" are words of
// several bytes, never cut.
TEST_F(EditTest, CtrlWithLeftOrRightMovesByWords) {
    makeEdit("f\xC3\xBCr  \xE5\xB8\xB3\xE7\xB0\xBF.jnl\r\nnext line");
    struct Case {
        INT_PTR caret;
        int vk;
        bool shift;
        Selection expected;
    };
    const Case cases[] = {
        {0, VK_RIGHT, false, {6, 6}},     // over "für" and the two blanks
        {1, VK_RIGHT, false, {6, 6}},     // from inside a word
        {6, VK_RIGHT, false, {16, 16}},   // over "帳簿.jnl" to the line's end
        {16, VK_RIGHT, false, {18, 18}},  // over the line break
        {18, VK_RIGHT, false, {23, 23}},
        {23, VK_RIGHT, false, {27, 27}},  // the end of the text
        {27, VK_RIGHT, false, {27, 27}},
        {27, VK_LEFT, false, {23, 23}},
        {18, VK_LEFT, false, {16, 16}},   // back over the line break
        {16, VK_LEFT, false, {6, 6}},
        {9, VK_LEFT, false, {6, 6}},      // from inside a word
        {6, VK_LEFT, false, {0, 0}},      // back over the blanks and "für"
        {0, VK_LEFT, false, {0, 0}},
        {0, VK_RIGHT, true, {0, 6}},
        {16, VK_LEFT, true, {6, 16}},
    };
    for (const Case &c : cases) {
        screen.call([&] { send(EM_SETSEL, static_cast<WPARAM>(c.caret), c.caret); });
        screen.key(c.vk, 0, {c.shift, true, false});
        screen.call([&] { EXPECT_EQ(selection(), c.expected) << "key " << c.vk << " from " << c.caret; });
    }
    play();
}

TEST_F(EditTest, CtrlASelectsAllAndCtrlCOrWmCopyCopies) {
    makeEdit("first line\r\nsecond");
    const display::KeyModifiers ctrl{false, true, false};
    screen.key('A', 0x01, ctrl);
    screen.call([&] { EXPECT_EQ(selection(), Selection(0, 18)); });
    screen.key('C', 0x03, ctrl);
    screen.call([&] { EXPECT_EQ(screen.clipboard(), "first line\nsecond"); });
    play();
    send(EM_SETSEL, 6, 14);
    send(WM_COPY);
    EXPECT_EQ(screen.clipboard(), "line\nse");
    send(EM_SETSEL, 3, 3);
    send(WM_COPY);  // an empty selection copies nothing
    EXPECT_EQ(screen.clipboard(), "line\nse");
}

TEST_F(EditTest, ReadOnlyIgnoresTypingUntilMadeWritable) {
    makeEdit("a\r\nbc");
    screen.type('x');
    screen.key(VK_BACK, 0x08);
    screen.key(VK_DELETE);
    screen.call([&] {
        EXPECT_EQ(text(), "a\r\nbc");
        EXPECT_TRUE(send(EM_SETREADONLY, FALSE));
        send(EM_SETSEL, 3, 3);
    });
    screen.key(VK_BACK, 0x08);  // the whole line break goes
    screen.type('x');
    screen.key(VK_DELETE);
    screen.call([&] {
        EXPECT_EQ(text(), "axc");
        send(EM_SETSEL, 0, 2);
    });
    screen.type('Z');  // typing replaces the selection
    play();
    EXPECT_EQ(text(), "Zc");
    EXPECT_EQ(std::count(notices.begin(), notices.end(), EN_CHANGE), 4);
}

TEST_F(EditTest, WithoutAutoVScrollTypingStopsAtTheLastVisibleLine) {
    for (DWORD autoScroll : {DWORD{0}, DWORD{ES_AUTOVSCROLL}}) {
        // Three full lines of ten fill the three-line box.
        makeEdit("aaaaaaaaaabbbbbbbbbbcccccccccc", kHeight, WS_BORDER | WS_VSCROLL | ES_MULTILINE | autoScroll);
        send(EM_SETSEL, 30, 30);
        screen.type('d');
        play();
        EXPECT_EQ(text().size(), autoScroll ? 31u : 30u) << "ES_AUTOVSCROLL " << (autoScroll != 0);
        EXPECT_EQ(firstVisible(), autoScroll ? 1 : 0);
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, WithoutAutoVScrollATextTooLongForTheBoxCanStillBeShortened) {
    // Five lines set by the program in the three-line box.
    makeEdit("a\r\nb\r\nc\r\nd\r\ne", kHeight, WS_BORDER | WS_VSCROLL | ES_MULTILINE);
    send(EM_SETSEL, 13, 13);
    screen.type('f');  // would keep five lines: refused
    screen.key(VK_BACK, 0x08);
    screen.key(VK_BACK, 0x08);
    play();
    EXPECT_EQ(text(), "a\r\nb\r\nc\r\nd");
}

}  // namespace

namespace {

// A one-line field as dialogs use it for a name: 76 pixels of text, so the
// caret after 20 typed bytes (120 pixels) lies 44 beyond its right edge.
TEST_F(EditTest, ASingleAutoHScrollLineSlidesToKeepTheCaretInView) {
    makeEdit("", kLineHeight + 4, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    screen.typeText("abcdefghijklmnopqrst");
    screen.call([&] {
        // The end shows: the last byte lies inside the field.
        RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        int lastX = -1;
        for (const auto &t : screen.surface(surface())->lastFrame)
            if (t.text.find('t') != std::string::npos) lastX = t.x + static_cast<int>(t.text.find('t')) * kCharWidth;
        EXPECT_GE(lastX, kTextLeft);
        EXPECT_LT(lastX + kCharWidth, kLeft + kWidth - 2);
    });
    // A click where the field begins lands on the byte shown there: 45
    // pixels are scrolled out, so 1 pixel in is nearest the boundary after "h".
    mouse(display::Event::Kind::MouseDown, kTextLeft + 1, kTextTop + 3);
    mouse(display::Event::Kind::MouseUp, kTextLeft + 1, kTextTop + 3);
    screen.type('X');
    play();
    EXPECT_EQ(text(), "abcdefghXijklmnopqrst");
    // A new text starts from its beginning again.
    SetDlgItemTextA(parent, kEditId, "short");
    EXPECT_EQ(shownLines(), std::vector<std::string>{"short"});
}

// A middle click puts the caret at the character clicked and pastes the
// primary selection there, as a paste would; a read-only box takes nothing.
TEST_F(EditTest, AMiddleClickPastesThePrimarySelectionAtThePointer) {
    struct Case {
        const char *name;
        DWORD style;
        std::optional<std::string> primary;
        std::string text;
        Selection after;
    } cases[] = {
        {"pasted at the click", WS_BORDER | ES_AUTOHSCROLL, "big ", "hello big world", {10, 10}},
        {"a one-line box takes the first line", WS_BORDER | ES_AUTOHSCROLL, "big\r\nold ", "hello bigworld", {9, 9}},
        {"read-only", WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, "big ", "hello world", {6, 6}},
        {"nothing selected anywhere", WS_BORDER | ES_AUTOHSCROLL, std::nullopt, "hello world", {6, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeEdit("hello world", 21, c.style);
        SendMessageA(edit, EM_SETSEL, 0, 5);  // a selection of its own, which the click replaces by the caret
        screen.givePrimarySelection(c.primary);
        screen.mouse(display::Event::Kind::MouseDown, columnX(6) + 1, kTop + 10, display::Event::Button::Middle,
                     surface());
        screen.mouse(display::Event::Kind::MouseUp, columnX(6) + 1, kTop + 10, display::Event::Button::Middle,
                     surface());
        play(false);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(selection(), c.after);
        EXPECT_EQ(GetFocus(), edit);
        DestroyWindow(edit);
    }
}

}  // namespace

namespace {

// "a", "ü" (2 bytes), "€" (3), "😀" (4), "b": under UTF-8 five characters,
// under Windows-1252 eleven, one per byte. Bytes are 6 pixels wide here.
constexpr const char *kMixed = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80" "b";

class EditCharacterTest : public EditTest, public ::testing::WithParamInterface<unsigned> {
protected:
    bool utf8() const { return GetParam() == CP_UTF8; }
    void SetUp() override {
        EditTest::SetUp();
        platform::SetCodePage(GetParam());
        makeEdit(kMixed, kLineHeight + 4, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
};

TEST_P(EditCharacterTest, TheCaretStepsAndSelectsWholeCharacters) {
    const display::KeyModifiers shift{true, false, false};
    std::vector<DWORD> stops;
    screen.call([&] { send(EM_SETSEL, 11, 11); });
    for (int i = 0; i < 5; ++i) {
        screen.key(VK_LEFT);
        screen.call([&] { stops.push_back(selection().second); });
    }
    screen.call([&] { send(EM_SETSEL, 1, 1); });
    screen.key(VK_RIGHT, 0, shift);
    screen.key(VK_RIGHT, 0, shift);
    screen.call([&] {
        EXPECT_EQ(selection(), utf8() ? Selection(1, 6) : Selection(1, 3));
        // A position inside a character is its start.
        send(EM_SETSEL, 2, 8);
        EXPECT_EQ(selection(), utf8() ? Selection(1, 6) : Selection(2, 8));
    });
    // A click 13 pixels in: within the "ü" of bytes 1 and 2 (6 to 18 pixels,
    // nearer its end) or on the byte of 12 to 18 (nearer its start).
    mouse(display::Event::Kind::MouseDown, kTextLeft + 13, kTextTop + 3);
    mouse(display::Event::Kind::MouseUp, kTextLeft + 13, kTextTop + 3);
    screen.call([&] { EXPECT_EQ(selection(), utf8() ? Selection(3, 3) : Selection(2, 2)); });
    play();
    const std::vector<DWORD> expected = utf8() ? std::vector<DWORD>{10, 6, 3, 1, 0} : std::vector<DWORD>{10, 9, 8, 7, 6};
    EXPECT_EQ(stops, expected);
}

TEST_P(EditCharacterTest, DeletingCuttingAndUndoTakeWholeCharacters) {
    const display::KeyModifiers ctrl{false, true, false};
    screen.call([&] { send(EM_SETSEL, 10, 10); });
    screen.key(VK_BACK, 0x08);
    screen.call([&] {
        EXPECT_EQ(text(), utf8() ? "a\xC3\xBC\xE2\x82\xAC" "b" : "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98" "b");
        send(EM_SETSEL, 1, 1);
    });
    screen.key(VK_DELETE);
    screen.call([&] { EXPECT_EQ(text(), utf8() ? "a\xE2\x82\xAC" "b" : "a\xBC\xE2\x82\xAC\xF0\x9F\x98" "b"); });
    screen.key('Z', 0x1A, ctrl);
    screen.call([&] {
        EXPECT_EQ(text(), utf8() ? "a\xC3\xBC\xE2\x82\xAC" "b" : "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98" "b");
        send(EM_SETSEL, 0, 0);
    });
    screen.key(VK_RIGHT);
    screen.key(VK_RIGHT, 0, {true, false, false});
    screen.key('X', 0x18, ctrl);
    play();
    EXPECT_EQ(text(), utf8() ? "a\xE2\x82\xAC" "b" : "a\xBC\xE2\x82\xAC\xF0\x9F\x98" "b");
    EXPECT_EQ(screen.clipboard(), utf8() ? "\xC3\xBC" : "\xC3");
}

TEST_P(EditCharacterTest, ATypedCharacterGoesInWhole) {
    screen.call([&] {
        send(EM_SETSEL, 0, -1);
        notices.clear();
    });
    screen.typeText("\xC3\xBC\xF0\x9F\x98\x80");
    play();
    EXPECT_EQ(text(), "\xC3\xBC\xF0\x9F\x98\x80");
    // A change for each character: under UTF-8 the text never holds half of one.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), EN_CHANGE), utf8() ? 2 : 6);
}

INSTANTIATE_TEST_SUITE_P(CodePages, EditCharacterTest, ::testing::Values(1252u, unsigned{CP_UTF8}),
                         [](const auto &info) { return info.param == CP_UTF8 ? "Utf8" : "Windows1252"; });

}  // namespace
