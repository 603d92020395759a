// The modal boxes: MessageBoxA and GetOpenFileNameA, each disabling its
// owner while open and ending on the keys a user gives.
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "comdlg/open_dialog_ids.h"
#include "display/file_chooser.h"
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
    // GetOpenFileNameA from a command, with the program's flags and what
    // `adjust` changes; `after` is the structure as the call left it.
    BOOL open(char *buffer, DWORD size, DWORD structSize = OPENFILENAME_SIZE_VERSION_400A,
              std::function<void(OPENFILENAMEA &)> adjust = nullptr) {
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
            if (adjust) adjust(ofn);
            result = GetOpenFileNameA(&ofn);
            offset = ofn.nFileOffset;
            extension = ofn.nFileExtension;
            after = ofn;
        });
        return result;
    }
    // The file name, by its mnemonic, typed over, then Enter.
    void typeAndEnter(const std::string &text) {
        screen.key('N', 'n', {false, false, true});
        screen.typeText(text);
        screen.key(VK_RETURN, '\r');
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
    OPENFILENAMEA after{};
};

TEST_F(OpenFileTest, TypedPickFillsTheBufferAndTheOwnerIsEnabledAgain) {
    char buffer[257] = "";
    std::string start = folder + "/journal.txt";
    std::memcpy(buffer, start.c_str(), start.size() + 1);
    screen.call([this] {
        HWND dlg = box();
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(IsWindowEnabled(owner));
        char title[64] = "";
        GetWindowTextA(dlg, title, sizeof title);
        EXPECT_STREQ(title, "Pick");
        // Centred over an owner this close to the screen's corner, it would
        // hang off the screen: it is kept on it, its title bar too.
        RECT d;
        GetWindowRect(dlg, &d);
        EXPECT_EQ(d.left, 0);
        EXPECT_EQ(d.top, 24);
    });
    typeAndEnter("journal.txt");
    EXPECT_TRUE(open(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), existing);
    EXPECT_EQ(offset, folder.size() + 1);
    EXPECT_EQ(extension, existing.size() - 3);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(OpenFileTest, RefusedPicksAreExplainedAndTheDialogStays) {
    struct Case {
        const char *name;
        std::string first;  // refused
        const char *why;
        DWORD size;
    };
    for (const Case &c : {Case{"too long", "", "too long", 0},
                          Case{"missing file", "/journal-missing.txt", "file does not exist", 257},
                          Case{"missing folder", "/no-such-folder/journal.txt", "folder does not exist", 257},
                          Case{"backslash is part of the name", "/journal\\x.txt", "file does not exist", 257}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        DWORD size = c.size ? c.size : static_cast<DWORD>(existing.size());  // one short of the pick
        std::vector<char> buffer(size, '\0');
        std::string first = c.size ? folder + c.first : existing;
        typeAndEnter(first);
        expectRefusal(c.why);
        screen.call([this] {
            // Back in the dialog, with the focus in the file name.
            HWND dlg = box();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_OPEN_FILE_NAME));
        });
        if (c.size) {
            typeAndEnter(existing);
        } else {
            screen.key(VK_ESCAPE, 0x1B);  // after the box, the user gives up
        }
        BOOL result = open(buffer.data(), size);
        EXPECT_EQ(result, c.size ? TRUE : FALSE);
        if (c.size) EXPECT_EQ(std::string(buffer.data()), existing);
        else EXPECT_EQ(buffer[0], '\0');  // untouched
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(OpenFileTest, FiltersTheInitialFolderAndTheFileTitle) {
    const std::string sub = folder + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::ofstream(sub + "/b.jnl") << "x";
    std::ofstream(sub + "/c.txt") << "x";
    auto fileList = [this] {
        std::vector<std::string> names;
        HWND list = GetDlgItem(box(), IDC_OPEN_FILE_LIST);
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char name[64] = "";
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            names.emplace_back(name);
        }
        return names;
    };
    // No file name: the initial folder, and the first filter for index 0.
    screen.call([&] {
        EXPECT_EQ(SendDlgItemMessageA(box(), IDC_OPEN_FILE_TYPE, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessageA(box(), IDC_OPEN_FILE_TYPE, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(fileList(), (std::vector<std::string>{"b.jnl", "c.txt"}));
    });
    screen.key('T', 't', {false, false, true});  // Alt+T: the type of file
    screen.key(VK_DOWN);
    screen.call([&] { EXPECT_EQ(fileList(), std::vector<std::string>{"b.jnl"}); });
    typeAndEnter("b.jnl");
    char buffer[257] = "";
    char title[4] = "";
    EXPECT_TRUE(open(buffer, sizeof buffer, OPENFILENAME_SIZE_VERSION_400A, [&](OPENFILENAMEA &ofn) {
        ofn.lpstrFilter = "All files (*.*)\0*.*\0Journals (*.jnl)\0*.jnl\0";
        ofn.lpstrInitialDir = sub.c_str();
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
    }));
    EXPECT_EQ(std::string(buffer), sub + "/b.jnl");
    EXPECT_EQ(after.nFilterIndex, 2u);
    EXPECT_STREQ(title, "b.j");  // the name, cut to fit its buffer
    unlink((sub + "/b.jnl").c_str());
    unlink((sub + "/c.txt").c_str());
    rmdir(sub.c_str());
}

TEST_F(OpenFileTest, EveryWayOfCancellingReturnsFalseAndKeepsTheBuffer) {
    const std::function<void()> ways[] = {
        [this] { screen.key(VK_ESCAPE, 0x1B); },
        [this] { screen.key(VK_F4, 0, {false, false, true}); },
        [this] { screen.closeBox(); },
    };
    for (const auto &way : ways) {
        char buffer[257] = "kept";
        way();
        EXPECT_FALSE(open(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "kept");
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    char buffer[257] = "kept";
    EXPECT_FALSE(open(buffer, sizeof buffer, 60));  // never opens
    typeAndEnter(existing);
    EXPECT_TRUE(open(buffer, sizeof buffer, sizeof(OPENFILENAMEA)));
}

// A screen whose desktop offers its own chooser: it keeps what it was asked
// and picks the file it is given, in the type it is told to show last.
class ChoosingScreen final : public display::Headless, public display::FileChooser {
public:
    Answer chooseFile(const display::FileChoice &choice, std::string &picked, std::size_t &type) override {
        title = std::string(choice.title);
        initialPath = std::string(choice.initialPath);
        types.clear();
        for (const display::FileType &t : choice.types) types.push_back(t.description + "|" + t.patterns);
        shownFirst = choice.type;
        picked = pick;
        type = typeShownLast;
        return Answer::Picked;
    }
    std::string pick;
    std::size_t typeShownLast = 0;
    std::string title, initialPath;
    std::vector<std::string> types;
    std::size_t shownFirst = 99;
};

TEST_F(OpenFileTest, TheDesktopsChooserGetsTheProgramsTypesAndTellsTheOneChosen) {
    ChoosingScreen desktop;
    display::install(&desktop);
    desktop.pick = existing;
    desktop.typeShownLast = 0;
    struct Case {
        DWORD index;   // nFilterIndex asked for
        size_t shown;  // the type the chooser opens with
    } cases[] = {{2, 1}, {1, 0}, {0, 0}, {3, 0}};
    for (const Case &c : cases) {
        char buffer[MAX_PATH];
        std::strcpy(buffer, (folder + "/").c_str());
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = sizeof buffer;
        ofn.lpstrTitle = "Pick";
        ofn.lpstrFilter = "All files (*.*)\0*.*\0Journals\0*.jnl;*.txt\0";
        ofn.nFilterIndex = c.index;
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        ASSERT_TRUE(GetOpenFileNameA(&ofn)) << c.index;
        EXPECT_EQ(desktop.title, "Pick");
        EXPECT_EQ(desktop.initialPath, folder + "/");
        EXPECT_EQ(desktop.types, (std::vector<std::string>{"All files (*.*)|*.*", "Journals|*.jnl;*.txt"}));
        EXPECT_EQ(desktop.shownFirst, c.shown) << c.index;
        EXPECT_STREQ(buffer, existing.c_str());
        EXPECT_EQ(ofn.nFilterIndex, 1u) << "the type shown last, 1-based";
    }
    display::install(&screen);
}

}  // namespace
}  // namespace user_test
