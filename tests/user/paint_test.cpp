// Repainting: a change to one control repaints that control's part of the
// frame, and the rest of the surface keeps what it showed.
#include "layer_fixture.h"

namespace user_test {
namespace {

bool Within(const display::Rect &inner, const display::Rect &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(LayerTest, AChangedControlRepaintsItsOwnPartAndTheRestStays) {
    HWND dlg = openTestDialog();
    ShowWindow(dlg, SW_SHOW);
    UpdateWindow(dlg);
    const display::Headless::Surface *s = screen.surface(surfaceOf(dlg));
    ASSERT_TRUE(screen.painted(s->id, "plain"));
    const display::Rect whole{0, 0, s->clientWidth, s->clientHeight};
    const int frames = s->frames;

    HWND plain = GetDlgItem(dlg, kPlainLabel);
    SetWindowTextA(plain, "changed");
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(s->frames, frames + 1);
    EXPECT_TRUE(Within(user::lookup(plain)->rect, s->lastArea));
    EXPECT_FALSE(Within(whole, s->lastArea));
    EXPECT_TRUE(screen.painted(s->id, "changed"));
    EXPECT_FALSE(screen.painted(s->id, "plain"));
    // What lay outside is still there, once.
    int firsts = 0;
    for (const display::Headless::PaintedText &t : s->lastFrame) firsts += t.text == "First";
    EXPECT_EQ(firsts, 1);

    // Two controls far apart: one frame repaints both.
    SetWindowTextA(GetDlgItem(dlg, kNameLabel), "&Label:");
    EnableWindow(GetDlgItem(dlg, kSecond), TRUE);
    RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(s->frames, frames + 2);
    EXPECT_TRUE(Within(user::lookup(GetDlgItem(dlg, kNameLabel))->rect, s->lastArea));
    EXPECT_TRUE(Within(user::lookup(GetDlgItem(dlg, kSecond))->rect, s->lastArea));
    EXPECT_TRUE(screen.painted(s->id, "Label:"));

    // The window itself asks for all of it.
    InvalidateRect(dlg, nullptr, TRUE);
    UpdateWindow(dlg);
    EXPECT_TRUE(Within(whole, s->lastArea));
    EXPECT_TRUE(screen.painted(s->id, "changed"));
    DestroyWindow(dlg);
}

// Each window has its own update region: UpdateWindow paints the window it
// names and leaves a marked child for its own paint, which RedrawWindow with
// RDW_ALLCHILDREN, or the message loop, gives it.
TEST_F(LayerTest, UpdateWindowPaintsOnlyTheWindowItNames) {
    HWND dlg = openTestDialog();
    ShowWindow(dlg, SW_SHOW);
    UpdateWindow(dlg);
    const display::Headless::Surface *s = screen.surface(surfaceOf(dlg));
    HWND plain = GetDlgItem(dlg, kPlainLabel);
    const display::Rect plainRect = user::lookup(plain)->rect;
    MSG msg;
    enum How { kUpdateChild, kRedrawAllChildren, kMessageLoop };
    for (How how : {kUpdateChild, kRedrawAllChildren, kMessageLoop}) {
        SCOPED_TRACE(how);
        const int frames = s->frames;
        const std::string shown = how == kUpdateChild ? "one" : how == kRedrawAllChildren ? "two" : "three";
        SetWindowTextA(plain, shown.c_str());
        UpdateWindow(dlg);
        RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW);
        EXPECT_EQ(s->frames, frames);
        EXPECT_FALSE(screen.painted(s->id, shown));
        switch (how) {
        case kUpdateChild: UpdateWindow(plain); break;
        case kRedrawAllChildren: RedrawWindow(dlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); break;
        case kMessageLoop:
            ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
            EXPECT_EQ(msg.hwnd, dlg);
            DispatchMessageA(&msg);
            break;
        }
        EXPECT_EQ(s->frames, frames + 1);
        EXPECT_TRUE(screen.painted(s->id, shown));
        EXPECT_TRUE(Within(plainRect, s->lastArea));
        // Painted, nothing waits any more.
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    }
    // RDW_VALIDATE drops a mark unpainted; RDW_INVALIDATE sets one, all of it.
    SetWindowTextA(plain, "four");
    RedrawWindow(plain, nullptr, nullptr, RDW_VALIDATE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(screen.painted(s->id, "four"));
    EXPECT_TRUE(Within({0, 0, s->clientWidth, s->clientHeight}, s->lastArea));
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace user_test
