// harness.h: runs the whole program (WinMain) in-process on the headless
// display and drives it as a user would.
//
// How to use it:
//
//   class MyTest : public zelvane_test::ProgramTest {};
//
//   TEST_F(MyTest, AddingAJournalSelectsIt) {
//       writeConfig("\r\n");                          // ZELVANE.CFG beside the executable
//       std::string journal = makeFile("week27.txt");  // a real file in the temp folder
//       clickControl(IDC_ADD);                         // the script: what the user does
//       choose(journal);                               //   typed into the Add dialog
//       then([&] {                                     //   look while the program runs
//           EXPECT_EQ(listEntries(), std::vector<std::string>{journal});
//           EXPECT_EQ(focusedId(), IDC_RUN);
//       });
//       clickControl(IDC_CLOSE);
//       EXPECT_EQ(run(), 0);                           // WinMain, until it returns
//       EXPECT_EQ(readConfig(), "...");                // what it left on disk
//   }
//
// Every test gets a fresh temp folder (removed afterwards) that holds the
// executable's path, ZELVANE.EXE, and so the configuration file; a fresh
// headless display; the window layer as a new process finds it; and empty
// program buffers. The script is written first and played while WinMain
// runs; `then` looks at the state at that point. A script that runs out
// while the program still waits closes the topmost window and fails the
// test (see failures), so no test hangs; a test that means to end that way
// calls allowScriptToRunOut().
//
// Readers (text, enabled, focusedId, listEntries, ...) look at the main
// window through Win32 calls; use them inside `then`, or after the run for
// what the display recorded (display()).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <win32.h>

#include "comdlg/open_dialog_ids.h"
#include "display/headless.h"

namespace zelvane_test {

class ProgramTest : public ::testing::Test {
public:
    // Whole files, for any test's own helpers.
    static void writeFile(const std::string &path, const std::string &bytes);
    static std::string readFile(const std::string &path);
    static bool exists(const std::string &path);

protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Running ---------------------------------------------------------------------
    // Calls WinMain as the start-up code would and returns its result. At
    // most kRunSeconds: a run that takes longer kills the test process.
    static constexpr unsigned kRunSeconds = 30;
    int run(int nCmdShow = SW_SHOWDEFAULT, const char *commandLine = "");
    // Everything anew, as between two tests: for a table of whole runs in
    // one test. What the last run's script left undone fails the test.
    void freshRun() {
        TearDown();
        SetUp();
    }

    // ---- The script: what the user does ------------------------------------------------------
    void clickControl(int id);        // the centre of the main window's control
    void doubleClickControl(int id);
    void clickBoxButton(int id = IDOK);  // a button of the message box on top
    // The entry at an index of the journal list, as shown (one line of the
    // dialog font each, below the list's border).
    void clickListEntry(int index, bool twice = false);
    void key(int vk, unsigned char ch = 0, display::KeyModifiers mods = {});
    void type(unsigned char ch) { display_->type(ch); }
    void tab() { key(VK_TAB, '\t'); }
    void shiftTab() { key(VK_TAB, '\t', {true, false, false}); }
    void enter() { key(VK_RETURN, '\r'); }
    void escape() { key(VK_ESCAPE, 0x1B); }
    void space() { key(VK_SPACE, ' '); }
    void alt(char letter);  // Alt + a letter key, as a mnemonic
    void altF4() { key(VK_F4, 0, {false, false, true}); }
    void closeBox() { display_->closeBox(); }
    // The Add dialog, by its keyboard: Alt+N, the path typed into the file
    // name, Enter. Esc cancels it.
    void choose(const std::string &path);
    void cancelChooser() { escape(); }
    void typeText(const std::string &bytes) { display_->typeText(bytes); }
    // A click on a control of the open dialog, or on a visible row of one of
    // its lists (IDC_OPEN_FILE_LIST, IDC_OPEN_FOLDER_LIST).
    void clickInOpenDialog(int id, bool twice = false);
    void clickOpenListEntry(int id, int row, bool twice = false);
    void then(std::function<void()> look) { display_->call(std::move(look)); }
    // The test expects the program to outlive its script.
    void allowScriptToRunOut() { scriptMayRunOut_ = true; }

    // Where the clicks land, for a test's own clicks: worked out when the
    // click is played, none when the window is not there.
    static display::Headless::Point onSurfaceOf(HWND top, int x, int y);  // x, y on the screen
    static std::optional<display::Headless::Point> centreOf(HWND top, int id);  // of a control of `top`
    // The journal list's `row`th visible line: one line of the dialog font
    // each, below the list's border.
    std::optional<display::Headless::Point> listRowPoint(int row) const;
    // The same for any list box of a window.
    static std::optional<display::Headless::Point> rowPoint(HWND top, int id, int row);

    // ---- Readers: what the user sees (during the run) -------------------------------------------
    HWND mainWindow() const;  // NULL when there is none
    std::string text(int id) const;
    bool enabled(int id) const;
    int focusedId() const;  // the focused control's ID; 0 when no control of the main window has it
    std::vector<std::string> listEntries() const;
    int listSelection() const;  // LB_GETCURSEL: -1 when nothing is selected
    // The open dialog, while it is shown: its window (NULL when none), its
    // title, a control's text, a list's entries and selection, the ID of the
    // control with the focus (0 when none of its controls has it).
    HWND openDialog() const;
    std::string openDialogTitle() const;
    std::string openDialogText(int id) const;
    std::vector<std::string> openDialogList(int id) const;
    int openDialogSelection(int id) const;
    int openDialogFocusId() const;
    // The message box on top of the main window or the open dialog: whether
    // one is open, its text.
    bool messageBoxOpen() const;
    std::string messageBoxText() const;

    // ---- Files ---------------------------------------------------------------------------------------
    const std::string &folder() const { return folder_; }
    std::string executablePath() const { return folder_ + "/ZELVANE.EXE"; }
    std::string configPath() const { return folder_ + "/ZELVANE.CFG"; }
    // Gives the program another executable path (before run()).
    void setExecutablePath(const std::string &path);
    void writeConfig(const std::string &bytes) const { writeFile(configPath(), bytes); }
    std::string readConfig() const { return readFile(configPath()); }
    // A file (empty unless given content) in the temp folder; returns its path.
    std::string makeFile(const std::string &name, const std::string &bytes = "") const;
    std::vector<std::string> folderEntries() const;  // names in the temp folder, sorted

    display::Headless &display() { return *display_; }

private:
    std::unique_ptr<display::Headless> display_;
    std::string folder_;
    bool scriptMayRunOut_ = false;
};

// The bytes of a configuration file: the last pick, then each entry, every
// line followed by CR LF.
inline std::string configBytes(const std::string &last, const std::vector<std::string> &entries) {
    std::string bytes = last + "\r\n";
    for (const std::string &e : entries) bytes += e + "\r\n";
    return bytes;
}

}  // namespace zelvane_test
