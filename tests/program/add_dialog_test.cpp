// The Add dialog as the user meets it, driven only by keys and clicks into
// the dialog: typed names, folders and patterns, picks from the lists, the
// refusals, Cancel, the keyboard, and folders that are odd or go away.
#include "harness.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "comdlg/file_names.h"
#include "kernel/code_page.h"
#include "resource.h"
#include "user/layer.h"

namespace {

using zelvane_test::configBytes;
using zelvane_test::ProgramTest;

// A test first lays down a script: keys, clicks and the checks given to then() are queued in
// order, and run() plays them against the program. Code outside then() therefore acts while the
// script is being written, before the steps it stands among. A change to the disk that must happen
// halfway through belongs in a then() step.
class AddDialogTest : public ProgramTest {
protected:
    // The books: a.txt, b.jnl, a hidden file, and sub/ with x.jnl. The last
    // pick is a.txt, so the dialog opens in the temp folder.
    void SetUp() override {
        ProgramTest::SetUp();
        a = makeFile("a.txt");
        b = makeFile("b.jnl");
        makeFile(".hidden.jnl");
        sub = folder() + "/sub";
        mkdir(sub.c_str(), 0700);
        x = sub + "/x.jnl";
        writeFile(x, "");
        // The configuration starts with a.txt as the last pick and an empty list, which is what a
        // cancelled dialog must leave.
        writeConfig(configBytes(a, {}));
    }
    std::vector<std::string> files() const { return openDialogList(IDC_OPEN_FILE_LIST); }
    std::vector<std::string> folders() const { return openDialogList(IDC_OPEN_FOLDER_LIST); }
    // What Add leaves: the list's entries and the configuration's last pick.
    void closeAndExpect(const std::vector<std::string> &entries, const std::string &last) {
        // Ends the script and plays it. The configuration can be compared only after run() has
        // returned, because the queued steps have not happened before that. Note that configBytes
        // takes the last pick first, the reverse of this method's parameters.
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), configBytes(last, entries));
    }

    // Full paths: a.txt and b.jnl in the temp folder, the folder sub, and x.jnl inside it.
    std::string a, b, sub, x;
};

TEST_F(AddDialogTest, ShowsTheFolderOfTheLastPickWithItsNameChosen) {
    clickControl(IDC_ADD);
    then([&] {
        // A failed ASSERT inside a step leaves just that lambda; the steps after it still run.
        ASSERT_NE(openDialog(), nullptr);
        EXPECT_FALSE(IsWindowEnabled(mainWindow()));  // modal to the main window
        EXPECT_EQ(openDialogTitle(), "Journal File");
        EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "a.txt");
        // Folders and files each sorted; hidden files are not listed.
        EXPECT_EQ(files(), (std::vector<std::string>{"a.txt", "b.jnl", "ZELVANE.CFG"}));
        // Index 0 is a.txt because the sort ignores case. In plain byte order "ZELVANE.CFG" would
        // come first, as capitals precede small letters.
        EXPECT_EQ(openDialogSelection(IDC_OPEN_FILE_LIST), 0);
        EXPECT_EQ(folders(), (std::vector<std::string>{"..", "sub"}));
        EXPECT_EQ(SendDlgItemMessageA(openDialog(), IDC_OPEN_FILE_TYPE, CB_GETCURSEL, 0, 0), 0);
        char type[64] = "";
        SendDlgItemMessageA(openDialog(), IDC_OPEN_FILE_TYPE, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(type));
        EXPECT_STREQ(type, "All files (*.*)");
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
        // Centred over the main window.
        RECT m, d;
        GetWindowRect(mainWindow(), &m);
        GetWindowRect(openDialog(), &d);
        // Left plus right is twice the centre, so a tolerance of 4 on the sums allows the centres
        // to be 2 pixels apart. This avoids halving and its rounding.
        EXPECT_NEAR(d.left + d.right, m.left + m.right, 4);
        EXPECT_NEAR(d.top + d.bottom, m.top + m.bottom, 4);
    });
    // Enter at once adds the last pick again.
    enter();
    closeAndExpect({a}, a);
}

TEST_F(AddDialogTest, TypedNamesFoldersAndPatternsLeadToTheFile) {
    struct Case {
        const char *name;
        std::vector<std::string> typed;  // each followed by Enter
        std::string added;               // relative to the temp folder
    } cases[] = {
        {"a relative name", {"b.jnl"}, "/b.jnl"},
        {"an absolute path", {"@/sub/x.jnl"}, "/sub/x.jnl"},
        {"a folder, then a name", {"sub", "x.jnl"}, "/sub/x.jnl"},
        {"a folder with a slash", {"sub/", "x.jnl"}, "/sub/x.jnl"},
        {"into a folder and back up", {"sub", "..", "b.jnl"}, "/b.jnl"},
        {"a relative path with ..", {"sub/../b.jnl"}, "/b.jnl"},
        {"a pattern, then a name", {"*.jnl", "b.jnl"}, "/b.jnl"},
        {"a hidden file, typed", {".hidden.jnl"}, "/.hidden.jnl"},
        {"a name with blanks around it", {"  b.jnl "}, "/b.jnl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        clickControl(IDC_ADD);
        for (std::string typed : c.typed) {
            if (typed[0] == '@') typed = folder() + typed.substr(1);
            choose(typed);
        }
        std::string added = folder() + c.added;
        then([&] { EXPECT_EQ(openDialog(), nullptr); });
        closeAndExpect({added}, added);
    }
}

TEST_F(AddDialogTest, AFolderOrAPatternChangesWhatTheListsShow) {
    clickControl(IDC_ADD);
    choose("sub");
    then([&] {
        EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "");  // a folder clears the name
        EXPECT_EQ(files(), std::vector<std::string>{"x.jnl"});
        EXPECT_EQ(folders(), std::vector<std::string>{".."});
        EXPECT_NE(openDialogText(IDC_OPEN_FOLDER_PATH).find("sub"), std::string::npos);
    });
    choose("..");
    // The pattern is in capitals and the file's ending is not, so the match must ignore case. It
    // is typed after going back up, since sub has no b.jnl.
    choose("*.JNL");
    then([&] {
        EXPECT_EQ(files(), std::vector<std::string>{"b.jnl"});
        // A pattern stays in the name field, whereas entering a folder empties it.
        EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "*.JNL");
        EXPECT_EQ(folders(), (std::vector<std::string>{"..", "sub"}));  // folders are never filtered
    });
    choose("/");
    then([&] {
        std::vector<std::string> f = folders();
        // The root's contents differ between machines, so these checks look for single names
        // instead of comparing the whole list.
        EXPECT_TRUE(std::find(f.begin(), f.end(), "..") == f.end());  // nothing above "/"
        EXPECT_TRUE(std::find(f.begin(), f.end(), "tmp") != f.end());
    });
    // The dialog is cancelled while it shows "/", and the last pick must still be a.txt
    // afterwards.
    cancelChooser();
    closeAndExpect({}, a);
}

TEST_F(AddDialogTest, PicksByKeysAndByDoubleClick) {
    struct Case {
        const char *name;
        std::function<void()> pick;
        std::string added;
    } cases[] = {
        {"Down in the file list, then Enter",
         [this] {
             // Focus starts in the name field, so one Tab reaches the file list, where a.txt is
             // already chosen; Down then moves to b.jnl.
             tab();
             key(VK_DOWN);
             enter();
         },
         "/b.jnl"},
        {"End, then OK clicked",
         [this] {
             tab();
             // Moving through the list copies the entry into the name field. End brings
             // ZELVANE.CFG and Home goes back to a.txt, so OK must take the latest choice rather
             // than an earlier one.
             key(VK_END);
             then([this] { EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "ZELVANE.CFG"); });
             key(VK_HOME);
             clickInOpenDialog(IDOK);
         },
         "/a.txt"},
        {"type-ahead in the file list",
         [this] {
             tab();
             type('b');
             enter();
         },
         "/b.jnl"},
        {"a double click on a file", [this] { clickOpenListEntry(IDC_OPEN_FILE_LIST, 1, true); },
         "/b.jnl"},
        {"a double click on a folder, then on a file",
         [this] {
             // Folder 0 is ".." and folder 1 is "sub". The double click refills both lists, so
             // entry 0 of the file list is x.jnl by the time of the second one.
             clickOpenListEntry(IDC_OPEN_FOLDER_LIST, 1, true);
             clickOpenListEntry(IDC_OPEN_FILE_LIST, 0, true);
         },
         "/sub/x.jnl"},
        {"Alt+D, type-ahead and Enter on a folder, then a name",
         [this] {
             // Alt+D moves to the folder list and "s" chooses sub. Enter there opens the folder
             // and must not be taken as OK on the a.txt still in the name field.
             alt('d');
             type('s');
             enter();
             choose("x.jnl");
         },
         "/sub/x.jnl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        clickControl(IDC_ADD);
        c.pick();
        std::string added = folder() + c.added;
        then([&] {
            EXPECT_EQ(openDialog(), nullptr);
            EXPECT_EQ(listEntries(), std::vector<std::string>{added});
            // After an add, focus moves to Run, so a further Enter would not open the dialog
            // again.
            EXPECT_EQ(focusedId(), IDC_RUN);
        });
        closeAndExpect({added}, added);
    }
}

TEST_F(AddDialogTest, APickedFileIsTakenExactlyAndNotTheLookalikeBesideIt) {
    // Blanks at a name's ends and wildcards in it are the name's own when
    // the file is picked from the list: its lookalike beside it stays out.
    struct Pair {
        const char *picked, *lookalike;
    } pairs[] = {
        {" lead.jnl", "lead.jnl"},
        {"lead.jnl", " lead.jnl"},
        {"tail.jnl ", "tail.jnl"},
        {"star*.jnl", "starX.jnl"},
        {"starX.jnl", "star*.jnl"},
        {"what?.jnl", "whatX.jnl"},
    };
    struct Way {
        const char *name;
        std::function<void(int row)> pick;
    } ways[] = {
        {"click, Enter",
         [this](int row) {
             clickOpenListEntry(IDC_OPEN_FILE_LIST, row);
             enter();
         }},
        {"click, OK",
         [this](int row) {
             clickOpenListEntry(IDC_OPEN_FILE_LIST, row);
             clickInOpenDialog(IDOK);
         }},
        {"double click", [this](int row) { clickOpenListEntry(IDC_OPEN_FILE_LIST, row, true); }},
    };
    for (const Pair &p : pairs) {
        for (const Way &w : ways) {
            SCOPED_TRACE(std::string("'") + p.picked + "' by " + w.name);
            freshRun();
            const std::string picked = makeFile(p.picked);
            makeFile(p.lookalike);
            std::vector<std::string> shown{"a.txt", "b.jnl", "ZELVANE.CFG", p.picked, p.lookalike};
            std::sort(shown.begin(), shown.end(), comdlg::ListsBefore);
            int row = static_cast<int>(std::find(shown.begin(), shown.end(), p.picked) - shown.begin());
            clickControl(IDC_ADD);
            then([&] { EXPECT_EQ(files(), shown); });
            w.pick(row);
            then([&] {
                EXPECT_EQ(openDialog(), nullptr);
                EXPECT_FALSE(messageBoxOpen());
            });
            closeAndExpect({picked}, picked);
        }
    }
}

TEST_F(AddDialogTest, FifosSocketsAndDevicesAreNeitherListedNorTaken) {
    // The engine would read a FIFO for ever. A link to a file is a file.
    ASSERT_EQ(mkfifo((folder() + "/pipe.jnl").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = folder() + "/sock.jnl";
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("/dev/null", (folder() + "/null.jnl").c_str()), 0);
    ASSERT_EQ(symlink(b.c_str(), (folder() + "/link.jnl").c_str()), 0);
    clickControl(IDC_ADD);
    then([&] { EXPECT_EQ(files(), (std::vector<std::string>{"a.txt", "b.jnl", "link.jnl", "ZELVANE.CFG"})); });
    for (const char *typed : {"pipe.jnl", "sock.jnl", "null.jnl", "/dev/null", " pipe.jnl "}) {
        choose(typed);
        then([&, typed] {
            ASSERT_TRUE(messageBoxOpen()) << typed;
            EXPECT_NE(messageBoxText().find("not a file"), std::string::npos) << messageBoxText();
        });
        enter();
        then([&] {
            EXPECT_NE(openDialog(), nullptr);
            EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
        });
    }
    choose("link.jnl");
    close(sock);
    const std::string link = folder() + "/link.jnl";
    closeAndExpect({link}, link);
}

TEST_F(AddDialogTest, TildeIsTheHomeFolderUnlessAFileOfThatNameIsPicked) {
    const char *before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    setenv("HOME", sub.c_str(), 1);
    clickControl(IDC_ADD);
    choose("~");
    then([&] { EXPECT_EQ(files(), std::vector<std::string>{"x.jnl"}); });
    choose(folder());
    choose("~/x.jnl");
    closeAndExpect({x}, x);
    // A file named "~" beside, picked from the list, is that file.
    freshRun();
    const std::string tilde = makeFile("~");
    clickControl(IDC_ADD);
    then([&] { EXPECT_EQ(files(), (std::vector<std::string>{"a.txt", "b.jnl", "ZELVANE.CFG", "~"})); });
    clickOpenListEntry(IDC_OPEN_FILE_LIST, 3);
    enter();
    closeAndExpect({tilde}, tilde);
    if (before) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");
}

// The environment variable set for one test, and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        const char *before = std::getenv(name);
        had_ = before != nullptr;
        if (had_) saved_ = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, saved_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char *name_;
    bool had_ = false;
    std::string saved_;
};

// The Places list: the home folder, the desktop's folders where they exist
// (the settings' own, else the usual names), the last pick's folder, the
// root; a click on one, or a key on the closed field, opens it.
TEST_F(AddDialogTest, EachPlaceOpensItsFolderAndAMissingOneIsLeftOut) {
    auto places = [&]() {
        std::vector<std::string> shown;
        HWND combo = GetDlgItem(openDialog(), IDC_OPEN_PLACES);
        for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
            char text[256] = "";
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            shown.push_back(text);
        }
        return shown;
    };
    auto placeShown = [&]() {
        return static_cast<int>(SendDlgItemMessageA(openDialog(), IDC_OPEN_PLACES, CB_GETCURSEL, 0, 0));
    };
    // Mounted volumes may follow on this machine; the places before them are ours.
    auto ours = [&](std::size_t n) {
        std::vector<std::string> all = places();
        all.resize(std::min(all.size(), n));
        return all;
    };
    auto clickPlace = [&](int row) {
        clickInOpenDialog(IDC_OPEN_PLACES);
        display().clickWhere([this, row]() -> std::optional<display::Headless::Point> {
            for (display::SurfaceId id : display().liveSurfaces())
                if (display().surface(id)->popup)
                    return display::Headless::Point{10, 1 + row * display::Headless::kLineHeight + 6, id};
            return std::nullopt;
        });
    };
    struct Case {
        const char *name;
        std::string settings;  // user-dirs.dirs; empty: none
        std::vector<std::string> places;
        std::vector<std::vector<std::string>> files;  // what each place shows
    } cases[] = {
        {"the settings name the desktop's folders; Documents is missing",
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         {"Home", "Desktop", "<last>", "/"},
         {{"h.jnl"}, {"d.jnl"}, {"a.txt", "b.jnl", "ZELVANE.CFG"}, {}}},
        {"no settings: the usual folders, where they exist", "",
         {"Home", "Documents", "<last>", "/"},
         {{"h.jnl"}, {"p.jnl"}, {"a.txt", "b.jnl", "ZELVANE.CFG"}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        // A home of the test's own, and the desktop's settings beside it.
        const std::string home = folder() + "/home";
        for (const char *f : {"", "/Schreibtisch", "/Documents"}) mkdir((home + f).c_str(), 0700);
        writeFile(home + "/h.jnl", "");
        writeFile(home + "/Schreibtisch/d.jnl", "");
        writeFile(home + "/Documents/p.jnl", "");
        const std::string config = folder() + "/config";
        mkdir(config.c_str(), 0700);
        if (!c.settings.empty()) writeFile(config + "/user-dirs.dirs", c.settings);
        ScopedEnv homeVar("HOME", home);
        ScopedEnv configVar("XDG_CONFIG_HOME", config);
        const std::string lastFolder = comdlg::NameOf(folder());
        clickControl(IDC_ADD);
        std::vector<std::string> expected = c.places;
        expected[2] = lastFolder;  // the temp folder's name, known only now
        then([&, expected] {
            EXPECT_EQ(ours(expected.size()), expected);
            EXPECT_EQ(placeShown(), 2);  // the shown folder lies in the last pick's
        });
        for (int row = 0; row < static_cast<int>(c.places.size()); ++row) {
            clickPlace(row);
            then([&, row] {
                EXPECT_EQ(placeShown(), row);
                if (row == 3) {
                    std::vector<std::string> f = folders();
                    EXPECT_TRUE(std::find(f.begin(), f.end(), "tmp") != f.end());
                    EXPECT_TRUE(std::find(f.begin(), f.end(), "..") == f.end());
                } else {
                    EXPECT_EQ(files(), c.files[static_cast<std::size_t>(row)]);
                }
            });
        }
        // A key on the closed field opens the place it moves to; keys on the
        // open list only move in it, and Esc opens nothing.
        alt('p');
        key(VK_HOME);
        then([&] { EXPECT_EQ(files(), c.files[0]); });
        key(VK_F4);
        key(VK_DOWN);
        escape();
        then([&] {
            EXPECT_EQ(files(), c.files[0]);
            EXPECT_EQ(placeShown(), 0);
            EXPECT_NE(openDialog(), nullptr);
        });
        cancelChooser();
        closeAndExpect({}, a);
    }
}

// An entry cut at a list's right edge shows whole in a tooltip once the
// pointer rests on it, in the main window and in the dialog; one that
// shows whole gets none.
TEST_F(AddDialogTest, ACutEntryShowsWholeInATooltipInTheWindowAndTheDialog) {
    const std::string name = "b-journal-whose-name-runs-far-past-the-right-edge-of-any-list.jnl";
    const std::string cut = makeFile(name);
    writeConfig(configBytes(a, {a, cut}));  // sorted: a.txt first
    // The texts of the tooltip that shows, if one does.
    auto tooltip = [this]() {
        std::vector<std::string> texts;
        for (display::SurfaceId id : display().liveSurfaces()) {
            const display::Headless::Surface *s = display().surface(id);
            if (s->tooltip && s->state != display::ShowState::Hidden)
                for (const auto &t : s->lastFrame) texts.push_back(t.text);
        }
        return texts;
    };
    display().mouseWhere(display::Event::Kind::MouseMove, [this] { return listRowPoint(0); });
    display().rest(600);
    then([&] { EXPECT_EQ(tooltip(), std::vector<std::string>{}); });
    display().mouseWhere(display::Event::Kind::MouseMove, [this] { return listRowPoint(1); });
    display().rest(600);
    then([&] { EXPECT_EQ(tooltip(), std::vector<std::string>{cut}); });
    clickControl(IDC_ADD);
    then([&] {
        EXPECT_NE(openDialog(), nullptr);
        EXPECT_EQ(tooltip(), std::vector<std::string>{});
    });
    // The dialog's files: a.txt, the long one, b.jnl, ZELVANE.CFG.
    display().mouseWhere(display::Event::Kind::MouseMove,
                         [this] { return rowPoint(openDialog(), IDC_OPEN_FILE_LIST, 1); });
    display().rest(600);
    then([&] { EXPECT_EQ(tooltip(), std::vector<std::string>{name}); });
    display().mouseWhere(display::Event::Kind::MouseMove,
                         [this] { return rowPoint(openDialog(), IDC_OPEN_FILE_LIST, 0); });
    display().rest(600);
    then([&] { EXPECT_EQ(tooltip(), std::vector<std::string>{}); });
    cancelChooser();
    closeAndExpect({a, cut}, a);
}

// The wheel turns the list under the pointer, not the one with the focus.
TEST_F(AddDialogTest, TheWheelScrollsTheFolderListUnderThePointerWhileTheFilesHaveTheFocus) {
    for (int i = 10; i < 30; ++i) {
        mkdir((folder() + "/f" + std::to_string(i)).c_str(), 0700);
        makeFile("j" + std::to_string(i) + ".jnl");
    }
    clickControl(IDC_ADD);
    clickOpenListEntry(IDC_OPEN_FILE_LIST, 0);
    display().mouseWhere(
        display::Event::Kind::Wheel, [this] { return rowPoint(openDialog(), IDC_OPEN_FOLDER_LIST, 1); }, -WHEEL_DELTA);
    then([&] {
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_LIST);
        EXPECT_EQ(SendDlgItemMessageA(openDialog(), IDC_OPEN_FOLDER_LIST, LB_GETTOPINDEX, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageA(openDialog(), IDC_OPEN_FILE_LIST, LB_GETTOPINDEX, 0, 0), 0);
    });
    cancelChooser();
    closeAndExpect({}, a);
}

// OK with no name and a folder selected in the folder list opens that folder.
TEST_F(AddDialogTest, OkWithAFolderSelectedAndNoNameOpensIt) {
    clickControl(IDC_ADD);
    clickInOpenDialog(IDC_OPEN_FILE_NAME);
    key(VK_END);
    for (int i = 0; i < 5; ++i) key(VK_BACK, '\b');
    clickOpenListEntry(IDC_OPEN_FOLDER_LIST, 1);  // "sub"
    clickInOpenDialog(IDOK);
    then([&] {
        EXPECT_NE(openDialog(), nullptr);
        EXPECT_EQ(files(), std::vector<std::string>{"x.jnl"});
        EXPECT_EQ(folders(), std::vector<std::string>{".."});
    });
    cancelChooser();
    closeAndExpect({}, a);
}

TEST_F(AddDialogTest, AMissingFileOrFolderIsRefusedAndTheDialogStays) {
    struct Case {
        // The backslash case has one real backslash in the name. It is refused as a missing file,
        // not a missing folder, so the backslash does not divide the path.
        const char *typed;
        const char *why;
    } cases[] = {
        {"missing.txt", "This file does not exist."},
        {"nowhere/x.jnl", "This folder does not exist."},
        {"nowhere/", "This folder does not exist."},
        {"nowhere/*.jnl", "This folder does not exist."},
        {"back\\slash.jnl", "This file does not exist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        freshRun();
        clickControl(IDC_ADD);
        choose(c.typed);
        then([&] {
            ASSERT_TRUE(messageBoxOpen());
            EXPECT_NE(messageBoxText().find(c.why), std::string::npos) << messageBoxText();
            EXPECT_NE(messageBoxText().find(folder()), std::string::npos) << messageBoxText();  // names the path
        });
        // This Enter answers the message box. The dialog under it must stay open, with focus back
        // in the name field for another try.
        enter();
        then([&] {
            EXPECT_FALSE(messageBoxOpen());
            ASSERT_NE(openDialog(), nullptr);
            EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
        });
        cancelChooser();
        closeAndExpect({}, a);
    }
    // A name with a backslash is a name like any other.
    freshRun();
    // The name refused in the table is now a real file, so the same typing has to add it.
    std::string odd = makeFile("back\\slash.jnl");
    clickControl(IDC_ADD);
    choose("back\\slash.jnl");
    closeAndExpect({odd}, odd);
}

TEST_F(AddDialogTest, ATypedAccentedNameIsTheFilesNameInTheCodePage) {
    // The file system holds the name in UTF-8. Under the UTF-8 code page the
    // keyboard types "ü" as those bytes; under Windows-1252 as the one byte
    // 0xFC, a name no file has.
    struct Case {
        unsigned codePage;
        const char *typed;
        bool added;
    } cases[] = {
        {CP_UTF8, "b\xC3\xBC" "cher.jnl", true},
        {1252, "b\xFC" "cher.jnl", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        freshRun();
        const std::string books = makeFile("b\xC3\xBC" "cher.jnl");
        platform::SetCodePage(c.codePage);
        clickControl(IDC_ADD);
        choose(c.typed);
        then([&] {
            EXPECT_EQ(messageBoxOpen(), !c.added);
            if (messageBoxOpen()) {
                EXPECT_NE(messageBoxText().find("This file does not exist."), std::string::npos) << messageBoxText();
            }
        });
        if (!c.added) {
            enter();
            cancelChooser();
        }
        closeAndExpect(c.added ? std::vector<std::string>{books} : std::vector<std::string>{}, c.added ? books : a);
    }
}

TEST_F(AddDialogTest, EveryWayOfCancellingKeepsTheListAndTheLastPick) {
    const std::function<void()> ways[] = {
        [this] { escape(); },
        [this] { clickInOpenDialog(IDCANCEL); },
        [this] { altF4(); },
        [this] { closeBox(); },
    };
    for (const auto &cancel : ways) {
        freshRun();
        // Replaces the starting configuration, so the list has an entry that a wrong cancel could
        // lose.
        writeConfig(configBytes(a, {b}));
        // Selects the entry before the dialog opens; without this the selection check below would
        // have nothing to preserve.
        clickListEntry(0);
        clickControl(IDC_ADD);
        choose("sub");           // wander off
        typeText("x.jnl");       // and type, without Enter
        cancel();
        then([&] {
            EXPECT_EQ(openDialog(), nullptr);
            EXPECT_EQ(listEntries(), std::vector<std::string>{b});
            EXPECT_EQ(listSelection(), 0);
        });
        clickControl(IDC_ADD);
        // A second Add shows whether the first left something behind: the name must be a.txt
        // again, not the typed x.jnl or the empty name left by entering sub.
        then([&] { EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "a.txt"); });
        cancelChooser();
        closeAndExpect({b}, a);
    }
}

TEST_F(AddDialogTest, TabAndTheMnemonicsGoRoundTheControlsInOrder) {
    clickControl(IDC_ADD);
    const int order[] = {IDC_OPEN_FILE_LIST, IDC_OPEN_FOLDER_LIST, IDC_OPEN_FILE_TYPE, IDC_OPEN_PLACES, IDOK,
                         IDCANCEL, IDC_OPEN_FILE_NAME};
    for (int id : order) {
        tab();
        then([&, id] { EXPECT_EQ(openDialogFocusId(), id); });
    }
    alt('t');
    then([&] { EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_TYPE); });
    alt('d');
    then([&] { EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FOLDER_LIST); });
    alt('p');
    then([&] { EXPECT_EQ(openDialogFocusId(), IDC_OPEN_PLACES); });
    alt('n');
    then([&] { EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME); });
    // A click on the disabled main window does nothing.
    clickControl(IDC_CLOSE);
    then([&] { EXPECT_NE(openDialog(), nullptr); });
    cancelChooser();
    closeAndExpect({}, a);
}

TEST_F(AddDialogTest, TheTypeListOpensOverTheDialogsEdgeAndTakesTheClicksWhileOpen) {
    // The open list's surface, or nothing.
    auto typeList = [this]() -> const display::Headless::Surface * {
        // Surfaces are looked up anew at each call, because opening and closing the list creates
        // and removes its surface. A pointer from one step should not be kept for the next.
        for (display::SurfaceId id : display().liveSurfaces())
            if (display().surface(id)->popup) return display().surface(id);
        return nullptr;
    };
    clickControl(IDC_ADD);
    then([&] {
        // The dialog ends under the type's field with the margin it keeps
        // at its left edge.
        HWND type = GetDlgItem(openDialog(), IDC_OPEN_FILE_TYPE);
        RECT field, client;
        GetWindowRect(type, &field);
        GetClientRect(openDialog(), &client);
        POINT origin{0, 0};
        ClientToScreen(openDialog(), &origin);
        // Client coordinates start at the dialog's own corner and window rectangles at the
        // screen's, so the origin is added before the two are compared. One pixel of difference is
        // allowed.
        EXPECT_NEAR(origin.y + client.bottom - field.bottom, field.left - origin.x, 1);
        EXPECT_FALSE(typeList());
    });
    clickInOpenDialog(IDC_OPEN_FILE_TYPE);
    then([&] {
        const display::Headless::Surface *list = typeList();
        ASSERT_NE(list, nullptr);
        RECT field, client;
        GetWindowRect(GetDlgItem(openDialog(), IDC_OPEN_FILE_TYPE), &field);
        GetClientRect(openDialog(), &client);
        POINT origin{0, 0};
        ClientToScreen(openDialog(), &origin);
        EXPECT_EQ(list->y, field.bottom);
        // The list must reach below the dialog, which shows that it has a surface of its own and
        // is not clipped to the dialog.
        EXPECT_GT(list->y + list->clientHeight, origin.y + client.bottom);  // beyond the dialog's edge
        EXPECT_TRUE(display().painted(list->id, "All files (*.*)"));
    });
    // A click on OK while the list is open only closes the list.
    clickInOpenDialog(IDOK);
    then([&] {
        EXPECT_FALSE(typeList());
        EXPECT_NE(openDialog(), nullptr);
        // The click on OK neither presses the button nor moves focus to it.
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_TYPE);
    });
    // Enter and Esc on the open list are the list's, not the dialog's.
    key(VK_DOWN, 0, {false, false, true});
    escape();
    // F4 opens a closed list and closes an open one. The list being open afterwards therefore
    // shows that Escape had closed it, and that the dialog was still there to take the key.
    key(VK_F4);
    then([&] { EXPECT_NE(typeList(), nullptr); });
    enter();
    then([&] {
        EXPECT_FALSE(typeList());
        EXPECT_NE(openDialog(), nullptr);
    });
    // A click on the entry picks it; then Enter is OK on the last pick.
    clickInOpenDialog(IDC_OPEN_FILE_TYPE);
    // The point is worked out when the step is played, as the list has no surface while the script
    // is written. Without a list there is no point to give.
    display().clickWhere([&]() -> std::optional<display::Headless::Point> {
        const display::Headless::Surface *list = typeList();
        if (!list) return std::nullopt;
        return display::Headless::Point{10, 1 + display::Headless::kLineHeight / 2, list->id};
    });
    then([&] {
        EXPECT_FALSE(typeList());
        EXPECT_EQ(SendDlgItemMessageA(openDialog(), IDC_OPEN_FILE_TYPE, CB_GETCURSEL, 0, 0), 0);
    });
    // With the list closed, Enter belongs to the dialog again and adds the a.txt still in the name
    // field.
    enter();
    closeAndExpect({a}, a);
}

TEST_F(AddDialogTest, OddFoldersShowWhatTheyCanAndNothingBreaks) {
    // Links in a loop, a link to nowhere, a link to itself; names with any
    // byte but NUL and '/'.
    symlink(".", (sub + "/loop").c_str());
    // The target is relative to the link's own folder, so it means sub/nowhere, which does not
    // exist.
    symlink("nowhere", (sub + "/dangling").c_str());
    symlink((sub + "/self").c_str(), (sub + "/self").c_str());
    // A lone E9 byte is not valid UTF-8, while the next name holds proper UTF-8 along with two
    // control characters. Both must come through byte for byte.
    writeFile(sub + "/caf\xe9.jnl", "");
    writeFile(sub + "/\xc3\xa9t\xc3\xa9 \x01\x7f.jnl", "");
    clickControl(IDC_ADD);
    choose("sub");
    then([&] {
        // Links are followed to decide where they are listed: "loop" leads to a folder, while
        // "dangling" and "self" lead nowhere and end up among the files.
        EXPECT_EQ(folders(), (std::vector<std::string>{"..", "loop"}));
        EXPECT_EQ(files(), (std::vector<std::string>{"caf\xe9.jnl", "dangling", "self", "x.jnl",
                                                     "\xc3\xa9t\xc3\xa9 \x01\x7f.jnl"}));
    });
    choose("loop");
    choose("loop");
    // Each "loop" leads back to sub, so the same five files appear two levels further down.
    then([&] { EXPECT_EQ(files().size(), 5u); });
    // A link that leads nowhere is no file to add.
    choose("dangling");
    then([&] { EXPECT_NE(messageBoxText().find("This file does not exist."), std::string::npos); });
    enter();
    choose("caf\xe9.jnl");
    // The path is kept as it was walked, with both links in it, and not shortened to the real
    // sub/caf\xe9.jnl.
    std::string added = sub + "/loop/loop/caf\xe9.jnl";
    closeAndExpect({added}, added);
}

TEST_F(AddDialogTest, AFolderDeletedWhileShownIsReportedAndLeftBehind) {
    clickControl(IDC_ADD);
    choose("sub");
    then([&] {
        // Deleted inside a step so that the dialog is already showing the folder. The file goes
        // first because rmdir refuses a folder that is not empty.
        unlink(x.c_str());
        rmdir(sub.c_str());
    });
    choose("x.jnl");
    then([&] { EXPECT_NE(messageBoxText().find("This folder does not exist."), std::string::npos); });
    enter();
    // Going up has to work although the folder being left no longer exists.
    choose("..");
    then([&] {
        EXPECT_EQ(files(), (std::vector<std::string>{"a.txt", "b.jnl", "ZELVANE.CFG"}));
        // Makes sub again after the lists were read, so the dialog does not show this new folder
        // until it reads the temp folder once more.
        mkdir(sub.c_str(), 0700);
    });
    // Going up and then back by the full path makes the dialog read the temp folder again, which
    // puts the new sub at index 1 for the double click below.
    choose("..");
    choose(folder());
    then([&] { rmdir(sub.c_str()); });
    // Listed a moment ago, gone now: it shows empty, and the user is told.
    clickOpenListEntry(IDC_OPEN_FOLDER_LIST, 1, true);
    then([&] {
        EXPECT_NE(messageBoxText().find("This folder cannot be read."), std::string::npos) << messageBoxText();
    });
    enter();
    then([&] {
        // The dialog does move into the vanished folder, and ".." is kept so that the user has a
        // way out.
        EXPECT_TRUE(files().empty());
        EXPECT_EQ(folders(), std::vector<std::string>{".."});
    });
    choose("..");
    choose("b.jnl");
    closeAndExpect({b}, b);
}

TEST_F(AddDialogTest, AnUnreadableFolderShowsEmptyWithAMessage) {
    // The superuser can read a folder of mode 0, so the refusal tested here would not happen.
    if (geteuid() == 0) GTEST_SKIP() << "running as the superuser, whom permission bits do not bind";
    // With no permissions sub can be neither listed nor searched. It can still be seen from its
    // parent, so the message is that it cannot be read, not that it does not exist.
    ASSERT_EQ(chmod(sub.c_str(), 0), 0);
    clickControl(IDC_ADD);
    choose("sub");
    then([&] {
        ASSERT_TRUE(messageBoxOpen());
        EXPECT_NE(messageBoxText().find(sub + "\r\nThis folder cannot be read."), std::string::npos)
            << messageBoxText();
    });
    enter();
    then([&] {
        EXPECT_TRUE(files().empty());
        EXPECT_EQ(folders(), std::vector<std::string>{".."});
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
    });
    choose("..");
    choose("b.jnl");
    then([&] { EXPECT_EQ(listEntries(), std::vector<std::string>{b}); });
    // The last pick inside it: the dialog opens there, empty, and says so.
    clickControl(IDC_ADD);
    choose("sub/x.jnl");  // refused: it cannot be seen to exist
    // Answers the refusal; the dialog is still open under it and is cancelled next.
    enter();
    cancelChooser();
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    // Restored after run(), since the steps needed the folder closed, and a folder of mode 0 could
    // not be emptied when the test's files are removed.
    chmod(sub.c_str(), 0700);
    EXPECT_EQ(readConfig(), configBytes(b, {b}));

    freshRun();
    // The last pick now lies inside the folder about to be closed, so the trouble comes as the
    // dialog opens, before a key is pressed.
    writeConfig(configBytes(x, {}));
    ASSERT_EQ(chmod(sub.c_str(), 0), 0);
    clickControl(IDC_ADD);
    then([&] {
        ASSERT_TRUE(messageBoxOpen());
        EXPECT_NE(messageBoxText().find("This folder cannot be read."), std::string::npos) << messageBoxText();
    });
    enter();
    then([&] {
        // The name comes from the stored last pick, so it is shown even though the folder cannot
        // be listed.
        EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "x.jnl");
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
    });
    cancelChooser();
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    chmod(sub.c_str(), 0700);
}

TEST_F(AddDialogTest, AFolderOfAHundredThousandFilesIsListedWhole) {
    const std::string big = folder() + "/big";
    mkdir(big.c_str(), 0700);
    constexpr int kFiles = 100000;
    for (int i = 0; i < kFiles; ++i) {
        // O_EXCL makes the open fail if the name already exists, so the count rests on files made
        // here. Closing each one at once keeps the loop within the limit on open descriptors.
        int fd = open((big + "/j" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    clickControl(IDC_ADD);
    choose("big");
    // Asks the list for its count instead of copying out 100000 names as files() would.
    then([&] { EXPECT_EQ(SendDlgItemMessageA(openDialog(), IDC_OPEN_FILE_LIST, LB_GETCOUNT, 0, 0), kFiles); });
    tab();
    key(VK_END);
    enter();
    // The names sort as text, not by number, but j99999 is last either way: it has the longest run
    // of digits and all of them are 9.
    const std::string added = big + "/j99999";
    closeAndExpect({added}, added);
}

}  // namespace
