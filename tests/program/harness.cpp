// harness.cpp: the program on the headless display (harness.h).
#include "harness.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "comdlg/open_dialog_ids.h"
#include "config/config.h"
#include "kernel/resources.h"
#include "kernel/testing.h"
#include "resource.h"
#include "ui/ui.h"
#include "user/controls/control.h"
#include "user/layer.h"
#include "user/layer_start.h"

namespace zelvane_test {

namespace {

// Longest text the readers below take from a control or a title. Their buffers hold one byte more
// for the closing NUL, and longer text comes back cut.
constexpr int kTextMax = 4096;

// Deletes a file or a whole folder, going depth first because rmdir only takes an empty folder.
// lstat looks at a link itself, so a link to a folder is unlinked and what it points to stays. A
// path that does not exist is passed over, and results are not checked.
void removeTree(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // A test may have taken the write right away: give it back first.
        chmod(path.c_str(), 0700);
        if (DIR *dir = opendir(path.c_str())) {
            // The names are gathered and the folder closed before anything is deleted, so entries
            // do not vanish under readdir and the recursion holds no folder open at each level.
            std::vector<std::string> names;
            while (dirent *entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(dir);
            for (const std::string &name : names) removeTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// TMPDIR counts only when it is set, not empty and names an existing folder; a link to a folder
// will do, since stat follows it. Otherwise the test folders go under /tmp.
std::string tempRoot() {
    const char *dir = std::getenv("TMPDIR");
    struct stat st;
    if (dir && *dir && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    return "/tmp";
}

// The dialog is recognised by its file name control, not by its title or class.
bool isOpenDialog(HWND top) { return GetDlgItem(top, IDC_OPEN_FILE_NAME) != nullptr; }

// The top-level window shown on the topmost surface, when it is neither
// the main window nor the open dialog: a message box.
HWND boxOnTop(display::Headless &d, HWND main) {
    user::Window *w = user::windowOfSurface(d.topmost());
    if (!w || w->handle == main || isOpenDialog(w->handle)) return nullptr;
    return w->handle;
}

// Reads a list box through its messages, one entry at a time. The length is asked first so that
// the buffer fits the entry and its NUL; an error length of -1 is raised to 0, which still leaves
// one byte and yields an empty entry. A negative count gives an empty list.
std::vector<std::string> entriesOf(HWND top, int id) {
    std::vector<std::string> entries;
    LRESULT count = SendDlgItemMessageA(top, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendDlgItemMessageA(top, id, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::vector<char> buffer(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendDlgItemMessageA(top, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer.data()));
        entries.emplace_back(buffer.data());
    }
    return entries;
}

}  // namespace

void ProgramTest::SetUp() {
    // The program's own resources (its dialog template and icon) are the
    // ones the tests run with. Naming the table here also links it in ahead
    // of the kernel, which looks it up.
    ASSERT_GT(platform::kModuleResourceCount, 0u);
    std::string pattern = tempRoot() + "/zelvane-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable copy that ends
    // in a NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr) << std::strerror(errno);
    folder_ = buffer.data();

    display_ = std::make_unique<display::Headless>();
    display::install(display_.get());
    user::resetLayer();
    user::startLayer();  // the posting runs wait for the engine with the window shown
    platform::testing::SetModuleFileName(executablePath().c_str());

    // A new process starts with empty buffers.
    szConfigPath[0] = '\0';
    szLastPicked[0] = '\0';
    szItemText[0] = '\0';
}

// The script is checked first because its results live in the display. The layer is reset while
// the display is still installed, and the display is uninstalled before it is destroyed, so no
// pointer to a dead one stays behind. The folder goes last.
void ProgramTest::TearDown() {
    if (!scriptMayRunOut_) {
        for (const std::string &failure : display_->failures()) ADD_FAILURE() << "script: " << failure;
        EXPECT_TRUE(display_->scriptDone()) << display_->pendingSteps() << " steps of the script were never reached";
    }
    user::resetLayer();
    platform::testing::SetModuleFileName(nullptr);
    platform::testing::StopFailingWrites();
    display::install(nullptr);
    display_.reset();
    removeTree(folder_);
}

// Plays the steps queued so far against the real WinMain and returns its exit code. The command
// line is copied because WinMain takes a writable string.
int ProgramTest::run(int nCmdShow, const char *commandLine) {
    std::vector<char> cmdLine(commandLine, commandLine + std::strlen(commandLine) + 1);
    // A program that never ends would hang the tests: after kRunSeconds SIGALRM ends the process,
    // unless a handler was set for it. alarm(0) calls it off once WinMain has returned.
    alarm(kRunSeconds);
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, cmdLine.data(), nCmdShow);
    alarm(0);
    return result;
}

// ---- The script ---------------------------------------------------------------------

// Where a point of the screen falls on the surface of the top-level window `top`.
display::Headless::Point ProgramTest::onSurfaceOf(HWND top, int x, int y) {
    // Subtracts the window's corner: with the window at (100, 50), the screen point (130, 75)
    // becomes (30, 25) on its surface. The window must exist, as its surface is read straight from
    // the lookup.
    RECT t;
    GetWindowRect(top, &t);
    return display::Headless::Point{x - t.left, y - t.top, user::lookup(top)->surface};
}

std::optional<display::Headless::Point> ProgramTest::centreOf(HWND top, int id) {
    HWND control = GetDlgItem(top, id);
    if (!control) return std::nullopt;
    RECT r;
    GetWindowRect(control, &r);
    return onSurfaceOf(top, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Rows are counted from the top of the visible list, so a row equals an entry's index only while
// the list is not scrolled. With a line height of 16, row 2 is hit at 2 + 32 + 8 = 42 pixels below
// the list's top edge.
std::optional<display::Headless::Point> ProgramTest::rowPoint(HWND top, int id, int row) {
    constexpr int kListBorder = 2;
    constexpr int kLine = display::Headless::kLineHeight;
    HWND list = top ? GetDlgItem(top, id) : nullptr;
    if (!list) return std::nullopt;
    RECT r;
    GetWindowRect(list, &r);
    return onSurfaceOf(top, (r.left + r.right) / 2, r.top + kListBorder + row * kLine + kLine / 2);
}

std::optional<display::Headless::Point> ProgramTest::listRowPoint(int row) const {
    return rowPoint(mainWindow(), IDC_JOURNAL_LIST, row);
}

void ProgramTest::clickControl(int id) {
    // Tests queue clicks before run() has created any window, so the position is left to a
    // function instead of being computed here.
    display_->clickWhere([this, id] { return centreOf(mainWindow(), id); });
}

void ProgramTest::doubleClickControl(int id) {
    display_->clickWhere([this, id] { return centreOf(mainWindow(), id); }, true);
}

void ProgramTest::clickListEntry(int index, bool twice) {
    display_->clickWhere([this, index] { return listRowPoint(index); }, twice);
}

// Queue this after the step that opens the dialog, since keys go to whatever has the focus.
void ProgramTest::choose(const std::string &path) {
    // Alt+N puts the focus in the file name with its text selected, so the
    // path types over whatever was there.
    alt('n');
    display_->typeText(path);
    enter();
}

void ProgramTest::clickInOpenDialog(int id, bool twice) {
    display_->clickWhere([this, id] { return centreOf(openDialog(), id); }, twice);
}

void ProgramTest::clickOpenListEntry(int id, int row, bool twice) {
    display_->clickWhere([this, id, row] { return rowPoint(openDialog(), id, row); }, twice);
}

void ProgramTest::clickBoxButton(int id) {
    display_->clickWhere([this, id] { return centreOf(boxOnTop(*display_, mainWindow()), id); });
}

void ProgramTest::key(int vk, unsigned char ch, display::KeyModifiers mods) { display_->key(vk, ch, mods); }

void ProgramTest::alt(char letter) {
    unsigned char ch = static_cast<unsigned char>(letter);
    // Virtual key codes of letters are the capital ASCII codes: 'n' is 110 - 97 + 65 = 78, 'N'.
    // Other characters pass unchanged, and the character sent along keeps its case.
    int vk = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
    display_->key(vk, ch, {false, false, true});
}

// ---- Readers --------------------------------------------------------------------------------

HWND ProgramTest::mainWindow() const {
    for (HWND top : user::topLevelWindows()) {
        user::Window *w = user::lookup(top);
        if (w && w->cls && w->cls->name == "ZELVANECLASS") return top;
    }
    return nullptr;
}

std::string ProgramTest::text(int id) const {
    std::vector<char> buffer(kTextMax + 1, '\0');
    GetDlgItemTextA(mainWindow(), id, buffer.data(), kTextMax + 1);
    return buffer.data();
}

bool ProgramTest::enabled(int id) const { return IsWindowEnabled(GetDlgItem(mainWindow(), id)) != FALSE; }

// Gives 0 when nothing has the focus or when it lies outside the main window's direct children, as
// in the open dialog.
int ProgramTest::focusedId() const {
    HWND focus = GetFocus();
    if (!focus || GetParent(focus) != mainWindow()) return 0;
    return GetDlgCtrlID(focus);
}

std::vector<std::string> ProgramTest::listEntries() const { return entriesOf(mainWindow(), IDC_JOURNAL_LIST); }

// LB_GETCURSEL answers -1 when no entry is selected.
int ProgramTest::listSelection() const {
    return static_cast<int>(SendDlgItemMessageA(mainWindow(), IDC_JOURNAL_LIST, LB_GETCURSEL, 0, 0));
}

HWND ProgramTest::openDialog() const {
    for (HWND top : user::topLevelWindows())
        if (isOpenDialog(top) && IsWindowVisible(top)) return top;
    return nullptr;
}

std::string ProgramTest::openDialogTitle() const {
    char buffer[kTextMax + 1] = "";
    GetWindowTextA(openDialog(), buffer, sizeof buffer);
    return buffer;
}

std::string ProgramTest::openDialogText(int id) const {
    std::vector<char> buffer(kTextMax + 1, '\0');
    GetDlgItemTextA(openDialog(), id, buffer.data(), kTextMax + 1);
    return buffer.data();
}

std::vector<std::string> ProgramTest::openDialogList(int id) const { return entriesOf(openDialog(), id); }

int ProgramTest::openDialogSelection(int id) const {
    return static_cast<int>(SendDlgItemMessageA(openDialog(), id, LB_GETCURSEL, 0, 0));
}

int ProgramTest::openDialogFocusId() const {
    HWND focus = GetFocus();
    HWND dialog = openDialog();
    // Without the check for a missing dialog, a focused window that has no parent would match the
    // null dialog.
    if (!focus || !dialog || GetParent(focus) != dialog) return 0;
    return GetDlgCtrlID(focus);
}

bool ProgramTest::messageBoxOpen() const { return boxOnTop(*display_, mainWindow()) != nullptr; }

std::string ProgramTest::messageBoxText() const {
    HWND box = boxOnTop(*display_, mainWindow());
    // An empty result can also mean a box without text; messageBoxOpen tells the two apart.
    if (!box) return std::string();
    user::Window *w = user::lookup(box);
    // The box's text is its static, the first of its children.
    for (HWND child : w->children) {
        user::Window *c = user::lookup(child);
        if (c && c->cls && c->cls->atom == user::kStaticAtom) return c->text;
    }
    return std::string();
}

// ---- Files ------------------------------------------------------------------------------------

void ProgramTest::setExecutablePath(const std::string &path) {
    platform::testing::SetModuleFileName(path.c_str());
}

// The name may lead into a subfolder, but that folder must already exist. The full path comes
// back, ready for choose or writeConfig.
std::string ProgramTest::makeFile(const std::string &name, const std::string &bytes) const {
    std::string path = folder_ + "/" + name;
    writeFile(path, bytes);
    return path;
}

void ProgramTest::writeFile(const std::string &path, const std::string &bytes) {
    // An existing file is emptied in place, so it keeps its permission bits.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "could not write " << path;
}

// A file that is missing or cannot be opened reads as an empty string, just like an empty file.
std::string ProgramTest::readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ProgramTest::exists(const std::string &path) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as not existing, though
    // folderEntries still lists it.
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ProgramTest::folderEntries() const {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder_.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order, and tests compare the whole list. Sorting is by byte:
    // "ZELVANE.$$$" comes before "ZELVANE.CFG", and capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zelvane_test
