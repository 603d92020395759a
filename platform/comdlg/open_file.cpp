// open_file.cpp: GetOpenFileNameA, the classic open dialog.
//
// The dialog is the layer's own: its template comes from open_dialog.rc,
// the dialog manager makes it, the layer's controls show the folder, and
// IsDialogMessageA gives it the keyboard, on every display alike. Where the
// user asked for the desktop's own chooser and the display has one, that
// chooser is used instead.
//
// The dialog is modal to its owner, which is disabled while it is open. A
// pick that does not fit the caller's buffer, that names a FIFO, a socket
// or a device, or that names no existing file or folder when the flags ask
// for one, is refused: the user is told why in a message box and the
// dialog stays open.
//
// Where the classic dialog lists its drives, ours lists the places a Linux
// desktop's file choosers offer: the home folder, the desktop's Desktop and
// Documents folders, the folder of the last pick, the root and the mounted
// removable volumes, each that exists, by a short name. The field shows the
// place the shown folder lies in; picking one opens it.
//
// Contents: the template and its place, reading a folder, the places, the
// dialog procedure's steps, the procedure, then GetOpenFileNameA.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <win32.h>

#include "comdlg/file_names.h"
#include "comdlg/open_dialog_ids.h"
#include "display/file_chooser.h"
#include "kernel/resources.h"
#include "user/controls/control.h"
#include "user/layer.h"

namespace platform {
// The open dialog's own resources, compiled from open_dialog.rc.
extern const ResourceEntry kOpenDialogResources[];
extern const std::size_t kOpenDialogResourceCount;
}  // namespace platform

namespace {

using comdlg::TypedKind;
using comdlg::TypedName;

// The structure's size as a 32-bit program fills it without the three
// members added last (pvReserved, dwReserved, FlagsEx).
constexpr DWORD kSizeWithoutReserved = OPENFILENAME_SIZE_VERSION_400A;
constexpr const char *kTemplateName = "OPENFILEDIALOG";
constexpr const char *kDefaultTitle = "Open";
// Room left above the client area for the window manager's title bar, so
// that a dialog kept on the screen keeps its title bar there too.
constexpr int kTitleBarAllowance96 = 24;  // pixels at 96 DPI
// Where a template's header keeps x, y, cx and cy (after style, extended
// style and the item count).
constexpr std::size_t kTemplateXOffset = 10;
constexpr const char *kParentFolder = "..";

// ---- The template and its place ---------------------------------------------------

// The dialog's template among the open dialog's own resources.
const platform::ResourceEntry *findTemplate() {
    for (std::size_t i = 0; i < platform::kOpenDialogResourceCount; ++i) {
        const platform::ResourceEntry &entry = platform::kOpenDialogResources[i];
        if (entry.type == 5 && entry.name && std::strcmp(entry.name, kTemplateName) == 0) return &entry;
    }
    return nullptr;
}

short readShort(const std::vector<BYTE> &bytes, std::size_t at) {
    return static_cast<short>(bytes[at] | (bytes[at + 1] << 8));
}

void writeShort(std::vector<BYTE> &bytes, std::size_t at, int value) {
    bytes[at] = static_cast<BYTE>(value & 0xFF);
    bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// The template with its screen position filled in: centred over the
// owner's client area (or the screen's work area), and kept on the screen.
std::vector<BYTE> placedTemplate(const platform::ResourceEntry &entry, user::Window *owner) {
    std::vector<BYTE> bytes(entry.data, entry.data + entry.size);
    user::BaseUnits units = user::dialogBaseUnits();
    if (bytes.size() < kTemplateXOffset + 8 || units.x <= 0 || units.y <= 0) return bytes;
    int width = units.pixelsX(readShort(bytes, kTemplateXOffset + 4));
    int height = units.pixelsY(readShort(bytes, kTemplateXOffset + 6));
    display::Rect screen = display::current().workArea();
    display::Rect over = owner ? display::current().clientOnScreen(owner->surface) : screen;
    int left = over.left + (over.width() - width) / 2;
    int top = over.top + (over.height() - height) / 2;
    left = std::max(std::min(left, screen.right - width), screen.left);
    top = std::max(std::min(top, screen.bottom - height), screen.top + user::scaledPixels(kTitleBarAllowance96));
    writeShort(bytes, kTemplateXOffset, units.unitsX(left));
    writeShort(bytes, kTemplateXOffset + 2, units.unitsY(top));
    return bytes;
}

// ---- Reading a folder ----------------------------------------------------------------

struct FolderListing {
    std::vector<std::string> folders, files;
    bool readable = true;
    int error = 0;  // errno when not readable
};

bool isFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFileNotFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A FIFO, a socket or a device, or a link to one: nothing a journal can be
// read from (a FIFO would be read for ever).
bool isSpecialFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
}

// Whether the path names anything, a link to nowhere included.
bool nameExists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The user's home folder: $HOME, else the one the user database gives;
// empty when neither names one.
std::string homeFolder() {
    const char *home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd *user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : std::string();
}

enum class EntryKind { Folder, File, Neither };

// What a folder's entry is for the lists. A link counts as what it leads
// to; one that leads nowhere (or round in a loop) is listed as a file.
EntryKind kindOf(const std::string &folder, const dirent &entry) {
    switch (entry.d_type) {
    case DT_DIR: return EntryKind::Folder;
    case DT_REG: return EntryKind::File;
    case DT_LNK:
    case DT_UNKNOWN: break;
    default: return EntryKind::Neither;  // a FIFO, a socket, a device
    }
    struct stat st;
    if (stat(comdlg::JoinPath(folder, entry.d_name).c_str(), &st) != 0) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Neither;
}

// The folders and the files matching `patterns` in `folder`, each sorted.
// Names that start with '.' are hidden, and so are FIFOs, sockets and
// devices.
FolderListing readFolder(const std::string &folder, const std::string &patterns) {
    FolderListing out;
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        out.readable = false;
        out.error = errno;
        return out;
    }
    for (;;) {
        errno = 0;
        dirent *entry = readdir(dir);
        if (!entry) break;
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        EntryKind kind = kindOf(folder, *entry);
        if (kind == EntryKind::Folder)
            out.folders.push_back(std::move(name));
        else if (kind == EntryKind::File && comdlg::MatchesAnyPattern(name, patterns))
            out.files.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(out.folders.begin(), out.folders.end(), comdlg::ListsBefore);
    std::sort(out.files.begin(), out.files.end(), comdlg::ListsBefore);
    return out;
}

// ---- The places ------------------------------------------------------------------------

struct Place {
    std::string label, path;
};

// A small text file whole (the mount table, the desktop's folder settings);
// empty when it cannot be read. At most a mebibyte: no such file is larger.
std::string readSmallText(const std::string &path) {
    constexpr std::size_t kMost = 1 << 20;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::istreambuf_iterator<char> it(in), end;
    for (; it != end && text.size() < kMost; ++it) text += *it;
    return text;
}

std::string userName() {
    const char *name = std::getenv("USER");
    if (name && *name) return name;
    const passwd *user = getpwuid(getuid());
    return user && user->pw_name ? user->pw_name : std::string();
}

// The desktop's user-dirs.dirs: in $XDG_CONFIG_HOME when that is an
// absolute path, else in ~/.config.
std::string userDirsFile(const std::string &home) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return comdlg::JoinPath(config, "user-dirs.dirs");
    return comdlg::JoinPath(comdlg::JoinPath(home, ".config"), "user-dirs.dirs");
}

// The places in the order the list shows them; each one that exists, once.
// The last pick is the path the caller starts the dialog with, when it is
// an absolute one.
std::vector<Place> findPlaces(const std::string &lastPick) {
    std::vector<Place> places;
    auto add = [&](const std::string &label, const std::string &path) {
        if (path.empty() || path[0] != '/' || !isFolder(path)) return;
        for (const Place &p : places)
            if (p.path == path) return;
        places.push_back({label, path});
    };
    const std::string home = homeFolder();
    if (!home.empty()) {
        add("Home", comdlg::NormalisePath(home));
        // A folder the settings name, else the usual one in the home folder.
        const std::string config = readSmallText(userDirsFile(home));
        for (const char *name : {"Desktop", "Documents"}) {
            std::string key = name;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
            std::string folder = comdlg::UserDirFromConfig(config, key, home);
            if (folder.empty() && config.find("XDG_" + key + "_DIR") == std::string::npos)
                folder = comdlg::NormalisePath(comdlg::JoinPath(home, name));
            add(name, folder);
        }
    }
    if (!lastPick.empty() && lastPick[0] == '/') {
        const std::string last = comdlg::FolderOf(comdlg::NormalisePath(lastPick));
        add(last == "/" ? "/" : comdlg::NameOf(last), last);
    }
    add("/", "/");
    for (const std::string &volume : comdlg::RemovableMounts(readSmallText("/proc/self/mounts"), userName()))
        add(comdlg::NameOf(volume), volume);
    return places;
}

// The place a folder lies in: the one with the longest path that holds it.
int placeOf(const std::vector<Place> &places, const std::string &folder) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string &path = places[i].path;
        const bool holds = path == "/" || folder == path || folder.compare(0, path.size() + 1, path + "/") == 0;
        if (holds && (best < 0 || path.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = path.size();
        }
    }
    return best;
}

// ---- The dialog's state --------------------------------------------------------------

struct OpenDialog {
    OPENFILENAMEA *ofn = nullptr;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
    std::string folder;        // the folder shown, absolute
    std::string patterns;      // what the file list shows: the filter's, or a typed pattern
    std::string startName;     // the name the dialog starts with in the edit
    std::string startWarning;  // a message to show once the dialog is up
    std::vector<Place> places;  // as the Places list shows them
    bool ended = false;
    BOOL result = FALSE;
};

// The state of a dialog of ours, kept with its window while it runs.
OpenDialog *dialogOf(HWND dlg) { return static_cast<OpenDialog *>(user::controlData(dlg)); }

// A control's whole text, however long.
std::string controlText(HWND dlg, int id) {
    HWND control = GetDlgItem(dlg, id);
    int length = static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int got = GetWindowTextA(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

// An entry of a list box, or an empty text for none.
std::string listText(HWND dlg, int id, int index) {
    LRESULT length = SendDlgItemMessageA(dlg, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessageA(dlg, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The focus in the file name, with all of it selected, ready to be typed over.
void focusFileName(HWND dlg) {
    HWND edit = GetDlgItem(dlg, IDC_OPEN_FILE_NAME);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// Why something cannot be done, in a warning box over the dialog.
void tell(HWND dlg, const OpenDialog &state, const std::string &text) {
    MessageBoxA(dlg, text.c_str(), state.title.c_str(), MB_OK | MB_ICONWARNING);
}

// The text for a folder that cannot be listed, with the reason.
std::string cannotRead(const std::string &folder, int error) {
    std::string why = error == EACCES ? "You may not open this folder." : std::strerror(error);
    return folder + "\r\nThis folder cannot be read.\r\n" + why;
}

// ---- The dialog procedure's steps ---------------------------------------------------------

// Shows `folder`: its path in the label, its sub-folders (with ".." unless
// it is "/") and its files that match the filter. A folder that cannot be
// read shows as empty; the text that says why comes back.
std::string showFolder(HWND dlg, OpenDialog &state, const std::string &folder) {
    state.folder = folder;
    FolderListing listing = readFolder(folder, state.patterns);
    HWND label = GetDlgItem(dlg, IDC_OPEN_FOLDER_PATH);
    RECT labelRect{};
    GetClientRect(label, &labelRect);
    SetWindowTextA(label, comdlg::FitPathToWidth(folder, labelRect.right, user::textWidth).c_str());

    SendDlgItemMessageA(dlg, IDC_OPEN_FOLDER_LIST, LB_RESETCONTENT, 0, 0);
    if (folder != "/")
        SendDlgItemMessageA(dlg, IDC_OPEN_FOLDER_LIST, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(kParentFolder));
    for (const std::string &name : listing.folders)
        SendDlgItemMessageA(dlg, IDC_OPEN_FOLDER_LIST, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageA(dlg, IDC_OPEN_FILE_LIST, LB_RESETCONTENT, 0, 0);
    for (const std::string &name : listing.files)
        SendDlgItemMessageA(dlg, IDC_OPEN_FILE_LIST, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageA(dlg, IDC_OPEN_PLACES, CB_SETCURSEL, static_cast<WPARAM>(placeOf(state.places, folder)), 0);
    return listing.readable ? std::string() : cannotRead(folder, listing.error);
}

// Shows a folder the user asked for, and says so when it cannot be read.
void openFolder(HWND dlg, OpenDialog &state, const std::string &folder) {
    std::string why = showFolder(dlg, state, folder);
    if (!why.empty()) tell(dlg, state, why);
}

// The patterns of the filter at `index`; without filters, every file.
void selectFilter(OpenDialog &state, int index) {
    if (index >= 0 && index < static_cast<int>(state.filters.size()))
        state.patterns = state.filters[static_cast<std::size_t>(index)].second;
    else
        state.patterns = "*";
}

// The text for a path whose folder is not there.
std::string noSuchFolder(const std::string &path) {
    return path + "\r\nThis folder does not exist.\r\nCheck the path and try again.";
}

// Why a pick cannot be taken, or an empty text when it can.
std::string refusal(const std::string &picked, const OPENFILENAMEA &ofn) {
    if (picked.size() > ofn.nMaxFile - 1)
        return "This file name is too long:\r\n" + picked.substr(0, 64) +
               "...\r\nChoose a file whose full name has at most " + std::to_string(ofn.nMaxFile - 1) +
               " characters.";
    std::string folder = comdlg::FolderOf(picked);
    if (folder.empty()) folder = ".";  // a bare name: the current folder
    if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !isFolder(folder))
        return noSuchFolder(picked);
    if (isSpecialFile(picked))
        return picked + "\r\nThis is a device, a pipe or a socket, not a file.\r\nChoose a file.";
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !isFileNotFolder(picked))
        return picked + "\r\nThis file does not exist.\r\nCheck the file name and try again.";
    return std::string();
}

// The structure's out-members for a pick that was taken.
void fillResult(const std::string &picked, OPENFILENAMEA &ofn) {
    std::memcpy(ofn.lpstrFile, picked.c_str(), picked.size() + 1);
    std::size_t start = picked.rfind('/');
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = picked.substr(start);
    ofn.nFileOffset = static_cast<WORD>(start);
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        ofn.nFileExtension = static_cast<WORD>(picked.size());  // at the terminating NUL
    else if (dot + 1 == name.size())
        ofn.nFileExtension = 0;  // a name that ends with '.'
    else
        ofn.nFileExtension = static_cast<WORD>(start + dot + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        std::size_t n = name.size() < ofn.nMaxFileTitle - 1 ? name.size() : ofn.nMaxFileTitle - 1;
        std::memcpy(ofn.lpstrFileTitle, name.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    if (ofn.Flags & OFN_HIDEREADONLY) ofn.Flags &= ~static_cast<DWORD>(OFN_READONLY);
}

// Ends the dialog's loop with its result.
void end(OpenDialog &state, BOOL result) {
    state.ended = true;
    state.result = result;
}

// A file the user picked: taken when the flags allow, else refused with
// the reason, the dialog staying open with the focus in the file name.
void pickFile(HWND dlg, OpenDialog &state, const std::string &path) {
    std::string why = refusal(path, *state.ofn);
    if (!why.empty()) {
        tell(dlg, state, why);
        focusFileName(dlg);
        return;
    }
    fillResult(path, *state.ofn);
    int filter = static_cast<int>(SendDlgItemMessageA(dlg, IDC_OPEN_FILE_TYPE, CB_GETCURSEL, 0, 0));
    if (filter >= 0) state.ofn->nFilterIndex = static_cast<DWORD>(filter + 1);
    end(state, TRUE);
}

// The sub-folder selected in the folder list, or an empty text.
std::string selectedFolder(HWND dlg, const OpenDialog &state) {
    int index = static_cast<int>(SendDlgItemMessageA(dlg, IDC_OPEN_FOLDER_LIST, LB_GETCURSEL, 0, 0));
    if (index < 0) return std::string();
    return comdlg::NormalisePath(comdlg::JoinPath(state.folder, listText(dlg, IDC_OPEN_FOLDER_LIST, index)));
}

// OK, Enter, or a double click on a file: what the file name says. Enter in
// the folder list, or OK with no name, opens the folder selected there.
void onOk(HWND dlg, OpenDialog &state) {
    if (GetFocus() == GetDlgItem(dlg, IDC_OPEN_FOLDER_LIST)) {
        std::string folder = selectedFolder(dlg, state);
        if (!folder.empty()) {
            openFolder(dlg, state, folder);
            return;
        }
    }
    TypedName typed =
        comdlg::ResolveTypedName(state.folder, controlText(dlg, IDC_OPEN_FILE_NAME), homeFolder(), nameExists);
    switch (typed.kind) {
    case TypedKind::Nothing: {
        // No name: the folder selected in the folder list, if any, opens.
        std::string folder = selectedFolder(dlg, state);
        if (!folder.empty()) openFolder(dlg, state, folder);
        return;
    }
    case TypedKind::Pattern:
        if (!isFolder(typed.path)) {
            tell(dlg, state, noSuchFolder(typed.path));
            focusFileName(dlg);
            return;
        }
        state.patterns = typed.pattern;
        openFolder(dlg, state, typed.path);
        SetDlgItemTextA(dlg, IDC_OPEN_FILE_NAME, typed.pattern.c_str());
        focusFileName(dlg);
        return;
    case TypedKind::Path:
        break;
    }
    if (isFolder(typed.path)) {
        SetDlgItemTextA(dlg, IDC_OPEN_FILE_NAME, "");
        openFolder(dlg, state, typed.path);
        focusFileName(dlg);
        return;
    }
    if (typed.folderOnly) {
        tell(dlg, state, noSuchFolder(typed.path));
        focusFileName(dlg);
        return;
    }
    pickFile(dlg, state, typed.path);
}

// The file list: moving in it names the file; a double click takes it.
void onFileList(HWND dlg, OpenDialog &state, int code) {
    if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return;
    int index = static_cast<int>(SendDlgItemMessageA(dlg, IDC_OPEN_FILE_LIST, LB_GETCURSEL, 0, 0));
    if (index < 0) return;
    std::string name = listText(dlg, IDC_OPEN_FILE_LIST, index);
    SetDlgItemTextA(dlg, IDC_OPEN_FILE_NAME, name.c_str());
    if (code == LBN_DBLCLK) pickFile(dlg, state, comdlg::JoinPath(state.folder, name));
}

// The folder list: a double click opens the folder.
void onFolderList(HWND dlg, OpenDialog &state, int code) {
    if (code != LBN_DBLCLK) return;
    std::string folder = selectedFolder(dlg, state);
    if (!folder.empty()) openFolder(dlg, state, folder);
}

// Another type of file: the file list shows the files of that filter.
void onFileType(HWND dlg, OpenDialog &state, int code) {
    if (code != CBN_SELCHANGE) return;
    selectFilter(state, static_cast<int>(SendDlgItemMessageA(dlg, IDC_OPEN_FILE_TYPE, CB_GETCURSEL, 0, 0)));
    openFolder(dlg, state, state.folder);
}

// A place picked from the list (by a click or Enter on the open list, or a
// key on the closed field) opens; keys on the open list only move in it.
void onPlaces(HWND dlg, OpenDialog &state, int code) {
    HWND places = GetDlgItem(dlg, IDC_OPEN_PLACES);
    const bool closed = !SendMessageA(places, CB_GETDROPPEDSTATE, 0, 0);
    const bool picked = code == CBN_SELENDOK || (code == CBN_SELCHANGE && closed);
    if (!picked) return;
    const int index = static_cast<int>(SendMessageA(places, CB_GETCURSEL, 0, 0));
    if (index < 0 || index >= static_cast<int>(state.places.size())) return;
    SetDlgItemTextA(dlg, IDC_OPEN_FILE_NAME, "");
    openFolder(dlg, state, state.places[static_cast<std::size_t>(index)].path);
}

// The process's current folder, or "/" when it cannot be told.
std::string currentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
    return "/";
}

// Where the dialog starts: the folder of the caller's file name when that
// folder exists (the name then goes in the edit), else the initial folder,
// else the current one.
void chooseStart(OpenDialog &state) {
    const OPENFILENAMEA &ofn = *state.ofn;
    std::string initial(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile - 1));
    const std::string cwd = currentFolder();
    std::string base = cwd;
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        std::string given = ofn.lpstrInitialDir;
        std::string dir = comdlg::NormalisePath(given[0] == '/' ? given : comdlg::JoinPath(base, given));
        if (isFolder(dir)) base = dir;
    }
    state.folder = base;
    if (initial.empty()) return;
    std::string whole = comdlg::NormalisePath(initial[0] == '/' ? initial : comdlg::JoinPath(cwd, initial));
    bool namesFolder = initial.find('/') != std::string::npos;
    if (isFolder(whole) && initial.back() == '/') {
        state.folder = whole;
        return;
    }
    if (namesFolder && isFolder(comdlg::FolderOf(whole))) state.folder = comdlg::FolderOf(whole);
    state.startName = comdlg::NameOf(initial.back() == '/' ? initial.substr(0, initial.size() - 1) : initial);
}

// The dialog's first state: title, file types, the start folder and name.
BOOL onInitDialog(HWND dlg, OpenDialog *state) {
    user::setControlData(dlg, state);
    SetWindowTextA(dlg, state->title.c_str());
    for (const auto &[description, patterns] : state->filters)
        SendDlgItemMessageA(dlg, IDC_OPEN_FILE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
    int filter = state->ofn->nFilterIndex > 0 ? static_cast<int>(state->ofn->nFilterIndex) - 1 : 0;
    if (filter >= static_cast<int>(state->filters.size())) filter = 0;
    SendDlgItemMessageA(dlg, IDC_OPEN_FILE_TYPE, CB_SETCURSEL, static_cast<WPARAM>(filter), 0);
    selectFilter(*state, filter);

    chooseStart(*state);
    const OPENFILENAMEA &ofn = *state->ofn;
    state->places = findPlaces(std::string(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile - 1)));
    for (const Place &place : state->places)
        SendDlgItemMessageA(dlg, IDC_OPEN_PLACES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place.label.c_str()));
    state->startWarning = showFolder(dlg, *state, state->folder);
    HWND edit = GetDlgItem(dlg, IDC_OPEN_FILE_NAME);
    SetWindowTextA(edit, state->startName.c_str());
    SendMessageA(edit, EM_SETSEL, 0, -1);
    LRESULT found = SendDlgItemMessageA(dlg, IDC_OPEN_FILE_LIST, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(state->startName.c_str()));
    // The list's search ignores case; only the very name is preselected.
    if (found >= 0 && listText(dlg, IDC_OPEN_FILE_LIST, static_cast<int>(found)) == state->startName)
        SendDlgItemMessageA(dlg, IDC_OPEN_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    return TRUE;  // the focus goes to the first tab stop, the file name
}

// One command of a control or button: one routine each.
void onCommand(HWND dlg, OpenDialog &state, int id, int code) {
    switch (id) {
    case IDOK: onOk(dlg, state); break;
    case IDCANCEL: end(state, FALSE); break;
    case IDC_OPEN_FILE_LIST: onFileList(dlg, state, code); break;
    case IDC_OPEN_FOLDER_LIST: onFolderList(dlg, state, code); break;
    case IDC_OPEN_FILE_TYPE: onFileType(dlg, state, code); break;
    case IDC_OPEN_PLACES: onPlaces(dlg, state, code); break;
    }
}

// ---- The dialog procedure -------------------------------------------------------------------

INT_PTR CALLBACK OpenDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(dlg, reinterpret_cast<OpenDialog *>(lParam));
    case WM_COMMAND:
        if (OpenDialog *state = dialogOf(dlg)) {
            onCommand(dlg, *state, LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The dialog from its template, run until the user ends it.
BOOL runDialog(OPENFILENAMEA &ofn, const std::string &title, user::Window *owner) {
    const platform::ResourceEntry *entry = findTemplate();
    if (!entry) return FALSE;
    OpenDialog state;
    state.ofn = &ofn;
    state.title = title;
    state.filters = comdlg::ParseFilterList(ofn.lpstrFilter);
    std::vector<BYTE> bytes = placedTemplate(*entry, owner);
    HWND ownerHandle = owner ? owner->handle : nullptr;

    HWND dlg = user::createDialogFromTemplate(nullptr, bytes.data(), bytes.size(), ownerHandle, OpenDialogProc,
                                              reinterpret_cast<LPARAM>(&state));
    if (!dlg) return FALSE;
    user::runModal(
        dlg, ownerHandle, [&] { return state.ended; },
        [&] {
            if (state.startWarning.empty()) return;
            tell(dlg, state, state.startWarning);
            focusFileName(dlg);
        });
    return state.ended ? state.result : FALSE;
}

// The program's file types, and the one to show first, as the desktop's
// chooser takes them.
display::FileChoice choiceFor(const OPENFILENAMEA &ofn, const std::string &title, display::SurfaceId owner) {
    display::FileChoice choice;
    choice.owner = owner;
    choice.title = title;
    for (auto &[description, patterns] : comdlg::ParseFilterList(ofn.lpstrFilter))
        choice.types.push_back({std::move(description), std::move(patterns)});
    // 1-based; 0, or one past the list, shows the first, as the dialog does.
    if (ofn.nFilterIndex > 0 && ofn.nFilterIndex <= choice.types.size()) choice.type = ofn.nFilterIndex - 1;
    return choice;
}

// The desktop's own chooser, asked again after each refusal.
BOOL runDesktopChooser(OPENFILENAMEA &ofn, const std::string &title, user::Window *owner, bool &offered) {
    offered = false;
    auto *chooser = dynamic_cast<display::FileChooser *>(&display::current());
    if (!chooser) return FALSE;
    HWND ownerHandle = owner ? owner->handle : nullptr;
    display::FileChoice choice = choiceFor(ofn, title, owner ? owner->surface : display::kNoSurface);
    std::string initialPath(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile - 1));
    BOOL result = FALSE;
    offered = true;
    for (;;) {
        std::string picked;
        choice.initialPath = initialPath;
        auto answer = chooser->chooseFile(choice, picked, choice.type);
        if (answer == display::FileChooser::Answer::NotOffered) offered = false;
        if (answer != display::FileChooser::Answer::Picked) break;
        std::string why = refusal(picked, ofn);
        if (why.empty()) {
            fillResult(picked, ofn);
            if (!choice.types.empty()) ofn.nFilterIndex = static_cast<DWORD>(choice.type + 1);
            result = TRUE;
            break;
        }
        MessageBoxA(ownerHandle, why.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        initialPath = picked;
    }
    return result;
}

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    if (!lpofn) return FALSE;
    // Only the members inside lStructSize are read or written.
    if (lpofn->lStructSize != kSizeWithoutReserved && lpofn->lStructSize != sizeof(OPENFILENAMEA) &&
        lpofn->lStructSize != offsetof(OPENFILENAMEA, pvReserved))
        return FALSE;
    if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) return FALSE;

    std::string title = lpofn->lpstrTitle && *lpofn->lpstrTitle ? lpofn->lpstrTitle : kDefaultTitle;
    user::Window *owner = user::topLevelOf(user::lookup(lpofn->hwndOwner));
    bool offered = false;
    // The owner is disabled once for whichever of the two choosers shows.
    user::ModalOwner modal = user::beginModal(owner ? owner->handle : nullptr);
    BOOL result = runDesktopChooser(*lpofn, title, owner, offered);
    if (!offered) result = runDialog(*lpofn, title, owner);
    user::endModal(modal);
    return result;
}
