// The dialog manager: templates to windows and pixels, the order of
// creation and destruction messages, and the keyboard interface.
#include <optional>
#include <string>

#include "kernel/code_page.h"
#include "layer_fixture.h"

namespace user_test {
namespace {

using Mods = display::KeyModifiers;

class DialogTest : public LayerTest {};

TEST_F(DialogTest, TemplateUnitsBecomePixelsFromTheFontsBaseUnits) {
    HWND dlg = openTestDialog();
    const display::Headless::Surface *s = screen.surface(surfaceOf(dlg));
    // x 10 y 20, 100 x 60 units at base units 6 x 13, rounded as MulDiv does.
    EXPECT_EQ(s->x, 15);
    EXPECT_EQ(s->y, 33);
    EXPECT_EQ(s->clientWidth, 150);
    EXPECT_EQ(s->clientHeight, 98);
    EXPECT_EQ(s->title, "Test");
    EXPECT_EQ(s->state, display::ShowState::Normal);
    struct Placed {
        int id;
        RECT rect;  // in the dialog's client pixels
    };
    const Placed placed[] = {
        {kNameLabel, {6, 7, 66, 23}},  // 4, 4, 40 x 10
        {kFirst, {6, 26, 51, 46}},     // 4, 16, 30 x 12
        {IDOK, {54, 49, 99, 69}},      // 36, 30, 30 x 12
    };
    RECT d;
    GetWindowRect(dlg, &d);
    for (const Placed &p : placed) {
        RECT r;
        ASSERT_TRUE(GetWindowRect(GetDlgItem(dlg, p.id), &r));
        EXPECT_EQ(r.left - d.left, p.rect.left) << p.id;
        EXPECT_EQ(r.top - d.top, p.rect.top) << p.id;
        EXPECT_EQ(r.right - d.left, p.rect.right) << p.id;
        EXPECT_EQ(r.bottom - d.top, p.rect.bottom) << p.id;
    }
    char text[32];
    GetDlgItemTextA(dlg, kThird, text, sizeof text);
    EXPECT_STREQ(text, "&Third");
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dlg, kSecond), GWL_STYLE) & (WS_CHILD | WS_DISABLED),
              WS_CHILD | WS_DISABLED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, kHidden)));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kFirst));  // the first tab stop
    EXPECT_EQ(SendMessageA(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(DialogTest, BrokenTemplatesAndUnfitClassesMakeNoDialog) {
    const std::vector<unsigned char> whole = buildTemplate(keyboardDialogSpec());
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_EQ(user::createDialogFromTemplate(nullptr, whole.data(), n, nullptr, nullptr, 0), nullptr) << n;
    EXPECT_TRUE(user::topLevelWindows().empty());
    // A private class must reserve the dialog manager's extra bytes.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefDlgProcA;
    wc.cbWndExtra = DLGWINDOWEXTRA - 1;
    wc.lpszClassName = kSmallExtraClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "SMALLEXTRADIALOG", nullptr, nullptr, 0), nullptr);
    // The recorder class is not registered in this test.
    EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "RECORDEDDIALOG", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDialogParamA(GetModuleHandleA(nullptr), "NOSUCHDIALOG", nullptr, nullptr, 0), nullptr);
}

// What the recorder class heard, with how many controls existed then.
struct Heard {
    UINT message;
    std::size_t children;
};
std::vector<Heard> heard;

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    user::Window *w = user::lookup(hwnd);
    std::size_t alive = 0;
    for (HWND child : w->children) alive += IsWindow(child) ? 1 : 0;
    if (message == WM_CREATE || message == WM_SETFONT || message == WM_INITDIALOG ||
        message == WM_SHOWWINDOW || message == WM_DESTROY || message == WM_NCDESTROY)
        heard.push_back({message, alive});
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

// GetDlgItem remembers what it found: a control that went, one made again
// with its ID, the same ID in another dialog and a second child with an ID
// taken must each still give the first child that has it now.
TEST_F(DialogTest, GetDlgItemFindsTheFirstChildWithTheIdAsChildrenComeAndGo) {
    HWND dlg = openTestDialog();
    HWND other = openTestDialog();
    HWND first = GetDlgItem(dlg, kFirst);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, kFirst), first);
    EXPECT_NE(GetDlgItem(other, kFirst), first);
    EXPECT_EQ(GetParent(GetDlgItem(other, kFirst)), other);

    auto makeButton = [&](int id) {
        return user::createWindow(user::findClass("BUTTON"), "again", WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10},
                                  dlg, id);
    };
    HWND twin = makeButton(kFirst);  // after `first` in the children: `first` still answers
    EXPECT_EQ(GetDlgItem(dlg, kFirst), first);
    DestroyWindow(first);
    EXPECT_EQ(GetDlgItem(dlg, kFirst), twin);
    DestroyWindow(twin);
    EXPECT_EQ(GetDlgItem(dlg, kFirst), nullptr);
    HWND again = makeButton(kFirst);
    EXPECT_EQ(GetDlgItem(dlg, kFirst), again);
    EXPECT_EQ(SendDlgItemMessageA(dlg, kFirst, WM_GETTEXTLENGTH, 0, 0), 5);
    DestroyWindow(other);
    DestroyWindow(dlg);
    EXPECT_EQ(GetDlgItem(dlg, kFirst), nullptr);
}

TEST_F(DialogTest, CreationAndDestructionMessagesComeInWindowsOrder) {
    heard.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kRecorderClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), "RECORDEDDIALOG", nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    HWND first = GetDlgItem(dlg, kFirst);
    EXPECT_EQ(GetFocus(), first);
    DestroyWindow(dlg);
    const std::vector<std::pair<UINT, std::size_t>> expected = {
        {WM_CREATE, 0}, {WM_SETFONT, 7}, {WM_INITDIALOG, 7}, {WM_SHOWWINDOW, 7},
        {WM_DESTROY, 7}, {WM_NCDESTROY, 0}};
    std::vector<std::pair<UINT, std::size_t>> actual;
    for (const Heard &h : heard) actual.emplace_back(h.message, h.children);
    EXPECT_EQ(actual, expected);
    // Stale handles are refused, never followed.
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(SendMessageA(first, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_FALSE(EnableWindow(first, FALSE));
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(PostMessageA(first, WM_USER, 0, 0));
    // DestroyWindow posted nothing: the quit request is the next message.
    PostQuitMessage(7);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(DialogTest, TabAndArrowsMoveOverEnabledVisibleStopsInTemplateOrder) {
    HWND dlg = openTestDialog();
    struct Step {
        const char *name;
        int vk;
        bool shift;
        int focusAfter;
    };
    // From First: Second is disabled, "plain" is no tab stop, Hidden is not shown.
    const Step steps[] = {
        {"Tab", VK_TAB, false, kThird},  {"Tab", VK_TAB, false, IDOK},
        {"Tab wraps", VK_TAB, false, kFirst}, {"Shift+Tab wraps", VK_TAB, true, IDOK},
        {"Shift+Tab", VK_TAB, true, kThird}, {"Up in the group", VK_UP, false, kFirst},
        {"Up wraps in the group", VK_UP, false, kThird}, {"Down wraps", VK_DOWN, false, kFirst},
        {"Right", VK_RIGHT, false, kThird},
    };
    for (const Step &s : steps) {
        screen.key(s.vk, s.vk == VK_TAB ? '\t' : 0, Mods{s.shift, false, false});
        screen.call([s] { EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focusAfter) << s.name; });
    }
    play(dlg);
    EXPECT_TRUE(commands.empty());
}

TEST_F(DialogTest, KeysGiveCommands) {
    struct Case {
        const char *name;
        int focus;  // 0: nothing has the focus
        int vk;
        unsigned char ch;
        Mods mods;
        std::vector<std::pair<int, int>> commands;
        int focusAfter;
    };
    const Case cases[] = {
        {"Alt+mnemonic clicks a button, focus stays", kFirst, 'T', 't', {false, false, true}, {{kThird, BN_CLICKED}}, kFirst},
        {"a letter where the focus takes none", kFirst, 'T', 't', {}, {{kThird, BN_CLICKED}}, kFirst},
        {"a disabled button's mnemonic", kFirst, 'S', 's', {false, false, true}, {}, kFirst},
        {"a label's mnemonic focuses the next stop", kThird, 'N', 'n', {false, false, true}, {}, kFirst},
        {"Enter on a push button", kThird, VK_RETURN, '\r', {}, {{kThird, BN_CLICKED}}, kThird},
        {"Enter with no focus: the default button", 0, VK_RETURN, '\r', {}, {{IDOK, BN_CLICKED}}, 0},
        {"Esc", kFirst, VK_ESCAPE, 0x1B, {}, {{IDCANCEL, BN_CLICKED}}, kFirst},
        {"Space", kThird, VK_SPACE, ' ', {}, {{kThird, BN_CLICKED}}, kThird},
        {"Alt+F4 closes as Cancel", kFirst, VK_F4, 0, {false, false, true}, {{IDCANCEL, BN_CLICKED}}, kFirst},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        HWND dlg = openTestDialog();
        SetFocus(c.focus ? GetDlgItem(dlg, c.focus) : nullptr);
        screen.key(c.vk, c.ch, c.mods);
        play(dlg);
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter);
    }
}

TEST_F(DialogTest, MnemonicsFoldEveryLetterOfTheCodePage) {
    struct Case {
        unsigned codePage;
        const char *label;  // the third button's
        const char *typed;  // with Alt
        bool clicks;
    };
    const Case cases[] = {
        {CP_UTF8, "&\xC3\x9C" "bertrag", "\xC3\xBC", true},       // Ü marked, ü typed
        {CP_UTF8, "&\xC3\xBC" "bertrag", "\xC3\x9C", true},       // and the other way round
        {CP_UTF8, "&\xD0\x96" "urnal", "\xD0\xB6", true},         // Ж and ж
        {CP_UTF8, "&\xCE\xA3" "igma", "\xCF\x82", true},          // Σ and the final ς
        {CP_UTF8, "&\xC3\x9C" "bertrag", "u", false},               // an accent makes another letter
        {CP_UTF8, "&\xC3\x9C" "bertrag", "\xC3\x9D", false},
        {1252, "&\xDC" "bertrag", "\xFC", true},                    // Latin-1, as before
        {1252, "&\xDC" "bertrag", "u", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        platform::SetCodePage(c.codePage);
        HWND dlg = openTestDialog();
        SetDlgItemTextA(dlg, kThird, c.label);
        SetFocus(GetDlgItem(dlg, kFirst));
        if (std::string(c.typed).size() == 1)
            screen.key(0, static_cast<unsigned char>(c.typed[0]), Mods{false, false, true});
        else
            screen.typeCharacter(c.typed, Mods{false, false, true});
        play(dlg);
        const std::vector<std::pair<int, int>> clicked{{kThird, BN_CLICKED}};
        const std::vector<std::pair<int, int>> none;
        EXPECT_EQ(commands, c.clicks ? clicked : none);
    }
}

TEST_F(DialogTest, SpacePressesOnKeyDownAndClicksOnKeyUp) {
    HWND dlg = openTestDialog();
    HWND first = GetDlgItem(dlg, kFirst);
    screen.keyDown(VK_SPACE, ' ');
    screen.call([&] {
        EXPECT_TRUE(commands.empty());
        EXPECT_TRUE(SendMessageA(first, BM_GETSTATE, 0, 0) & BST_PUSHED);
    });
    screen.keyUp(VK_SPACE, ' ');
    play(dlg);
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{kFirst, BN_CLICKED}}));
    EXPECT_FALSE(SendMessageA(first, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(DialogTest, MouseClicksOnlyEnabledButtonsAndOnlyWhenReleasedOverThem) {
    HWND dlg = openTestDialog();
    auto [fx, fy] = centreOf(GetDlgItem(dlg, kFirst));
    auto [sx, sy] = centreOf(GetDlgItem(dlg, kSecond));
    screen.click(sx, sy);  // disabled: nothing
    screen.click(fx, fy);
    // Pressed on First, released elsewhere: no click, although First has
    // the mouse until then.
    display::Event down;
    down.kind = display::Event::Kind::MouseDown;
    down.x = fx;
    down.y = fy;
    down.surface = surfaceOf(dlg);
    display::Event up = down;
    up.kind = display::Event::Kind::MouseUp;
    up.x = 1;
    up.y = 1;
    screen.input(down);
    screen.input(up);
    play(dlg);
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{kFirst, BN_CLICKED}}));
}

TEST_F(DialogTest, FocusMovesAtOnceAndLeavesAControlThatIsDisabled) {
    HWND dlg = openTestDialog();
    HWND first = GetDlgItem(dlg, kFirst), third = GetDlgItem(dlg, kThird);
    EXPECT_EQ(SetFocus(third), first);  // WM_KILLFOCUS and WM_SETFOCUS are sent, not posted
    EXPECT_EQ(GetFocus(), third);
    EXPECT_EQ(SendMessageA(third, BM_GETSTATE, 0, 0) & BST_FOCUS, BST_FOCUS);
    EXPECT_FALSE(EnableWindow(third, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(third), nullptr);  // a disabled control takes no focus
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(third, TRUE));  // it was disabled
    EXPECT_TRUE(IsWindowEnabled(third));
    // Keys and clicks for a disabled dialog are dropped; so is its close box.
    EnableWindow(dlg, FALSE);
    auto [x, y] = centreOf(first);
    screen.click(x, y);
    screen.key(VK_RETURN, '\r');
    screen.closeBox(surfaceOf(dlg));
    play(dlg);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(IsWindow(dlg));
}

// The default button's black frame shows which button Enter presses: the
// push button that has the focus, else OK, however the focus moves.
TEST_F(DialogTest, TheDefaultFrameFollowsWhatEnterPresses) {
    HWND dlg = openTestDialog();
    HWND third = GetDlgItem(dlg, kThird), ok = GetDlgItem(dlg, IDOK);
    // Whether the last frame shows the button's top edge black.
    auto framed = [&](HWND button) {
        RECT r, d;
        GetWindowRect(button, &r);
        GetWindowRect(dlg, &d);
        const int x = (r.left + r.right) / 2 - d.left, y = r.top - d.top;
        std::optional<display::Color> colour;
        for (const auto &shape : screen.surface(surfaceOf(dlg))->lastShapes)
            if (shape.area.contains(x, y)) colour = shape.color;
        return colour == display::kDarkShadow;
    };
    SetFocus(third);
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(framed(third));
    EXPECT_FALSE(framed(ok));
    // The focus leaves the push buttons: Enter presses OK again, and OK takes
    // the frame back though it never had the focus.
    SetFocus(nullptr);
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(framed(third));
    EXPECT_TRUE(framed(ok));
    SetFocus(third);
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(framed(third));
    EXPECT_FALSE(framed(ok));
}

TEST_F(DialogTest, PostedMessagesComeFirstInOrderThenPaintsThenInput) {
    HWND dlg = openTestDialog();
    MSG msg;
    // The dialog was just shown: it waits for a paint.
    PostMessageA(dlg, WM_USER + 1, 1, 0);
    PostMessageA(dlg, WM_USER + 2, 2, 0);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2u);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
    EXPECT_TRUE(screen.painted(surfaceOf(dlg), "Third"));  // the controls paint on the frame
    EXPECT_TRUE(screen.painted(surfaceOf(dlg), "Name:"));
    EXPECT_FALSE(screen.painted(surfaceOf(dlg), "Hidden"));
    screen.key('X', 'x');
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, GetDlgItem(dlg, kFirst));  // to the focus
    EXPECT_EQ((msg.lParam >> 16) & 0xFF, 'x');       // the character it types
    EXPECT_EQ(GetMessageTime(), msg.time);
    PostQuitMessage(3);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));  // posted before the quit
    EXPECT_EQ(msg.message, WM_USER + 3u);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, TheClassIconIsDecodedForTheSurface) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), "TestIcon");
    wc.lpszClassName = kRecorderClass;
    ASSERT_NE(wc.hIcon, nullptr);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "TESTICON"), wc.hIcon);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "NOSUCHICON"), nullptr);
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);  // one class of a name
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), "RECORDEDDIALOG", nullptr, nullptr, 0);
    const display::Headless::Surface *s = screen.surface(surfaceOf(dlg));
    ASSERT_EQ(s->iconSize, 32);
    EXPECT_EQ(s->icon[0], 0u);               // the mask's transparent top-left pixel
    EXPECT_EQ(s->icon[1], 0xFF0000FFu);      // palette 12: blue
    EXPECT_EQ(s->icon[32 * 32 - 1], 0xFF0000FFu);

    // The window manager is offered 16, 32 and 48 pixels: the image itself,
    // and the others stretched from it, each pixel the mean of what it covers.
    ASSERT_EQ(s->icons.size(), 3u);
    EXPECT_EQ(s->icons[0].first, 16);
    EXPECT_EQ(s->icons[1].first, 32);
    EXPECT_EQ(s->icons[2].first, 48);
    EXPECT_EQ(s->icons[1].second, s->icon);
    const std::vector<std::uint32_t> &small = s->icons[0].second, &large = s->icons[2].second;
    EXPECT_EQ(small[0], 0xBF0000FFu);  // three of its four pixels opaque
    EXPECT_EQ(small[1], 0xFF0000FFu);
    EXPECT_EQ(large[0], 0u);            // within the transparent pixel
    EXPECT_EQ(large[1], 0x800000FFu);   // half over it
    EXPECT_EQ(large[48 * 48 - 1], 0xFF0000FFu);
}

// A stretched pixel's colour is the mean of the opaque colours it covers:
// a transparent pixel adds no black.
TEST(IconStretch, ColoursAreWeightedByTheirOpacity) {
    user::IconImage image;
    image.size = 2;
    image.argb = {0xFFFF0000u, 0xFF0000FFu, 0x00000000u, 0x00000000u};
    const auto one = user::stretchIcon(image, 1);
    ASSERT_EQ(one->argb.size(), 1u);
    EXPECT_EQ(one->argb[0], 0x80800080u);
    const auto three = user::stretchIcon(image, 3);
    ASSERT_EQ(three->argb.size(), 9u);
    EXPECT_EQ(three->argb[0], 0xFFFF0000u);  // within the red pixel
    EXPECT_EQ(three->argb[1], 0xFF800080u);  // half red, half blue
    EXPECT_EQ(three->argb[4], 0x80800080u);  // over all four
    EXPECT_EQ(three->argb[8], 0u);
}

TEST_F(DialogTest, TheTitleBarOffersTheBoxesOfTheStyle) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FrameTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    struct Case {
        const char *name;
        DWORD style;
        bool closeBox, minimiseBox;
    } cases[] = {
        {"window menu: close box only", WS_POPUP | WS_CAPTION | WS_SYSMENU, true, false},
        {"and a minimise box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true, true},
        // A surface keeps its size: no maximise box and no sizing frame.
        {"a maximise box and a sizing frame add nothing", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_THICKFRAME,
         true, false},
        {"no window menu, no close box", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND hwnd = user::createWindow(user::findClass("FrameTest"), "frame", c.style, 0, {0, 0, 100, 50}, nullptr, 0);
        ASSERT_NE(hwnd, nullptr);
        const display::Headless::Surface *s = screen.surface(surfaceOf(hwnd));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->closeBox, c.closeBox);
        EXPECT_EQ(s->minimiseBox, c.minimiseBox);
        DestroyWindow(hwnd);
    }
}

}  // namespace
}  // namespace user_test
