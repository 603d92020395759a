// temp_files.cpp: the temp folder and unique temp file names.
#include "kernel/kernel_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// The longest full name GetTempFileNameA hands out: MAX_PATH with its NUL.
constexpr std::size_t kTempNameMax = MAX_PATH - 1;

bool isDirectory(const std::string &path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute form of `path`: a relative temp folder would name another
// place as soon as a started program works in a folder of its own.
std::string absolute(const std::string &path) {
    if (path.empty() || path[0] == '/') return path;
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return std::string();
    std::string full(cwd);
    std::free(cwd);
    if (full.back() != '/') full += '/';
    return full + path;
}

// The number a search for a free name starts at: from the clock, never 0
// (which asks for a fresh name rather than naming one).
unsigned startingNumber() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned n = static_cast<unsigned>((now.tv_sec * 1000u + now.tv_nsec / 1000000) & 0xFFFF);
    return n ? n : 1;
}

std::map<std::string, platform::kernel::FileIdentity> &createdFiles() {
    static std::map<std::string, platform::kernel::FileIdentity> files;
    return files;
}

}  // namespace

bool platform::kernel::CreatedTempFile(const std::string &path, FileIdentity &identity) {
    auto it = createdFiles().find(path);
    if (it == createdFiles().end()) return false;
    identity = it->second;
    return true;
}

void platform::kernel::ForgetTempFile(const std::string &path) { createdFiles().erase(path); }

using namespace platform::kernel;

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string dir = tmpdir ? absolute(tmpdir) : std::string();
    if (!isDirectory(dir)) dir = "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.back() != '/') dir += '/';
    if (!lpBuffer || dir.size() >= nBufferLength) {
        // Too small: the size it would take, NUL included; nothing written.
        return static_cast<DWORD>(dir.size() + 1);
    }
    std::memcpy(lpBuffer, dir.c_str(), dir.size() + 1);
    return static_cast<DWORD>(dir.size());
}

UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                             LPSTR lpTempFileName) {
    if (!lpTempFileName || !lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // On every failure the caller's buffer holds an empty name, never an
    // earlier one that a careless caller might go on to delete.
    lpTempFileName[0] = '\0';
    std::string prefix(lpPrefixString ? lpPrefixString : "");
    if (prefix.size() > 3) prefix.resize(3);
    if (prefix.find('/') != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);  // would leave the folder
        return 0;
    }
    std::string dir(lpPathName);
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    if (dir.size() + prefix.size() + 8 > kTempNameMax) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (TempFileNameFails()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    auto nameFor = [&](unsigned number) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFF);
        return dir + prefix + digits + ".TMP";
    };
    if (uUnique != 0) {
        // A number given by the caller: the name only, no file.
        std::string name = nameFor(uUnique);
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return uUnique & 0xFFFF;
    }
    unsigned number = startingNumber();
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        std::string name = nameFor(number);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The umask may only take bits away; make the mode exactly 0600.
            struct stat st;
            const bool known = fstat(fd, &st) == 0;
            if (!known || (st.st_mode & 07777) != 0600) fchmod(fd, 0600);
            if (known) createdFiles()[name] = FileIdentity{st.st_dev, st.st_ino};
            close(fd);
            std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) {
            SetLastErrorFromErrno(errno, name.c_str());
            return 0;
        }
        number = number == 0xFFFF ? 1 : number + 1;
    }
    SetLastError(ERROR_FILE_EXISTS);  // every name is taken
    return 0;
}
