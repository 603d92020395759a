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
    UpdateWindow(dlg);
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
    UpdateWindow(dlg);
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

}  // namespace
}  // namespace user_test
