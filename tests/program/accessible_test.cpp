// The main window as an assistive technology reads and drives it through
// the layer's accessibility model: roles, names, key bindings and states of
// every control, the list's entries by index, the actions, and the changes
// the listener hears.
#include "harness.h"

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <utility>

#include "resource.h"
#include "user/accessible.h"

namespace {

namespace access = user::access;
using access::Change;
using access::Role;
using zelvane_test::configBytes;
using zelvane_test::ProgramTest;

// What the listener heard, in order.
std::vector<std::pair<Change, HWND>> heard;
// The signature is the one setListener takes. The number that comes with a change is dropped, so
// the tests can tell which window changed and how, but not which entry.
void Record(Change change, HWND hwnd, int) { heard.emplace_back(change, hwnd); }

// Installs the recorder around each test and guards PATH, which some of the tests redirect. Checks
// that need the window are handed to then() or act() as steps instead of running in the test body.
class AccessibleTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The record is global and outlives a test, so it is emptied before the listener is
        // installed; otherwise changes from the previous test could satisfy a check here.
        heard.clear();
        access::setListener(Record);
        const char *path = std::getenv("PATH");
        // getenv returns null for an unset variable, and a string must not be built from null.
        savedPath = path ? path : "";
    }
    void TearDown() override {
        // The listener goes first, so that nothing is recorded while the base class cleans up.
        // PATH belongs to the whole process and would otherwise carry over into later tests.
        access::setListener(nullptr);
        setenv("PATH", savedPath.c_str(), 1);
        ProgramTest::TearDown();
    }
    HWND item(int id) const { return GetDlgItem(mainWindow(), id); }
    // Neither the order nor the number of matching entries counts. Tests therefore clear the
    // record before the step whose changes they want to see.
    bool heardOf(Change change, HWND hwnd) const {
        for (const auto &[c, h] : heard)
            if (c == change && h == hwnd) return true;
        return false;
    }
    // Acts as an assistive technology does, between two inputs: what the
    // action posts is heard before the next step of the script.
    void act(std::function<void()> action) {
        // The order matters: the action is queued first and the input after it. A mouse move
        // serves as the input because it presses no button and types nothing.
        then(std::move(action));
        display::Event nudge;
        nudge.kind = display::Event::Kind::MouseMove;
        display().input(nudge);
    }
    std::string savedPath;
};

TEST_F(AccessibleTest, TheMainWindowsControlsHaveTheirRolesNamesKeysAndStatesInTabOrder) {
    writeConfig(configBytes("", {makeFile("a.jnl"), makeFile("b.jnl")}));
    then([&] {
        HWND main = mainWindow();
        EXPECT_EQ(access::topLevels(), std::vector<HWND>{main});
        EXPECT_EQ(access::roleOf(main), Role::Frame);
        EXPECT_EQ(access::nameOf(main), "Quillfen Program 3.0");
        EXPECT_TRUE(access::statesOf(main) & access::kActive);
        EXPECT_FALSE(access::statesOf(main) & access::kModal);

        // The states in "on" must all be set and those in "off" must all be clear; a state in
        // neither mask goes unchecked. An id of -1 marks the label that is checked by position
        // alone.
        struct Expected {
            int id;
            Role role;
            std::string name, key;
            unsigned on, off;
        };
        // The label's text is read from the window, so its wording is not fixed here. It is
        // expected twice, once for the label and once as the name of the message box, which has no
        // caption of its own.
        const std::string label = text(IDC_MESSAGES_LABEL);
        // The rows follow the order in which childrenOf lists the controls. Remove and Post are
        // expected to be disabled because the list has entries but none is selected yet.
        const std::vector<Expected> table = {
            {-1, Role::Label, "Journal Files", "", access::kEnabled | access::kShowing, access::kFocusable},
            {IDC_JOURNAL_LIST, Role::List, "Journal Files", "", access::kFocusable | access::kFocused, 0},
            {IDC_MESSAGES_LABEL, Role::Label, label, "", access::kShowing, 0},
            {IDC_MESSAGES, Role::Text, label, "", access::kReadOnly | access::kMultiLine | access::kFocusable,
             access::kEditable | access::kFocused},
            {IDC_ADD, Role::PushButton, "Add", "Alt+A", access::kEnabled | access::kFocusable, 0},
            {IDC_REMOVE, Role::PushButton, "Remove", "Alt+R", access::kFocusable, access::kEnabled},
            {IDC_RUN, Role::PushButton, "Post", "Alt+P", access::kFocusable, access::kEnabled},
            {IDC_CLOSE, Role::PushButton, "Close", "Alt+C", access::kEnabled, 0},
        };
        const std::vector<HWND> children = access::childrenOf(main);
        // This has to stop the test on a mismatch, because the loop indexes the children by the
        // table's size.
        ASSERT_EQ(children.size(), table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            const Expected &e = table[i];
            HWND c = children[i];
            SCOPED_TRACE(e.name);
            if (e.id != -1) {
                EXPECT_EQ(c, item(e.id));
            }
            EXPECT_EQ(access::roleOf(c), e.role);
            EXPECT_EQ(access::nameOf(c), e.name);
            EXPECT_EQ(access::keyBindingOf(c), e.key);
            EXPECT_EQ(access::statesOf(c) & e.on, e.on);
            EXPECT_EQ(access::statesOf(c) & e.off, 0u);
            EXPECT_EQ(access::parentOf(c), main);
        }
        HWND list = item(IDC_JOURNAL_LIST);
        EXPECT_EQ(access::itemCount(list), 2);
        EXPECT_EQ(access::itemText(list, 1), folder() + "/b.jnl");
        // With two entries, index 2 is one past the last and gives an empty text rather than an
        // error.
        EXPECT_EQ(access::itemText(list, 2), "");
        EXPECT_EQ(access::itemStates(list, 0) & access::kSelected, 0u);
        EXPECT_TRUE(access::itemStates(list, 0) & access::kShowing);
        // The entries lie in the list, one line each, the first at its top.
        const display::Rect box = access::extentsOf(list), first = access::itemExtents(list, 0),
                            second = access::itemExtents(list, 1);
        EXPECT_GT(first.top, box.top);
        // An entry's bottom is the first line below it, so entries without a gap share that
        // coordinate.
        EXPECT_EQ(second.top, first.bottom);
        EXPECT_LT(first.right, box.right);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(AccessibleTest, SelectingAnEntryIsHeardByTheProgramAsAClickAndEnablesPost) {
    const std::string b = makeFile("b.jnl");
    writeConfig(configBytes("", {makeFile("a.jnl"), b}));
    act([&] {
        HWND list = item(IDC_JOURNAL_LIST);
        // The list has the indexes 0 and 1, so 2 is refused; the selection is then made with the
        // last valid one.
        EXPECT_FALSE(access::selectItem(list, 2));
        EXPECT_TRUE(access::selectItem(list, 1));
        EXPECT_EQ(access::selectedItem(list), 1);
        EXPECT_TRUE(access::itemStates(list, 1) & access::kSelected);
        // What selectItem reported on the spot is thrown away here. The Selection and State
        // changes found in the next step were thus reported after it returned, when the posted
        // notification was handled.
        heard.clear();
    });
    then([&] {
        // The posted notification has been heard: Post and Remove follow it.
        EXPECT_TRUE(enabled(IDC_RUN));
        EXPECT_TRUE(enabled(IDC_REMOVE));
        EXPECT_TRUE(access::statesOf(item(IDC_RUN)) & access::kEnabled);
        EXPECT_TRUE(heardOf(Change::Selection, item(IDC_JOURNAL_LIST)));
        EXPECT_TRUE(heardOf(Change::State, item(IDC_RUN)));
        heard.clear();
    });
    tab();
    then([&] {
        // The list box keeps the focus past a disabled nothing: Tab goes on to Add.
        EXPECT_TRUE(heardOf(Change::Focus, GetFocus()));
        EXPECT_TRUE(access::statesOf(GetFocus()) & access::kFocused);
    });
    act([&] {
        // Remove through its action: the entry goes, as a click on Remove does.
        heard.clear();
        EXPECT_TRUE(access::doAction(item(IDC_REMOVE), 0));
        // Index 0 is the button's press; 1 names no action and must be refused, not taken as
        // another press.
        EXPECT_FALSE(access::doAction(item(IDC_REMOVE), 1));
    });
    then([&] {
        EXPECT_EQ(listEntries(), std::vector<std::string>{folder() + "/a.jnl"});
        EXPECT_TRUE(heardOf(Change::ItemRemoved, item(IDC_JOURNAL_LIST)));
        // A disabled button does nothing.
        EXPECT_FALSE(access::doAction(item(IDC_RUN), 0));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(AccessibleTest, PostThroughItsActionShowsTheMissingEngineBoxAsAnAlertWithItsTextAndOk) {
    const std::string a = makeFile("a.jnl");
    writeConfig(configBytes("", {a}));
    // With an empty folder as the whole PATH, the search for the engine cannot succeed, whatever
    // is installed on the machine.
    std::filesystem::create_directory(folder() + "/nobin");
    setenv("PATH", (folder() + "/nobin").c_str(), 1);
    // Selecting and pressing need separate steps. Post is enabled only once the posted
    // notification has been handled, and a disabled button refuses its action, so doing both in
    // one step would fail.
    act([&] { access::selectItem(item(IDC_JOURNAL_LIST), 0); });
    act([&] { EXPECT_TRUE(access::doAction(item(IDC_RUN), 0)); });
    then([&] {
        ASSERT_TRUE(messageBoxOpen());
        const std::vector<HWND> tops = access::topLevels();
        ASSERT_EQ(tops.size(), 2u);
        // Top-level windows are listed with the main window first and the box after it. The size
        // check above protects this index, as the one below protects the two parts.
        HWND box = tops[1];
        EXPECT_EQ(access::roleOf(box), Role::Alert);
        EXPECT_EQ(access::nameOf(box), "Quillfen 3.0");
        EXPECT_TRUE(access::statesOf(box) & access::kModal);
        EXPECT_TRUE(access::statesOf(box) & access::kActive);
        // While the box is open, the main window is disabled; that is what makes the box modal.
        EXPECT_FALSE(access::statesOf(mainWindow()) & access::kEnabled);
        EXPECT_TRUE(heardOf(Change::Shown, box));
        const std::vector<HWND> parts = access::childrenOf(box);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(access::roleOf(parts[0]), Role::Label);
        EXPECT_EQ(access::textOf(parts[0]), "Error in calling VURN.EXE");
        EXPECT_EQ(access::roleOf(parts[1]), Role::PushButton);
        EXPECT_EQ(access::nameOf(parts[1]), "OK");
        EXPECT_TRUE(access::statesOf(parts[1]) & access::kDefault);
        EXPECT_TRUE(access::statesOf(parts[1]) & access::kFocused);
    });
    // The box is the last top-level window and its second child is the OK button, as the step
    // before established.
    act([&] { EXPECT_TRUE(access::doAction(access::childrenOf(access::topLevels().back())[1], 0)); });
    then([&] {
        EXPECT_FALSE(messageBoxOpen());
        EXPECT_EQ(access::topLevels(), std::vector<HWND>{mainWindow()});
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(AccessibleTest, AnEditsTextCaretSelectionAndCharactersAreReadAndAnEditableOneWritten) {
    writeConfig(configBytes("", {}));
    clickControl(IDC_ADD);
    then([&] {
        HWND dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(access::roleOf(dialog), Role::Dialog);
        EXPECT_TRUE(access::statesOf(dialog) & access::kModal);
        HWND name = GetFocus();
        ASSERT_EQ(access::roleOf(name), Role::Text);
        EXPECT_EQ(access::nameOf(name), "File name:");
        EXPECT_EQ(access::keyBindingOf(name), "Alt+N");
        EXPECT_TRUE(access::statesOf(name) & access::kEditable);
        EXPECT_TRUE(access::statesOf(name) & access::kSingleLine);
        // The end of 1000 lies far beyond the text and is cut to its length, so the call replaces
        // whatever the field held. The caret then stands behind the new text, at 7 for "abc.jnl".
        EXPECT_TRUE(access::replaceText(name, 0, 1000, "abc.jnl"));
        EXPECT_EQ(access::textOf(name), "abc.jnl");
        EXPECT_EQ(access::caretOf(name), 7);
        // Equal start and end replace nothing and so insert: "abc", "d" and ".jnl" make
        // "abcd.jnl".
        EXPECT_TRUE(access::replaceText(name, 3, 3, "d"));
        EXPECT_EQ(access::textOf(name), "abcd.jnl");
        EXPECT_TRUE(access::setSelection(name, 1, 3));
        int start = 0, end = 0;
        EXPECT_TRUE(access::selectionOf(name, start, end));
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
        const display::Rect a = access::characterExtents(name, 0), b = access::characterExtents(name, 1);
        EXPECT_EQ(a.right, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_TRUE(access::extentsOf(name).contains(a.left, a.top));
        // "abcd.jnl" has the indexes 0 to 7, so 8 names no character and yields an empty
        // rectangle.
        EXPECT_TRUE(access::characterExtents(name, 8).empty());
        // The combo boxes of the types and the places: their entries and
        // their drop-downs.
        std::vector<std::string> combos;
        for (HWND c : access::childrenOf(dialog)) {
            if (access::roleOf(c) != Role::ComboBox) continue;
            combos.push_back(access::nameOf(c));
            EXPECT_GE(access::itemCount(c), 1);
            // The name has just been added, so a size of 1 means this is the first combo box, the
            // one for the types. The selection of the places is left open.
            if (combos.size() == 1) {
                EXPECT_EQ(access::selectedItem(c), 0);  // the first type
            }
            EXPECT_EQ(access::actionsOf(c), std::vector<std::string>{"open"});
        }
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(combos, (std::vector<std::string>{"Files of type:", "Places:"}));
    });
    // The dialog is modal, so it must be closed before the click on Close can reach the main
    // window.
    escape();
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(AccessibleTest, TheMessagesMenuIsShownWhileOpenAndAnItemChosenThereIsTheUsersChoice) {
    // The doubled backslashes put the characters \r and \n into the journal as they are, and the
    // test engine turns them into line ends. Only the final newline is a real one.
    const std::string journal = makeFile("a.jnl", "write-text first\\r\\nsecond\\r\\n\n");
    writeConfig(configBytes("", {journal}));
    setenv("PATH", ZELVANE_TEST_ENGINE_DIR, 1);
    act([&] { access::selectItem(item(IDC_JOURNAL_LIST), 0); });
    act([&] { access::doAction(item(IDC_RUN), 0); });
    then([&] {
        EXPECT_EQ(access::textOf(item(IDC_MESSAGES)), "first\r\nsecond\r\n");
        EXPECT_EQ(access::openMenu(), nullptr);
        // The menu belongs to the control with the focus, so the focus has to be on the messages
        // before the key is pressed.
        SetFocus(item(IDC_MESSAGES));
        heard.clear();
    });
    key(VK_F10, 0, {true, false, false});
    then([&] {
        const access::OpenMenu *menu = access::openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(heardOf(Change::MenuOpened, nullptr));
        std::vector<std::string> names;
        int selectAll = -1;
        for (const access::OpenMenu::Item &i : menu->items) {
            // The index is taken before the name is added and separators are counted too, so it
            // matches the position in the menu's items: 6 for "Select All".
            if (i.name == "Select All") selectAll = static_cast<int>(names.size());
            names.push_back(i.separator ? "-" : i.name + (i.grayed ? " (grey)" : ""));
        }
        // Nothing is selected yet: Copy is grey too.
        const std::vector<std::string> expected = {"Undo (grey)",   "Cut (grey)", "Copy (grey)", "Paste (grey)",
                                                   "Delete (grey)", "-",          "Select All"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(menu->items[2].key, "C");
        EXPECT_TRUE(menu->onScreen.contains(menu->items[2].onScreen.left, menu->items[2].onScreen.top));
        EXPECT_FALSE(access::chooseMenuItem(1));  // greyed
        EXPECT_TRUE(access::chooseMenuItem(selectAll));
    });
    // An empty action is enough here: its input lets the program carry out the chosen item and
    // close the menu before the next step looks.
    act([] {});
    then([&] {
        EXPECT_EQ(access::openMenu(), nullptr);
        EXPECT_TRUE(heardOf(Change::MenuClosed, nullptr));
        int start = 0, end = 0;
        EXPECT_TRUE(access::selectionOf(item(IDC_MESSAGES), start, end));
        // The count covers the line ends as well: 5 for "first", 2, 6 for "second" and 2 again
        // make 15.
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 15));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

}  // namespace
