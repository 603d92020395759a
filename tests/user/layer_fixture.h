// layer_fixture.h: the window layer on a fresh headless display, with the
// test dialog's commands recorded and a message loop to play a script; and a
// plain parent window for a control's own tests.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <win32.h>

#include "display/headless.h"
#include "test_resources.h"
#include "user/layer.h"

namespace user_test {

// (ID, notification code) of each WM_COMMAND the test dialog heard.
inline std::vector<std::pair<int, int>> commands;

inline INT_PTR CALLBACK RecordingDlgProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return message == WM_COMMAND ? TRUE : FALSE;
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display::install(&screen);
        user::resetLayer();
        commands.clear();
    }
    void TearDown() override {
        user::resetLayer();
        display::install(nullptr);
    }

    HWND openTestDialog(HWND owner = nullptr) {
        HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), "TESTDIALOG", owner, RecordingDlgProc, 0);
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    display::SurfaceId surfaceOf(HWND hwnd) { return user::lookup(hwnd)->surface; }
    // The centre of a control in its dialog's client pixels.
    std::pair<int, int> centreOf(HWND control) {
        RECT r, d;
        GetWindowRect(control, &r);
        GetWindowRect(GetParent(control), &d);
        return {(r.left + r.right) / 2 - d.left, (r.top + r.bottom) / 2 - d.top};
    }
    // Plays the script through a modeless dialog's loop, as the program's
    // loop runs, until the script's end; the windows stay.
    void play(HWND dlg) {
        screen.call([] { PostQuitMessage(0); });
        display::Event nudge;  // something for GetMessageA to return before it sees the quit
        nudge.kind = display::Event::Kind::MouseMove;
        screen.input(nudge);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0))
            if (!IsDialogMessageA(dlg, &msg)) DispatchMessageA(&msg);
        for (const std::string &failure : screen.failures()) ADD_FAILURE() << "script: " << failure;
    }

    display::Headless screen;
};

// ---- A control on a plain parent --------------------------------------------------
// The notification codes of the WM_COMMANDs the control under test sent.
inline std::vector<int> notices;
inline int noticedControl = 0;  // the ID of the control whose notices are kept

inline LRESULT CALLBACK NoticeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == noticedControl) notices.push_back(HIWORD(wParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A control's own tests: a shown top-level window, `parent`, to create the
// control in, which keeps the notices of its child `controlId`.
class ControlTest : public LayerTest {
protected:
    explicit ControlTest(int controlId) : controlId_(controlId) {}
    void SetUp() override {
        LayerTest::SetUp();
        notices.clear();
        noticedControl = controlId_;
        WNDCLASSA wc{};
        wc.lpfnWndProc = NoticeParentProc;
        wc.lpszClassName = "ControlTestParent";
        RegisterClassA(&wc);
        parent = user::createWindow(user::findClass("ControlTestParent"), "parent",
                                    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 400, 300},
                                    nullptr, 0);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        LayerTest::TearDown();
    }
    display::SurfaceId surface() { return surfaceOf(parent); }

    HWND parent = nullptr;

private:
    int controlId_;
};

}  // namespace user_test
