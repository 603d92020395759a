// module.cpp: the program's own module (its executable's path and handle)
// and the start-up information it was given.
#include "kernel/ascii_text.h"
#include "kernel/kernel_internal.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

namespace platform::kernel {

namespace {

// The module handle only has to be stable, non-null and ours.
char moduleAnchor;

std::string readExecutableLink() {
    std::string path(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

// Read once: the module's path is where it was started from, as Windows
// keeps it, and every program search (each Post) asks for it.
std::string ModulePath() {
    if (ModulePathOverride()) return *ModulePathOverride();
    static std::string path;
    if (path.empty()) path = readExecutableLink();
    return path;
}

}  // namespace platform::kernel

using namespace platform::kernel;

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule && hModule != GetModuleHandleA(nullptr)) {
        SetLastError(kErrorModNotFound);
        return 0;
    }
    std::string path = ModulePath();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (nSize == 0 || !lpFilename) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= nSize) {
        // Too long: as much as fits with its NUL, and the buffer's size.
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    HMODULE self = reinterpret_cast<HMODULE>(&moduleAnchor);
    if (!lpModuleName) return self;
    // The one module there is, asked for by its file name.
    std::string path = ModulePath();
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (platform::SameTextIgnoringCase(base, lpModuleName)) return self;
    SetLastError(kErrorModNotFound);
    return nullptr;
}

void WINAPI GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo) {
    // Nobody who starts us here prescribes a window position, size or show
    // state: no STARTF_USESHOWWINDOW, so the program shows SW_SHOWDEFAULT.
    std::memset(lpStartupInfo, 0, sizeof *lpStartupInfo);
    lpStartupInfo->cb = sizeof *lpStartupInfo;
}
