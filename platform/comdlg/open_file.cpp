// open_file.cpp: GetOpenFileNameA on the display's file chooser.
//
// The dialog is modal to its owner, which is disabled while it is open. A
// pick that does not fit the caller's buffer, or that names no existing
// file or folder when the flags ask for one, is refused as the real dialog
// refuses it: the user is told why in a message box and chooses again.
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include <win32.h>

#include "user/layer.h"

namespace {

// The structure's size as a 32-bit program fills it without the three
// members added last (pvReserved, dwReserved, FlagsEx).
constexpr DWORD kSizeWithoutReserved = OPENFILENAME_SIZE_VERSION_400A;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t nameStart(const std::string &path) {
    std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? 0 : at + 1;
}

bool isFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string &path) {
    std::size_t start = nameStart(path);
    if (start == 0) return true;  // a bare name: the current folder
    std::string folder = path.substr(0, start);
    while (folder.size() > 1 && isSeparator(folder.back())) folder.pop_back();
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a pick cannot be taken, or an empty text when it can.
std::string refusal(const std::string &picked, const OPENFILENAMEA &ofn) {
    if (picked.size() > ofn.nMaxFile - 1)
        return "This file name is too long:\r\n" + picked.substr(0, 64) +
               "...\r\nChoose a file whose full name has at most " + std::to_string(ofn.nMaxFile - 1) +
               " characters.";
    if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folderExists(picked))
        return picked + "\r\nThis folder does not exist.\r\nCheck the path and try again.";
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !isFile(picked))
        return picked + "\r\nThis file does not exist.\r\nCheck the file name and try again.";
    return std::string();
}

void fillResult(const std::string &picked, OPENFILENAMEA &ofn) {
    std::memcpy(ofn.lpstrFile, picked.c_str(), picked.size() + 1);
    std::size_t start = nameStart(picked);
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

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn) {
    if (!lpofn) return FALSE;
    // Only the members inside lStructSize are read or written.
    if (lpofn->lStructSize != kSizeWithoutReserved && lpofn->lStructSize != sizeof(OPENFILENAMEA) &&
        lpofn->lStructSize != offsetof(OPENFILENAMEA, pvReserved))
        return FALSE;
    if (!lpofn->lpstrFile || lpofn->nMaxFile == 0) return FALSE;

    std::size_t initialLength = strnlen(lpofn->lpstrFile, lpofn->nMaxFile - 1);
    std::string initialPath(lpofn->lpstrFile, initialLength);
    std::string title = lpofn->lpstrTitle && *lpofn->lpstrTitle ? lpofn->lpstrTitle : "Open";

    user::Window *owner = user::topLevelOf(user::lookup(lpofn->hwndOwner));
    HWND ownerHandle = owner ? owner->handle : nullptr;
    display::SurfaceId ownerSurface = owner ? owner->surface : display::kNoSurface;

    user::ModalOwner modal = user::beginModal(ownerHandle);
    BOOL result = FALSE;
    for (;;) {
        std::string picked;
        if (!display::current().chooseFile(ownerSurface, title, initialPath, picked)) break;
        std::string why = refusal(picked, *lpofn);
        if (why.empty()) {
            fillResult(picked, *lpofn);
            result = TRUE;
            break;
        }
        MessageBoxA(ownerHandle, why.c_str(), title.c_str(), MB_OK);
        // The chooser opens again on the refused pick, as the dialog stays
        // open on it. A long one is shown as it was typed.
        initialPath = picked;
    }
    user::endModal(modal);
    return result;
}
