// System metrics and the sizes drawn from them follow the display's DPI as
// the dialog font does: at 192 DPI scroll bars, edges, focus rectangles, the
// message box's icon and buttons are twice as large as at 96.
#include <optional>

#include "layer_fixture.h"
#include "user/controls/control.h"

namespace user_test {
namespace {

constexpr int kListId = 40, kButtonId = 41;

class MetricsTest : public ControlTest {
protected:
    MetricsTest() : ControlTest(kListId) {}

    // Starts again on a display of `dpi`, with a fresh parent window.
    void at(int dpi) {
        screen.setDpi(dpi);
        SetUp();
    }
    // The colour painted last at a point of the parent's last frame.
    std::optional<display::Color> colourAt(int x, int y) {
        std::optional<display::Color> colour;
        for (const auto &shape : screen.surface(surface())->lastShapes)
            if (shape.area.contains(x, y)) colour = shape.color;
        return colour;
    }
    HWND makeList(int items) {
        HWND list = user::createWindow(user::findClass("LISTBOX"), "",
                                       WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0,
                                       {0, 0, 200, 200}, parent, kListId);
        for (int i = 0; i < items; ++i)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("entry " + std::to_string(i)).c_str()));
        return list;
    }
    void paint() { RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }
};

TEST_F(MetricsTest, MetricsScaleWithTheDisplaysDpi) {
    struct Case {
        int index;
        int at96, at144, at192;
    } cases[] = {
        {SM_CXVSCROLL, 16, 24, 32},   {SM_CYHSCROLL, 16, 24, 32},   {SM_CYVSCROLL, 16, 24, 32},
        {SM_CXBORDER, 1, 2, 2},       {SM_CXEDGE, 2, 4, 4},         {SM_CYEDGE, 2, 4, 4},
        {SM_CXFOCUSBORDER, 1, 2, 2},  {SM_CXICON, 32, 48, 64},      {SM_CYICON, 32, 48, 64},
        {SM_CXSIZE, 18, 27, 36},      {0x7FFF, 0, 0, 0},  // an index nobody knows
    };
    for (const Case &c : cases) {
        at(96);
        EXPECT_EQ(GetSystemMetrics(c.index), c.at96) << "index " << c.index;
        at(144);
        EXPECT_EQ(GetSystemMetrics(c.index), c.at144) << "index " << c.index;
        at(192);
        EXPECT_EQ(GetSystemMetrics(c.index), c.at192) << "index " << c.index;
    }
}

TEST_F(MetricsTest, TheScrollBarIsAsWideAsTheMetricSays) {
    // A click 24 pixels in from the list's right edge, on the row of the
    // down arrow at 192 DPI: the arrow there, entry 12 at 96.
    struct Case {
        int dpi;
        LRESULT topAfter, selectedAfter;
    } cases[] = {{96, 0, 12}, {192, 1, LB_ERR}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        at(c.dpi);
        HWND list = makeList(40);
        screen.click(200 - 24, 170, surface());
        screen.call([&] {
            EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), c.topAfter);
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selectedAfter);
        });
        play(parent);
    }
}

TEST_F(MetricsTest, EdgesAndFocusRectanglesKeepTheirProportions) {
    constexpr display::Color kShadow{128, 128, 128}, kDark{0, 0, 0}, kFace{192, 192, 192};
    // Each ring of a sunken edge, and each dot of a focus rectangle, is one
    // border wide: the second pixel in belongs to the outer ring at 192 DPI
    // and to the inner one at 96; a dot covers the pixel beside it only at 192.
    struct Case {
        int dpi;
        display::Color secondPixelOfEdge, beyondFirstDot;
        int focusInset;  // from the button's edge to its focus rectangle
    } cases[] = {{96, kDark, kFace, 3}, {192, kShadow, kDark, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        at(c.dpi);
        makeList(3);
        HWND button = user::createWindow(user::findClass("BUTTON"), "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                         0, {220, 20, 320, 60}, parent, kButtonId);
        SetFocus(button);
        paint();
        EXPECT_EQ(colourAt(0, 0), kShadow);
        EXPECT_EQ(colourAt(1, 1), c.secondPixelOfEdge);
        const int fx = 220 + c.focusInset, fy = 20 + c.focusInset;
        EXPECT_EQ(colourAt(fx, fy), kDark) << "the focus rectangle's first dot";
        EXPECT_EQ(colourAt(fx - 1, fy), kFace) << "nothing outside it";
        EXPECT_EQ(colourAt(fx + 1, fy), c.beyondFirstDot);
    }
}

TEST_F(MetricsTest, TheEditCaretIsOneBorderWide) {
    struct Case {
        int dpi, width;
    } cases[] = {{96, 1}, {144, 2}, {192, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        at(c.dpi);
        HWND edit = user::createWindow(user::findClass("EDIT"), "", WS_CHILD | WS_VISIBLE | ES_LEFT, 0,
                                       {10, 10, 210, 40}, parent, kButtonId);
        SetFocus(edit);
        paint();
        // The empty box paints its field, then the caret: a line's height of
        // window text at its left.
        std::optional<display::Rect> caret;
        for (const auto &shape : screen.surface(surface())->lastShapes)
            if (shape.color == display::kWindowText && shape.area.height() == screen.fontMetrics().height)
                caret = shape.area;
        ASSERT_TRUE(caret.has_value());
        EXPECT_EQ(caret->width(), c.width);
    }
}

TEST_F(MetricsTest, TheMessageBoxsButtonsAndIconGrowWithTheDpi) {
    struct Case {
        int dpi;
        int buttonWidth, buttonHeight, icon;  // 50 x 14 dialog units; SM_CXICON
    } cases[] = {{96, 75, 23, 32}, {192, 150, 46, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        at(c.dpi);
        screen.call([&] {
            user::Window *box = user::windowOfSurface(screen.topmost());
            ASSERT_NE(box, nullptr);
            RECT ok, icon;
            GetClientRect(GetDlgItem(box->handle, IDOK), &ok);
            GetClientRect(GetDlgItem(box->handle, 0x14), &icon);
            EXPECT_EQ(ok.right, c.buttonWidth);
            EXPECT_EQ(ok.bottom, c.buttonHeight);
            EXPECT_EQ(icon.right, c.icon);
            EXPECT_EQ(icon.bottom, c.icon);
        });
        screen.key(VK_RETURN, '\r');
        EXPECT_EQ(MessageBoxA(parent, "Text", "Caption", MB_OK | MB_ICONINFORMATION), IDOK);
        for (const std::string &failure : screen.failures()) ADD_FAILURE() << "script: " << failure;
    }
}

}  // namespace
}  // namespace user_test
