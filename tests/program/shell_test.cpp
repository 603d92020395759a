// The main window as the user meets it: its first state and tab order, the
// journal list's commands and the buttons that follow its selection, the
// keyboard, closing, and the start-up show command.
#include "harness.h"

#include <algorithm>
#include <functional>

#include "folder_watch.h"
#include "resource.h"
#include "ui/ui.h"
#include "user/layer.h"

namespace {

using zelvane_test::configBytes;
using zelvane_test::ProgramTest;

class ShellTest : public ProgramTest {
protected:
    // Journal files that exist, listed in the configuration file.
    std::vector<std::string> listJournals(const std::vector<std::string> &names) {
        std::vector<std::string> paths;
        for (const std::string &name : names) paths.push_back(makeFile(name));
        writeConfig(configBytes("", paths));
        return paths;
    }
    // Remove and Post, which always go together.
    void expectCommandsEnabled(bool expected) {
        EXPECT_EQ(enabled(IDC_REMOVE), expected);
        EXPECT_EQ(enabled(IDC_RUN), expected);
    }
};

TEST_F(ShellTest, FirstStateShowsAnEmptyListWithRemoveAndPostDisabled) {
    then([&] {
        EXPECT_TRUE(listEntries().empty());
        EXPECT_EQ(listSelection(), -1);
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Error Messages");
        EXPECT_EQ(text(IDC_MESSAGES), "");
        EXPECT_TRUE(enabled(IDC_ADD));
        EXPECT_TRUE(enabled(IDC_CLOSE));
        expectCommandsEnabled(false);
        EXPECT_EQ(focusedId(), IDC_JOURNAL_LIST);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, WindowIsTheTemplateInPixelsWithItsIconAndCaption) {
    then([&] {
        const display::Headless::Surface *s = display().surface(user::lookup(mainWindow())->surface);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->title, "Quillfen Program 3.0");
        // 51, 24, 212 x 234 dialog units at base units 6 x 13.
        EXPECT_EQ(s->x, 77);
        EXPECT_EQ(s->y, 39);
        EXPECT_EQ(s->clientWidth, 318);
        EXPECT_EQ(s->clientHeight, 380);
        EXPECT_EQ(s->iconSize, 32);
        EXPECT_TRUE(s->closeBox);
        EXPECT_FALSE(s->minimiseBox);
        EXPECT_TRUE(display().painted(s->id, "Journal Files"));
        EXPECT_TRUE(display().painted(s->id, "Post"));
    });
    closeBox();
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, TabVisitsTheEnabledTabStopsInTemplateOrderAndWraps) {
    listJournals({"a.txt"});
    const std::vector<int> withoutSelection = {IDC_MESSAGES, IDC_ADD, IDC_CLOSE, IDC_JOURNAL_LIST};
    const std::vector<int> withSelection = {IDC_MESSAGES, IDC_ADD, IDC_REMOVE, IDC_RUN, IDC_CLOSE,
                                            IDC_JOURNAL_LIST};
    for (int id : withoutSelection) {
        tab();
        then([this, id] { EXPECT_EQ(focusedId(), id); });
    }
    shiftTab();
    then([this] { EXPECT_EQ(focusedId(), IDC_CLOSE); });
    tab();
    key(VK_HOME);  // the list has the focus again: select its first entry
    for (int id : withSelection) {
        tab();
        then([this, id] { EXPECT_EQ(focusedId(), id); });
    }
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, AddingANewPathInsertsItInOrderSelectsItAndFocusesPost) {
    std::vector<std::string> listed = listJournals({"b.txt", "d.txt"});
    std::string last = makeFile("last.txt");
    writeConfig(configBytes(last, listed));
    std::string added = makeFile("c.txt");
    clickControl(IDC_ADD);
    then([&] {
        // The dialog starts at the last pick, in its folder, with its name
        // selected in the edit and in the list.
        EXPECT_EQ(openDialogTitle(), "Journal File");
        EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "last.txt");
        std::vector<std::string> files = openDialogList(IDC_OPEN_FILE_LIST);
        int at = openDialogSelection(IDC_OPEN_FILE_LIST);
        ASSERT_GE(at, 0);
        EXPECT_EQ(files[static_cast<std::size_t>(at)], "last.txt");
        EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME);
    });
    choose(added);
    then([&] {
        EXPECT_EQ(listEntries(), (std::vector<std::string>{listed[0], added, listed[1]}));
        EXPECT_EQ(listSelection(), 1);
        expectCommandsEnabled(true);
        EXPECT_EQ(focusedId(), IDC_RUN);
        EXPECT_TRUE(enabled(IDC_ADD));  // the owner is enabled again after the dialog
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), configBytes(added, {listed[0], added, listed[1]}));
}

// Names that differ only in letter case are different files here: Add
// takes an entry as already listed only when it is equal byte for byte, and
// the list keeps its case-blind order, a new name after its case variants.
TEST_F(ShellTest, AddingAPathMatchesListedEntriesByteForByte) {
    struct Case {
        std::vector<std::string> listed;  // in the configuration file's order
        std::string picked;
        std::vector<std::string> entries;  // the list afterwards
        int selection;
    } cases[] = {
        {{"a.txt", "WEEK27.TXT", "z.txt"}, "week27.txt", {"a.txt", "WEEK27.TXT", "week27.txt", "z.txt"}, 2},
        {{"a.txt", "week27.txt", "z.txt"}, "week27.txt", {"a.txt", "week27.txt", "z.txt"}, 1},
        {{"WEEK27.TXT", "Week27.txt", "a.txt"}, "week27.txt", {"a.txt", "WEEK27.TXT", "Week27.txt", "week27.txt"}, 3},
        {{"WEEK27.TXT", "Week27.txt", "week27.txt", "z.txt"}, "week27.txt",
         {"WEEK27.TXT", "Week27.txt", "week27.txt", "z.txt"}, 2},
        {{"z.txt", "WEEK27.TXT", "Week27.txt"}, "WEEK27.TXT", {"WEEK27.TXT", "Week27.txt", "z.txt"}, 0},
    };
    for (const Case &c : cases) {
        freshRun();
        std::vector<std::string> listed = listJournals(c.listed);
        std::string picked = makeFile(c.picked);
        std::vector<std::string> entries;
        for (const std::string &name : c.entries) entries.push_back(folder() + "/" + name);
        alt('a');  // Alt+A is Add's mnemonic
        choose(picked);
        then([&] {
            EXPECT_EQ(listEntries(), entries) << c.picked;
            EXPECT_EQ(listSelection(), c.selection) << c.picked;
            expectCommandsEnabled(true);
            EXPECT_EQ(focusedId(), IDC_RUN);
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), configBytes(picked, entries)) << c.picked;
    }
}

// A path copied elsewhere (a file manager ends it with LF) pastes into the
// Add dialog's file name, by the keys or by its context menu, and is added:
// the one-line box takes the first line only.
TEST_F(ShellTest, APathPastedIntoTheAddDialogIsAdded) {
    const display::KeyModifiers ctrl{false, true, false}, shift{true, false, false};
    struct Case {
        const char *what;
        std::function<void()> paste;
    } cases[] = {
        {"Ctrl+V", [&] { key('V', 0x16, ctrl); }},
        {"the menu's Paste", [&] {
             key(VK_F10, 0, shift);
             type('p');
         }},
    };
    for (const Case &c : cases) {
        freshRun();
        writeConfig("\r\n");
        std::string pasted = makeFile("pasted journal.txt");
        display().giveClipboard(pasted + "\n");
        clickControl(IDC_ADD);
        alt('n');  // the file name, its text selected
        c.paste();
        enter();
        then([&] {
            EXPECT_EQ(listEntries(), std::vector<std::string>{pasted}) << c.what;
            EXPECT_EQ(listSelection(), 0) << c.what;
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0) << c.what;
    }
}

TEST_F(ShellTest, CancellingAddChangesNothingButRepaints) {
    std::vector<std::string> listed = listJournals({"a.txt", "b.txt"});
    int framesBefore = 0;
    clickListEntry(1);
    clickControl(IDC_ADD);
    then([&] { framesBefore = display().surface(user::lookup(mainWindow())->surface)->frames; });
    cancelChooser();
    then([&] {
        EXPECT_EQ(listEntries(), listed);
        EXPECT_EQ(listSelection(), 1);
        expectCommandsEnabled(true);
        EXPECT_GT(display().surface(user::lookup(mainWindow())->surface)->frames, framesBefore);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

struct RemoveCase {
    const char *name;
    int selected;
    std::vector<int> left;  // indexes into a, b, c of what remains
    int selectionAfter;
    bool commandsAfter;
};

TEST_F(ShellTest, RemoveTakesTheSelectedEntryAndSelectsTheOneThatFollowed) {
    const RemoveCase cases[] = {
        {"middle", 1, {0, 2}, 1, true},
        {"last", 2, {0, 1}, -1, false},
        {"first", 0, {1, 2}, 0, true},
    };
    for (const RemoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        std::vector<std::string> all = listJournals({"a.txt", "b.txt", "c.txt"});
        clickListEntry(c.selected);
        then([this] { expectCommandsEnabled(true); });
        clickControl(IDC_REMOVE);
        then([&, c] {
            std::vector<std::string> expected;
            for (int i : c.left) expected.push_back(all[static_cast<std::size_t>(i)]);
            EXPECT_EQ(listEntries(), expected);
            EXPECT_EQ(listSelection(), c.selectionAfter);
            expectCommandsEnabled(c.commandsAfter);
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
    }
}

TEST_F(ShellTest, RemovingTheOnlyEntryLeavesAnEmptyListAndTabStillWorks) {
    listJournals({"a.txt"});
    key(VK_HOME);
    clickControl(IDC_REMOVE);
    then([&] {
        EXPECT_TRUE(listEntries().empty());
        expectCommandsEnabled(false);
    });
    // Remove had the focus and lost it when it was disabled; Tab finds the list.
    tab();
    then([&] { EXPECT_EQ(focusedId(), IDC_JOURNAL_LIST); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), "\r\n");
}

TEST_F(ShellTest, RemoveAndPostDoNothingWhileNothingIsSelected) {
    std::vector<std::string> listed = listJournals({"a.txt", "b.txt"});
    clickControl(IDC_REMOVE);  // disabled: the click is lost
    alt('r');
    alt('p');
    then([&] {
        EXPECT_EQ(listEntries(), listed);
        EXPECT_EQ(listSelection(), -1);
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Error Messages");
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, SelectingByClickOrKeysEnablesRemoveAndPost) {
    std::vector<std::string> listed = listJournals({"a.txt", "b.txt", "c.txt"});
    clickListEntry(1);
    then([&] {
        EXPECT_EQ(listSelection(), 1);
        expectCommandsEnabled(true);
        EXPECT_EQ(focusedId(), IDC_JOURNAL_LIST);
    });
    key(VK_END);
    then([&] { EXPECT_EQ(listSelection(), 2); });
    type('/');  // type-ahead: the next entry that starts with it, wrapping
    then([&] { EXPECT_EQ(listSelection(), 0); });
    clickListEntry(1, true);  // a double click changes nothing more
    then([&] {
        EXPECT_EQ(listSelection(), 1);
        EXPECT_EQ(listEntries(), listed);
        expectCommandsEnabled(true);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, EachWayOfSelectingFromNoSelectionEnablesRemoveAndPost) {
    struct Case {
        const char *name;
        std::function<void()> select;
        int selection;
    };
    const Case cases[] = {
        {"click", [this] { clickListEntry(1); }, 1},
        {"Home", [this] { key(VK_HOME); }, 0},
        {"End", [this] { key(VK_END); }, 2},
        {"Down", [this] { key(VK_DOWN); }, 0},
        {"type-ahead", [this] { type('/'); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        listJournals({"a.txt", "b.txt", "c.txt"});
        then([this] { expectCommandsEnabled(false); });
        c.select();
        then([&] {
            EXPECT_EQ(listSelection(), c.selection);
            expectCommandsEnabled(true);
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
    }
}

TEST_F(ShellTest, EscAndEnterLeaveTheWindowOpen) {
    listJournals({"a.txt"});
    escape();
    enter();
    then([&] {
        EXPECT_NE(mainWindow(), nullptr);
        EXPECT_EQ(listEntries().size(), 1u);
        EXPECT_EQ(focusedId(), IDC_JOURNAL_LIST);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, SpaceOnAFocusedButtonClicksIt) {
    tab();
    tab();  // the message box, then Add
    then([&] { EXPECT_EQ(focusedId(), IDC_ADD); });
    space();
    cancelChooser();
    tab();
    then([&] { EXPECT_EQ(focusedId(), IDC_CLOSE); });
    space();
    EXPECT_EQ(run(), 0);
}

// Another program's window taking the keyboard leaves the window with no
// focus, so no caret and no focus mark stay on show there; coming back
// finds the focus where it was.
TEST_F(ShellTest, SwitchingToAnotherProgramAndBackKeepsTheFocusOnlyWhileActive) {
    const std::vector<std::string> listed = listJournals({"a.txt"});
    const display::SurfaceId mainSurface = display().nextSurface();
    struct Stop {
        int tabs;  // Tab presses from the control before
        int id;
    };
    for (Stop stop : {Stop{0, IDC_JOURNAL_LIST}, Stop{1, IDC_MESSAGES}, Stop{2, IDC_CLOSE}}) {
        for (int i = 0; i < stop.tabs; ++i) tab();
        then([this, stop] { EXPECT_EQ(focusedId(), stop.id); });
        display().deactivateByWindowManager(mainSurface);
        then([stop] {
            SCOPED_TRACE(stop.id);
            EXPECT_EQ(GetActiveWindow(), nullptr);
            EXPECT_EQ(GetFocus(), nullptr);
        });
        display().activateByWindowManager(mainSurface);
        then([this, stop] {
            EXPECT_EQ(GetActiveWindow(), mainWindow());
            EXPECT_EQ(focusedId(), stop.id);
        });
    }
    // The Add dialog is active before the desktop says that the main window
    // lost the keyboard to it: that word changes nothing.
    const std::string added = makeFile("b.txt");
    clickControl(IDC_ADD);
    display().deactivateByWindowManager(mainSurface);
    then([this] { EXPECT_EQ(openDialogFocusId(), IDC_OPEN_FILE_NAME); });
    choose(added);
    then([&] { EXPECT_EQ(listEntries(), (std::vector<std::string>{listed[0], added})); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(ShellTest, EveryWayOfClosingSavesAndEndsWithZero) {
    const std::vector<std::pair<const char *, std::function<void()>>> closes = {
        {"Close button", [this] { clickControl(IDC_CLOSE); }},
        {"close box", [this] { closeBox(); }},
        {"Alt+F4", [this] { altF4(); }},
        {"Alt+C", [this] { alt('c'); }},
    };
    for (const auto &[name, close] : closes) {
        SCOPED_TRACE(name);
        freshRun();
        std::string a = makeFile("a.txt");
        writeConfig("\n" + a + "\n");  // bare LF line ends; written back with CR LF
        zelvane_test::FolderWatch watch(folder());
        close();
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), configBytes("", {a}));
        // Saved once: a save puts a new file in place under the name.
        std::vector<std::string> events = watch.events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "move ZELVANE.CFG"), 1)
            << testing::PrintToString(events);
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
    }
}

TEST_F(ShellTest, StartUpShowCommandReachesTheWindowButMaximisedBecomesAPlainShow) {
    struct ShowCase {
        int nCmdShow;
        display::ShowState state;
    };
    const ShowCase cases[] = {
        {SW_SHOWMAXIMIZED, display::ShowState::Normal},
        {SW_SHOWMINIMIZED, display::ShowState::Minimised},
        {SW_SHOWMINNOACTIVE, display::ShowState::Minimised},
        {SW_SHOWDEFAULT, display::ShowState::Normal},
        {SW_SHOWNORMAL, display::ShowState::Normal},
    };
    for (const ShowCase &c : cases) {
        SCOPED_TRACE(c.nCmdShow);
        freshRun();
        listJournals({"a.txt"});
        then([&] {
            HWND main = mainWindow();
            const display::Headless::Surface *s = display().surface(user::lookup(main)->surface);
            EXPECT_EQ(s->state, c.state);
            EXPECT_EQ(GetWindowLongA(main, GWL_STYLE) & WS_MAXIMIZE, 0);
            EXPECT_EQ((GetWindowLongA(main, GWL_STYLE) & WS_MINIMIZE) != 0,
                      c.state == display::ShowState::Minimised);
            // Shown by the template first, with the list still empty; then
            // shown as asked, after the list was filled.
            EXPECT_EQ(s->shows.front(), display::ShowState::Normal);
            EXPECT_EQ(listEntries().size(), 1u);
        });
        closeBox();
        EXPECT_EQ(run(c.nCmdShow, "ignored \"arguments\""), 0);
    }
}

// The Add dialog takes an existing file whose path fits the 257-byte
// buffer: 256 characters. A longer path, or one that names no file, is
// refused in a box and the dialog asks again; giving up then leaves the
// list and the earlier pick as they were.
TEST_F(ShellTest, AddTakesAnExistingPathOfUpTo256CharactersAndRefusesTheRest) {
    struct Case {
        const char *name;
        std::size_t length;  // of the whole path; 0 for a missing file
        const char *refusal;  // nullptr when the pick is taken
    };
    const Case cases[] = {
        {"256 characters", 256, nullptr},
        {"257 characters", 257, "too long"},
        {"no such file", 0, "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        std::string earlier = makeFile("earlier.txt");
        writeConfig(configBytes(earlier, {}));
        std::string picked = folder() + "/missing.txt";
        if (c.length) {
            ASSERT_LT(folder().size() + 1, c.length);
            picked = makeFile(std::string(c.length - folder().size() - 1, 'j'));
            ASSERT_EQ(picked.size(), c.length);
        }
        clickControl(IDC_ADD);
        choose(picked);
        if (c.refusal) {
            then([&] {
                ASSERT_TRUE(messageBoxOpen());
                EXPECT_NE(messageBoxText().find(c.refusal), std::string::npos) << messageBoxText();
            });
            enter();
            cancelChooser();
        }
        then([&] {
            EXPECT_EQ(listEntries(), c.refusal ? std::vector<std::string>{} : std::vector<std::string>{picked});
            expectCommandsEnabled(c.refusal == nullptr);
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), c.refusal ? configBytes(earlier, {}) : configBytes(picked, {picked}));
    }
}

TEST_F(ShellTest, WithoutItsWindowTheProgramSaysSoAndEndsWithOne) {
    // Given an earlier instance, the class is not registered again; here
    // there is none, so the template's class is missing and no window can
    // be made. Nothing could ever end the loop: the program stops instead.
    writeConfig("p\nq\n");
    then([&] {
        EXPECT_EQ(mainWindow(), nullptr);
        ASSERT_TRUE(messageBoxOpen());
        EXPECT_EQ(messageBoxText(), "The program's window could not be created.");
    });
    enter();
    char commandLine[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr), commandLine, SW_SHOWDEFAULT), 1);
    EXPECT_EQ(readConfig(), "p\nq\n");  // neither loaded nor saved
}

// The configuration file could not give these names back: a line break
// splits the entry, and reading stops at 0x1A.
TEST_F(ShellTest, APickedPathTheListCannotKeepIsRefusedWithAMessage) {
    for (const char *name : {"two\nlines.txt", "two\rlines.txt", "end\x1Aof.txt"}) {
        SCOPED_TRACE(name);
        freshRun();
        std::string earlier = makeFile("earlier.txt");
        writeConfig(configBytes(earlier, {}));
        makeFile(name);
        // No key types a line break: the name is picked from the file list,
        // by its first letters.
        clickControl(IDC_ADD);
        tab();
        typeText(std::string(name, 2));
        enter();
        then([&] {
            ASSERT_TRUE(messageBoxOpen());
            EXPECT_NE(messageBoxText().find("cannot be added"), std::string::npos);
            EXPECT_FALSE(IsWindowEnabled(mainWindow()));  // modal to the main window
        });
        enter();
        then([&] {
            EXPECT_FALSE(messageBoxOpen());
            EXPECT_TRUE(IsWindowEnabled(mainWindow()));
            EXPECT_TRUE(listEntries().empty());
            expectCommandsEnabled(false);
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), configBytes(earlier, {}));
    }
}

}  // namespace
