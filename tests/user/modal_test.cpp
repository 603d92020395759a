// The modal boxes: MessageBoxA and GetOpenFileNameA, each disabling its
// owner while open and ending on the keys and answers a user gives.
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "layer_fixture.h"

namespace user_test {
namespace {

class ModalTest : public LayerTest {
protected:
    // Runs `body` from a command of the test dialog, as the program calls
    // its boxes from a window procedure, then plays the rest of the script.
    void fromCommand(std::function<void()> body) {
        HWND dlg = openTestDialog();
        owner = dlg;
        SetFocus(GetDlgItem(dlg, kThird));
        PostMessageA(dlg, WM_USER, 0, 0);
        pending = std::move(body);
        MSG msg;
        screen.call([] { PostQuitMessage(0); });
        display::Event nudge;
        nudge.kind = display::Event::Kind::MouseMove;
        screen.input(nudge);
        while (GetMessageA(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_USER && pending) {
                auto run = std::move(pending);
                pending = nullptr;
                run();
                continue;
            }
            if (!IsDialogMessageA(dlg, &msg)) DispatchMessageA(&msg);
        }
        for (const std::string &failure : screen.failures()) ADD_FAILURE() << "script: " << failure;
    }
    // The box on top of the owner.
    HWND box() {
        user::Window *w = user::windowOfSurface(screen.topmost());
        return w && w->handle != owner ? w->handle : nullptr;
    }

    HWND owner = nullptr;
    std::function<void()> pending;
};

TEST_F(ModalTest, MessageBoxIsModalCentredAndEndsWithOkOnEveryKey) {
    struct Way {
        const char *name;
        std::function<void()> end;
    };
    const Way ways[] = {
        {"Enter", [this] { screen.key(VK_RETURN, '\r'); }},
        {"Esc", [this] { screen.key(VK_ESCAPE, 0x1B); }},
        {"Space", [this] { screen.key(VK_SPACE, ' '); }},
        {"Alt+F4", [this] { screen.key(VK_F4, 0, {false, false, true}); }},
        {"close box", [this] { screen.closeBox(); }},
        {"OK clicked", [this] {
             screen.clickWhere([this]() -> std::optional<display::Headless::Point> {
                 auto [x, y] = centreOf(GetDlgItem(box(), IDOK));
                 return display::Headless::Point{x, y, display::kNoSurface};
             });
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        SetUp();
        int result = 0;
        screen.call([&] {
            HWND b = box();
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(IsWindowEnabled(owner));
            const display::Headless::Surface *s = screen.surface(user::lookup(b)->surface);
            const display::Headless::Surface *o = screen.surface(user::lookup(owner)->surface);
            EXPECT_EQ(s->title, "Caption");
            EXPECT_EQ(s->owner, o->id);
            EXPECT_NEAR(s->x + s->clientWidth / 2, o->x + o->clientWidth / 2, 1);
            EXPECT_NEAR(s->y + s->clientHeight / 2, o->y + o->clientHeight / 2, 1);
            EXPECT_TRUE(screen.painted(s->id, "first line"));
            EXPECT_TRUE(screen.painted(s->id, "second & line"));
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
        });
        // Keys the desktop sends to the disabled owner meanwhile reach the box, not the owner.
        screen.key('T', 't', {false, false, true}, 1);
        way.end();
        fromCommand([&] { result = MessageBoxA(GetDlgItem(owner, kFirst), "first line\r\nsecond & line", "Caption", MB_OK); });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(box(), nullptr);
        EXPECT_EQ(GetFocus(), GetDlgItem(owner, kThird));  // back where it was
        EXPECT_TRUE(commands.empty());
    }
}

TEST_F(ModalTest, ADisabledOwnerHandsClicksAndTheKeyboardToItsBox) {
    // The test dialog's surface: the next one the display makes.
    display::SurfaceId ownerSurface = 0;
    struct Way {
        const char *name;
        std::function<void()> act;
    };
    const Way ways[] = {
        {"a click on one of its buttons", [this] {
             screen.clickWhere([this]() -> std::optional<display::Headless::Point> {
                 auto [x, y] = centreOf(GetDlgItem(owner, kFirst));
                 return display::Headless::Point{x, y, surfaceOf(owner)};
             });
         }},
        {"the window manager's switch to it", [&] { screen.activateByWindowManager(ownerSurface); }},
        {"its close box", [&] { screen.closeBox(ownerSurface); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        SetUp();
        ownerSurface = screen.nextSurface();
        // The box comes forward as it opens, and again for the owner's input.
        int raisedBefore = 0;
        screen.call([&] {
            raisedBefore = screen.surface(user::lookup(box())->surface)->raises;
            EXPECT_EQ(raisedBefore, 1) << "raised as it opened";
        });
        way.act();
        screen.call([&] {
            HWND b = box();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(screen.surface(user::lookup(b)->surface)->raises, raisedBefore + 1);
            EXPECT_EQ(screen.topmost(), user::lookup(b)->surface);
            EXPECT_EQ(GetActiveWindow(), b);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
            EXPECT_TRUE(IsWindow(owner));
        });
        // Enter, though the desktop still sends it to the owner, answers the box.
        screen.key(VK_RETURN, '\r', {}, ownerSurface);
        int result = 0;
        fromCommand([&] { result = MessageBoxA(owner, "text", "Caption", MB_OKCANCEL); });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(commands.empty()) << "the owner heard nothing of the click";
        EXPECT_TRUE(IsWindow(owner));
    }
}

TEST_F(ModalTest, AClickOnTheFirstOwnerBringsTheInnermostBoxForward) {
    // A box opened from a box: both the dialog and the first box are
    // disabled, and a click on the dialog belongs to the second box.
    const display::SurfaceId ownerSurface = screen.nextSurface();
    HWND outer = nullptr;
    int inner = 0;
    screen.call([&] {
        outer = box();
        ASSERT_NE(outer, nullptr);
        inner = MessageBoxA(outer, "inner", "Inner", MB_OKCANCEL);  // plays the next steps
    });
    screen.click(5, 5, ownerSurface);
    screen.call([&] {
        HWND second = box();
        ASSERT_NE(second, outer);
        EXPECT_FALSE(IsWindowEnabled(outer));
        EXPECT_EQ(GetActiveWindow(), second);
        EXPECT_EQ(screen.surface(user::lookup(second)->surface)->raises, 2);  // as it opened, and for the click
        EXPECT_EQ(screen.surface(user::lookup(outer)->surface)->raises, 1);
    });
    screen.key(VK_ESCAPE, 0x1B);  // ends the inner box
    screen.key(VK_RETURN, '\r');  // and this the outer one
    int result = 0;
    fromCommand([&] { result = MessageBoxA(owner, "outer", "Outer", MB_OK); });
    EXPECT_EQ(inner, IDCANCEL);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ModalTest, MessageBoxLeavesAQuitRequestForTheOuterLoop) {
    int result = 0;
    screen.call([] { PostQuitMessage(5); });
    screen.key(VK_RETURN, '\r');  // never reached: the box ends on the quit request
    HWND dlg = openTestDialog();
    display::Event nudge;
    nudge.kind = display::Event::Kind::MouseMove;
    screen.input(nudge);
    result = MessageBoxA(dlg, "text", "Caption", MB_OK);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(IsWindowEnabled(dlg));
    MSG msg;
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

class OpenFileTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        char pattern[] = "/tmp/zelvane-user-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        existing = folder + "/journal.txt";
        std::ofstream(existing) << "x";
    }
    void TearDown() override {
        unlink(existing.c_str());
        rmdir(folder.c_str());
        ModalTest::TearDown();
    }
    // GetOpenFileNameA from a command, with the program's flags.
    BOOL open(char *buffer, DWORD size, DWORD structSize = OPENFILENAME_SIZE_VERSION_400A) {
        BOOL result = FALSE;
        fromCommand([&] {
            OPENFILENAMEA ofn;
            std::memset(&ofn, 0, sizeof ofn);
            ofn.lStructSize = structSize;
            ofn.hwndOwner = owner;
            ofn.lpstrFile = buffer;
            ofn.nMaxFile = size;
            ofn.lpstrTitle = "Pick";
            ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
            result = GetOpenFileNameA(&ofn);
            offset = ofn.nFileOffset;
            extension = ofn.nFileExtension;
        });
        return result;
    }
    void expectRefusal(const char *why) {
        screen.call([this, why] {
            ASSERT_NE(box(), nullptr);
            EXPECT_FALSE(IsWindowEnabled(owner));
            bool found = false;
            for (const auto &t : screen.surface(user::lookup(box())->surface)->lastFrame)
                found = found || t.text.find(why) != std::string::npos;
            EXPECT_TRUE(found) << why;
        });
        screen.key(VK_RETURN, '\r');
    }

    std::string folder, existing;
    WORD offset = 0, extension = 0;
};

TEST_F(OpenFileTest, AnExistingPickFillsTheBufferAndTheOwnerIsEnabledAgain) {
    char buffer[257] = "initial.txt";
    screen.call([this] { EXPECT_FALSE(IsWindowEnabled(owner)); });
    screen.choose(existing);
    EXPECT_TRUE(open(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), existing);
    EXPECT_EQ(offset, folder.size() + 1);
    EXPECT_EQ(extension, existing.size() - 3);
    EXPECT_TRUE(IsWindowEnabled(owner));
    ASSERT_EQ(screen.chooserQuestions().size(), 1u);
    EXPECT_EQ(screen.chooserQuestions()[0].title, "Pick");
    EXPECT_EQ(screen.chooserQuestions()[0].initialPath, "initial.txt");
    EXPECT_EQ(screen.chooserQuestions()[0].owner, user::lookup(owner)->surface);
}

TEST_F(OpenFileTest, RefusedPicksAreExplainedAndTheChooserAsksAgain) {
    struct Case {
        const char *name;
        std::string first;  // refused
        const char *why;
        DWORD size;
    };
    for (const Case &c : {Case{"too long", "", "too long", 0}, Case{"missing file", "/journal-missing.txt", "file does not exist", 257},
                          Case{"missing folder", "/no-such-folder/journal.txt", "folder does not exist", 257}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::size_t asked = screen.chooserQuestions().size();
        DWORD size = c.size ? c.size : static_cast<DWORD>(existing.size());  // one short of the pick
        std::vector<char> buffer(size, '\0');
        std::string first = c.size ? folder + c.first : existing;
        std::string second = c.size ? existing : std::string("/x");
        screen.choose(first);
        expectRefusal(c.why);
        if (c.size) {
            screen.choose(second);
        } else {
            screen.cancelChooser();  // after the box, the user gives up
        }
        BOOL result = open(buffer.data(), size);
        EXPECT_EQ(result, c.size ? TRUE : FALSE);
        if (c.size) EXPECT_EQ(std::string(buffer.data()), existing);
        else EXPECT_EQ(buffer[0], '\0');  // untouched
        ASSERT_EQ(screen.chooserQuestions().size(), asked + 2);
        EXPECT_EQ(screen.chooserQuestions()[asked + 1].initialPath, first);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(OpenFileTest, CancelAndABadStructureSizeReturnFalse) {
    char buffer[257] = "kept";
    screen.cancelChooser();
    EXPECT_FALSE(open(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "kept");
    EXPECT_FALSE(open(buffer, sizeof buffer, 60));  // never asks the chooser
    EXPECT_EQ(screen.chooserQuestions().size(), 1u);
    screen.choose(existing);
    EXPECT_TRUE(open(buffer, sizeof buffer, sizeof(OPENFILENAMEA)));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace user_test
