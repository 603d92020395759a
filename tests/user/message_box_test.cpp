// MessageBoxA's uType: which buttons the box offers and what each way of
// ending it returns, the classic icons, and a width that leaves the caption
// whole in the title bar.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layer_fixture.h"
#include "user/controls/control.h"

namespace user_test {
namespace {

// The id under which the tests look for the box's icon control. A null GetDlgItem for it means the
// box shows no icon.
constexpr int kIconId = 0x14;

class MessageBoxTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        owner = openTestDialog();
    }
    // Opens the box over the test dialog and plays the script until it ends.
    int show(UINT type, const char *text = "Text", const char *caption = "Caption") {
        int result = MessageBoxA(owner, text, caption, type);
        // Reported without stopping, so the caller still gets the result to compare.
        for (const std::string &failure : screen.failures()) ADD_FAILURE() << "script: " << failure;
        return result;
    }
    // Null when the topmost window is the owner itself or the surface belongs to no window, which
    // is how the tests tell that no box is open.
    HWND box() {
        user::Window *w = user::windowOfSurface(screen.topmost());
        return w && w->handle != owner ? w->handle : nullptr;
    }
    // Needs an open box: the lookup's result is dereferenced unchecked, so tests assert on box()
    // or on one of its controls first.
    const display::Headless::Surface &boxSurface() { return *screen.surface(user::lookup(box())->surface); }
    struct Button {
        int id;
        std::string text;
        // Lets a test compare whole lists, so the order of the buttons, their ids and the & of
        // their mnemonics must all match.
        bool operator==(const Button &) const = default;
    };
    std::vector<Button> buttons() {
        std::vector<Button> found;
        // Keeps the order of the box's children and skips those of another window class.
        for (HWND child : user::lookup(box())->children) {
            user::Window *c = user::lookup(child);
            if (c->cls && c->cls->atom == user::kButtonAtom) found.push_back({c->id, c->text});
        }
        return found;
    }
    // The colour painted last at a point of the box's last frame.
    std::optional<display::Color> colourAt(int x, int y) {
        std::optional<display::Color> colour;
        for (const auto &shape : boxSurface().lastShapes)
            if (shape.area.contains(x, y)) colour = shape.color;
        return colour;
    }
    // Where a text was painted in the box's last frame, or -1.
    int textLeft(const std::string &text) {
        for (const auto &t : boxSurface().lastFrame)
            if (t.text == text) return t.x;
        return -1;
    }
    // Relative to the parent's corner rather than the screen, so the result can be handed to
    // colourAt(): a control at x 110 in a box at x 100 gives 10.
    RECT rectOf(HWND control) {
        RECT r, d;
        GetWindowRect(control, &r);
        GetWindowRect(GetParent(control), &d);
        return RECT{r.left - d.left, r.top - d.top, r.right - d.left, r.bottom - d.top};
    }
    void press(int id) {
        // The centre is worked out when the step is played, because the box does not exist yet
        // when press() queues it. `id` is captured by value for the same reason: press() has
        // returned by then.
        screen.clickWhere([this, id]() -> std::optional<display::Headless::Point> {
            auto [x, y] = centreOf(GetDlgItem(box(), id));
            return display::Headless::Point{x, y, display::kNoSurface};
        });
    }

    HWND owner = nullptr;
};

TEST_F(MessageBoxTest, TheButtonsFollowUTypeAndEscIsCancelWhereThereIsOne) {
    struct Case {
        const char *name;
        UINT type;
        std::vector<Button> buttons;
        int defaultId;
        int escResult;  // 0: Esc, Alt+F4 and the close box do nothing; Enter then answers
        bool closeBox;
    } cases[] = {
        {"OK", MB_OK, {{IDOK, "OK"}}, IDOK, IDOK, true},
        {"OK, Cancel", MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDOK, IDCANCEL, true},
        {"Abort, Retry, Ignore", MB_ABORTRETRYIGNORE,
         {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, IDABORT, 0, false},
        {"Yes, No, Cancel; third default", MB_YESNOCANCEL | MB_DEFBUTTON3,
         {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL, IDCANCEL, true},
        {"Yes, No; second default", MB_YESNO | MB_DEFBUTTON2, {{IDYES, "&Yes"}, {IDNO, "&No"}}, IDNO, 0, false},
        {"Retry, Cancel; a third default it has not", MB_RETRYCANCEL | MB_DEFBUTTON3,
         {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, IDRETRY, IDCANCEL, true},
        {"an unknown kind shows OK", 0x0000000EL, {{IDOK, "OK"}}, IDOK, IDOK, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh owner and fixture state, the first one included, although
        // the framework has already run SetUp for it.
        SetUp();
        screen.call([&] {
            // A failed assertion leaves only this lambda; the steps queued below still play and
            // end the box.
            ASSERT_NE(box(), nullptr);
            EXPECT_EQ(buttons(), c.buttons);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.defaultId);
            // The id comes in the low word and DC_HASDEFID, 0x534B, in the high one: IDOK, which
            // is 1, gives 0x534B0001.
            EXPECT_EQ(SendMessageA(box(), DM_GETDEFID, 0, 0), static_cast<LRESULT>(MAKELONG(c.defaultId, DC_HASDEFID)));
            EXPECT_EQ(boxSurface().closeBox, c.closeBox);
            // The whole uType is kept, default-button bits included: MB_YESNO | MB_DEFBUTTON2
            // reads back as 0x104, and the unknown kind as 0xE though it shows OK.
            EXPECT_EQ(user::messageBoxType(box()), c.type);
        });
        screen.key(VK_ESCAPE, 0x1B);
        if (c.escResult == 0) {
            screen.key(VK_F4, 0, {false, false, true});
            screen.closeBox();
            screen.call([&] { EXPECT_NE(box(), nullptr) << "still open"; });
            screen.key(VK_RETURN, '\r');
        }
        // Yes, No with the second default ignores Esc, Alt+F4 and the close box, so Enter presses
        // No and IDNO returns. OK, Cancel already ends at Esc with IDCANCEL.
        EXPECT_EQ(show(c.type), c.escResult ? c.escResult : c.defaultId);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(box(), nullptr);
    }
}

TEST_F(MessageBoxTest, EachButtonAnswersWithItsOwnIdByMouseAndByMnemonic) {
    struct Case {
        UINT type;
        // Only queues input, so it runs before show(). The keyboard cases depend on the starting
        // focus: Space presses Retry because MB_DEFBUTTON2 put the focus there, and Tab moves from
        // Retry to Cancel before Enter.
        std::function<void()> act;
        int result;
    } cases[] = {
        {MB_YESNOCANCEL, [this] { press(IDYES); }, IDYES},
        {MB_YESNOCANCEL, [this] { press(IDNO); }, IDNO},
        {MB_YESNOCANCEL, [this] { press(IDCANCEL); }, IDCANCEL},
        {MB_YESNO, [this] { screen.key('N', 'n', {false, false, true}); }, IDNO},
        {MB_ABORTRETRYIGNORE, [this] { screen.type('i'); }, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, [this] { screen.key(VK_SPACE, ' '); }, IDRETRY},
        {MB_RETRYCANCEL, [this] { screen.key(VK_TAB, '\t'); screen.key(VK_RETURN, '\r'); },
         IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", answer " << c.result);
        SetUp();
        c.act();
        EXPECT_EQ(show(c.type), c.result);
        EXPECT_TRUE(commands.empty()) << "the owner heard nothing";
    }
}

TEST_F(MessageBoxTest, TheIconIsTheClassicOneUTypeNamesAndTheTextMovesBesideIt) {
    // Points of the 32 x 32 grid the icons are drawn on, and the colour each
    // icon has there.
    constexpr display::Color kRed{255, 0, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{255, 255, 0},
        kBlue{0, 0, 255};
    struct Probe {
        // Counted from the icon's top left corner: with the icon at 20,15 the probe 16,4 reads the
        // box at 36,19.
        int x, y;
        display::Color colour;
    };
    struct Case {
        const char *name;
        UINT type;
        std::vector<Probe> probes;
    } cases[] = {
        {"error", MB_ICONERROR, {{16, 4, kRed}, {16, 16, kWhite}}},
        {"stop is the error's", MB_ICONSTOP, {{16, 4, kRed}, {16, 16, kWhite}}},
        {"warning", MB_ICONWARNING, {{11, 25, kYellow}, {16, 16, kBlack}, {16, 25, kBlack}}},
        {"information", MB_ICONINFORMATION | MB_OKCANCEL, {{16, 7, kBlue}, {13, 23, kBlue}, {20, 10, kWhite}}},
        {"question", MB_ICONQUESTION | MB_YESNO, {{20, 10, kBlue}, {16, 21, kBlue}, {13, 23, kWhite}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        screen.call([&] {
            HWND icon = GetDlgItem(box(), kIconId);
            ASSERT_NE(icon, nullptr);
            RECT r = rectOf(icon);
            EXPECT_EQ(r.right - r.left, 32);
            EXPECT_EQ(r.bottom - r.top, 32);
            for (const Probe &p : c.probes) {
                std::optional<display::Color> got = colourAt(r.left + p.x, r.top + p.y);
                // Empty when no shape covers the point; the next line dereferences it, so the
                // check has to stop here.
                ASSERT_TRUE(got.has_value()) << p.x << "," << p.y;
                EXPECT_EQ(*got, p.colour) << "at " << p.x << "," << p.y << ": " << int(got->r) << " "
                                          << int(got->g) << " " << int(got->b);
            }
            // The text starts to the right of the icon.
            EXPECT_GE(textLeft("Text"), r.right);
        });
        // Enter takes the default button, which differs between the cases, so the result of show()
        // is not compared.
        screen.key(VK_RETURN, '\r');
        show(c.type);
    }
    // MB_OK asks for none: no icon, and the text at the margin.
    SetUp();
    screen.call([&] {
        EXPECT_EQ(GetDlgItem(box(), kIconId), nullptr);
        // A horizontal dialog unit is a quarter of the font's base width, here 6 pixels: 8 * 6 / 4
        // = 12. An unpainted text would give -1 and fail too.
        EXPECT_EQ(textLeft("Text"), 12);  // 8 dialog units
    });
    screen.key(VK_RETURN, '\r');
    show(MB_OK);
}

TEST_F(MessageBoxTest, TheBoxIsWideEnoughForItsCaptionInTheTitleBar) {
    // A caption needs its own width in the title bar's bold face, half as
    // wide again at most, beside the window's icon and three buttons.
    struct Case {
        const char *text, *caption;
    } cases[] = {
        {"Error in calling VURN.EXE", "Quillfen 3.0"},
        {"x", "A caption far longer than the text of the box it belongs to"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        SetUp();
        screen.call([&] {
            // Multiplied before dividing, since 3 / 2 alone would be 1 in integers. The four
            // SM_CXSIZE stand for the icon and three buttons: at 18 pixels each, a caption 100
            // wide needs 150 + 72 = 222.
            int needed = user::textWidth(c.caption) * 3 / 2 + 4 * GetSystemMetrics(SM_CXSIZE);
            // A lower bound only, as the text or the buttons may make the box wider. In the second
            // case the text is one letter, so the caption has to set the width.
            EXPECT_GE(boxSurface().clientWidth, needed);
            EXPECT_EQ(boxSurface().title, c.caption);
        });
        screen.key(VK_RETURN, '\r');
        show(MB_OK, c.text, c.caption);
    }
}

// The layout alone, on metrics of its own and no window: margins of 8
// dialog units, buttons of 50 x 14 and 4 apart, text at least 80 wide and
// centred on a taller icon, the width the largest of the contents', the
// button row's and the caption's.
TEST(MessageBoxLayoutTest, TextsAndMetricsGiveTheRectangles) {
    user::MessageBoxMetrics metrics;
    metrics.units = {6, 13};  // 1.5 pixels across, 1.625 down for each dialog unit
    metrics.lineHeight = 13;
    metrics.titleBarButton = 18;
    metrics.textWidth = [](std::string_view bytes) { return 6 * static_cast<int>(bytes.size()); };
    struct Case {
        const char *name;
        const char *text, *caption;
        std::size_t buttons;
        int iconSize;
        int width, height;
        display::Rect icon, text_;
        std::vector<display::Rect> buttonRects;
    };
    const Case cases[] = {
        {"one line, OK alone: the caption sets the width", "Text", "Caption", 1, 0, 171, 75, {},
         {12, 13, 132, 26}, {{48, 39, 123, 62}}},
        {"two lines beside an icon, three buttons: the row sets the width", "One\r\nTwo", "C", 3, 32, 261, 94,
         {12, 13, 44, 45}, {56, 16, 176, 42}, {{12, 58, 87, 81}, {93, 58, 168, 81}, {174, 58, 249, 81}}},
        {"a long line sets the width", "A line of text far wider than the least width", "C", 2, 0, 294, 75, {},
         {12, 13, 282, 26}, {{69, 39, 144, 62}, {150, 39, 225, 62}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        metrics.iconSize = c.iconSize;
        const user::MessageBoxLayout box = user::layoutMessageBox(c.text, c.caption, c.buttons, metrics);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.text, c.text_);
        EXPECT_EQ(box.buttons, c.buttonRects);
    }
}

}  // namespace
}  // namespace user_test
