// Retrieving messages: GetMessageA's window and range filters.
#include "layer_fixture.h"

namespace user_test {
namespace {

// A window lets through its own messages and its children's, NULL every
// message, (HWND)-1 only those of the thread; a range only its messages.
// What does not pass waits, posted or input alike, for a later call, and the
// quit request passes any filter.
TEST_F(LayerTest, GetMessageTakesOnlyWhatPassesItsFilters) {
    HWND a = openTestDialog();
    HWND b = openTestDialog();
    HWND child = GetDlgItem(a, kFirst);
    for (HWND dlg : {a, b}) {
        ShowWindow(dlg, SW_SHOW);
        UpdateWindow(dlg);
    }
    SetFocus(child);
    UpdateWindow(a);
    const UINT kFirstPosted = WM_USER + 1;
    PostMessageA(b, kFirstPosted, 0, 0);
    PostMessageA(child, kFirstPosted + 1, 0, 0);
    PostMessageA(nullptr, kFirstPosted + 2, 0, 0);
    PostMessageA(a, kFirstPosted + 3, 0, 0);
    // A key arrives first, then, while GetMessageA waits, a message is posted.
    screen.key(VK_DOWN, 0, {}, surfaceOf(a));
    screen.call([&] { PostMessageA(a, kFirstPosted + 4, 0, 0); });

    struct Step {
        HWND filter;
        UINT first, last;
        UINT message;
        HWND hwnd;
    };
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<INT_PTR>(-1));
    const Step steps[] = {
        {a, 0, 0, kFirstPosted + 1, child},
        {threadOnly, 0, 0, kFirstPosted + 2, nullptr},
        {nullptr, kFirstPosted + 3, kFirstPosted + 4, kFirstPosted + 3, a},
        // The key does not pass: it stays queued while the call waits.
        {a, WM_USER, WM_USER + 100, kFirstPosted + 4, a},
        {nullptr, WM_KEYFIRST, WM_KEYLAST, WM_KEYDOWN, child},
        {nullptr, 0, 0, kFirstPosted, b},
    };
    MSG msg;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.message);
        ASSERT_EQ(GetMessageA(&msg, step.filter, step.first, step.last), TRUE);
        EXPECT_EQ(msg.message, step.message);
        EXPECT_EQ(msg.hwnd, step.hwnd);
    }
    PostQuitMessage(3);
    EXPECT_EQ(GetMessageA(&msg, b, WM_USER, WM_USER), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);

    DestroyWindow(b);
    EXPECT_EQ(GetMessageA(&msg, b, 0, 0), -1);
    DestroyWindow(a);
}

}  // namespace
}  // namespace user_test
