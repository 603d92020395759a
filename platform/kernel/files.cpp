// files.cpp: opening, reading, writing, syncing, deleting, renaming and replacing
// files, with the Windows rule that a read-only file (no write bit at all)
// may not be written, replaced or truncated, whoever asks.
//
// What is opened by name is opened without blocking and used only when it
// is a regular file: a FIFO or a device in a file's place is refused like a
// file that may not be opened, and never waited on.
//
// A file opened with no sharing (share mode 0) is held for that handle: a
// second such open, or DeleteFileA, is refused with ERROR_SHARING_VIOLATION
// until the handle is closed, as Windows refuses them. The hold is an
// advisory lock on the open file, so it ends with the process that held it,
// however that ends. Opens that share do not look at it. A file made
// without sharing bears its name only once it is held.
//
// GetFileAttributesA tells a folder, a regular file (read-only or not), and
// anything else (a FIFO, a socket, a device) as FILE_ATTRIBUTE_DEVICE.
#include "kernel/kernel_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isReadOnly(const struct stat &st) { return (st.st_mode & 0222) == 0; }

// Makes a rename lasting: the folder's entry is on the disk once this returns.
bool syncFolder(const std::string &folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc;
    do rc = fsync(fd);
    while (rc != 0 && errno == EINTR);
    int saved = errno;
    close(fd);
    errno = saved;
    return rc == 0;
}

// A write beyond the process's file-size limit fails with EFBIG, which
// WriteFile reports as a full disk, instead of ending the process with
// SIGXFSZ, which Windows has no counterpart of.
void returnFileSizeErrors() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

// Takes the hold of a handle opened without sharing: false when another
// handle holds the file.
bool holdUnshared(int fd) {
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || errno != EWOULDBLOCK;  // a file system without locks holds nothing
}

// A new file for a handle without sharing, made nameless in its folder,
// held, and only then given its name, so that no other handle can come
// between the name's appearing and the hold, as none can on Windows. The
// name is given as O_EXCL would give it: refused (EEXIST) when anything
// stands there, a link to nowhere included. kNotMadeHere, with nothing
// done, where the file system or a missing /proc cannot do it.
constexpr int kNotMadeHere = -2;
int createHeld(const char *path, int accessFlags, mode_t mode) {
    std::string folder = platform::kernel::FolderOf(path);
    int fd;
    do fd = open(folder.c_str(), O_TMPFILE | accessFlags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? kNotMadeHere : -1;
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return fd;
    int saved = errno;
    close(fd);
    errno = saved;
    // Without /proc the nameless file cannot be named.
    return saved == ENOENT && access("/proc/self/fd", F_OK) != 0 ? kNotMadeHere : -1;
}

// Whether the file that `path` names now is the one open as `fd`.
bool sameFile(int fd, const char *path) {
    struct stat open, named;
    return fstat(fd, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Opens the regular file `path` names, never through a link, and holds it
// as an unshared handle would, into `fd` (-1 when it could not be opened,
// and nothing is held then). False, with ERROR_SHARING_VIOLATION set and
// nothing left open, when another handle holds it.
bool holdNamed(const char *path, int &fd) {
    do fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 && (!holdUnshared(fd) || !sameFile(fd, path))) {
        close(fd);
        fd = -1;
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    return true;
}

platform::kernel::FileObject *fileFor(HANDLE handle) {
    using platform::kernel::KernelObject;
    KernelObject *object = platform::kernel::LookupObject(handle);
    if (!object || object->kind != KernelObject::Kind::File) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<platform::kernel::FileObject *>(object);
}

}  // namespace

std::string platform::kernel::FolderOf(const std::string &path) {
    std::string p(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

using namespace platform::kernel;

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                          HANDLE /*hTemplateFile*/) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool reading = (dwDesiredAccess & GENERIC_READ) != 0;
    const bool writing = (dwDesiredAccess & GENERIC_WRITE) != 0;
    // No file of ours ever reaches a started program, and none is waited on.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (reading && writing) flags |= O_RDWR;
    else if (writing) flags |= O_WRONLY;
    else flags |= O_RDONLY;

    bool truncate = false;
    switch (dwCreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT; truncate = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!writing) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        truncate = true;
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }

    // A new file asked to be read-only gets no write bits.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // Whether the file was there matters only where it may be made.
    bool existed = (flags & O_CREAT) && access(lpFileName, F_OK) == 0;

    // Opened without O_TRUNC first, so that a file we must refuse is never
    // emptied on the way; the checks run on what was opened, not on a name.
    // Without blocking, so that a FIFO in a file's place cannot hold the
    // program in open(); a name we made a temp file under is not followed
    // through a link that someone put there since.
    FileIdentity ours;
    const bool ourTempFile = CreatedTempFile(lpFileName, ours);
    if (ourTempFile) flags |= O_NOFOLLOW;
    int fd = kNotMadeHere;
    if (dwCreationDisposition == CREATE_NEW && dwShareMode == 0 && writing)
        fd = createHeld(lpFileName, flags & O_ACCMODE, mode);
    if (fd == kNotMadeHere) {
        do fd = open(lpFileName, flags, mode);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        // A link where our temp file was: the file is not there any more.
        SetLastErrorFromErrno(ourTempFile && errno == ELOOP ? ENOENT : errno, lpFileName);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        SetLastErrorFromErrno(errno);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // Only regular files are files (a FIFO, a device or a folder is
    // refused); our temp file's name holding anything but that very file
    // means the file is gone.
    if ((ourTempFile && (st.st_dev != ours.device || st.st_ino != ours.inode)) || !S_ISREG(st.st_mode)) {
        close(fd);
        SetLastError(ourTempFile ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Reads and writes block from here on; F_SETFL changes no other flag
    // that open() took.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A read-only file takes no writing, even from root.
    bool created = !existed && (flags & O_CREAT);
    if (!created && (writing || truncate) && isReadOnly(st)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (dwShareMode == 0) {
        // Held before anything changes; a file just made must still bear
        // its name once held, or a DeleteFileA came between the two.
        if (!holdUnshared(fd) || (created && !sameFile(fd, lpFileName))) {
            close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (writing) returnFileSizeErrors();
    // CREATE_ALWAYS empties the file even for a handle that only reads.
    bool emptied = !truncate || (writing ? ftruncate(fd, 0) : ::truncate(lpFileName, 0)) == 0;
    if (!emptied) {
        SetLastErrorFromErrno(errno);
        close(fd);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_unique<FileObject>(fd);
    file->readable = reading;
    file->writable = writing;
    HANDLE handle = RegisterObject(std::move(file));
    // Windows reports "it was there already" for the two dispositions that
    // may find or make the file.
    bool reportExisting = existed && (dwCreationDisposition == CREATE_ALWAYS ||
                                      dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? kErrorAlreadyExists : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPVOID lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    FileObject *file = fileFor(hFile);
    if (!file) return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->readable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ssize_t n;
    do n = read(file->fd, lpBuffer, nNumberOfBytesToRead);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // At the end of the file: TRUE with nothing read.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPVOID lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    FileObject *file = fileFor(hFile);
    if (!file) return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!file->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A test may have filled the disk: only so much more goes onto it.
    std::size_t allowed = nNumberOfBytesToWrite;
    long long &budget = WriteBudget();
    bool full = budget >= 0 && static_cast<long long>(allowed) > budget;
    if (full) allowed = static_cast<std::size_t>(budget);

    const char *bytes = static_cast<const char *>(lpBuffer);
    std::size_t done = 0;
    while (done < allowed) {
        ssize_t n = write(file->fd, bytes + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            if (budget >= 0) budget -= static_cast<long long>(done);
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
            SetLastErrorFromErrno(saved);
            return FALSE;
        }
        done += static_cast<std::size_t>(n);
    }
    if (budget >= 0) budget -= static_cast<long long>(done);
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
    if (full) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    FileObject *file = fileFor(hFile);
    if (!file) return FALSE;
    int rc;
    do rc = fsync(file->fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A regular file some handle holds unshared stays; the look holds it in
    // its turn while the name goes, so that no new holder can come between.
    // unlink takes the name away, whatever it holds, and never what a link
    // there points to; only a regular file is opened for the look.
    int fd = -1;
    struct stat named;
    if (lstat(lpFileName, &named) == 0 && S_ISREG(named.st_mode) && !holdNamed(lpFileName, fd))
        return FALSE;
    int rc = unlink(lpFileName);
    int saved = errno;
    if (fd >= 0) close(fd);
    if (rc != 0) {
        SetLastErrorFromErrno(saved == EISDIR ? EACCES : saved, lpFileName);
        return FALSE;
    }
    ForgetTempFile(lpFileName);
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName || !*lpPathName) {
        SetLastError(lpPathName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only an empty folder goes, and a link to a folder is no folder.
    if (rmdir(lpPathName) != 0) {
        SetLastErrorFromErrno(errno == ENOTDIR ? ENOENT : errno, lpPathName);
        return FALSE;
    }
    ForgetTempFile(lpPathName);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    struct stat st;
    if (!lpFileName || !*lpFileName) {
        SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (stat(lpFileName, &st) != 0) {
        SetLastErrorFromErrno(errno, lpFileName);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // A FIFO, a socket or a device: nothing a file may be read from or
    // written to, and nothing to remove in a file's stead.
    if (!S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    return isReadOnly(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

namespace {

// MoveFileExA past its checks of the arguments and of a held source.
BOOL moveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    struct stat to;
    if (lstat(lpNewFileName, &to) == 0) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(kErrorAlreadyExists);
            return FALSE;
        }
        // Neither a folder nor a read-only file is replaced.
        if (S_ISDIR(to.st_mode) || (S_ISREG(to.st_mode) && isReadOnly(to))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    int rc;
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        rc = rename(lpExistingFileName, lpNewFileName);
    } else {
        // Refuse an existing target atomically: one may appear after the look.
        rc = renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) {
            rc = access(lpNewFileName, F_OK) == 0 ? (errno = EEXIST, -1)
                                                   : rename(lpExistingFileName, lpNewFileName);
        }
    }
    if (rc != 0) {
        if (errno == EEXIST) SetLastError(kErrorAlreadyExists);
        else SetLastErrorFromErrno(errno, lpNewFileName);
        return FALSE;
    }
    if (dwFlags & MOVEFILE_WRITE_THROUGH) {
        std::string target = FolderOf(lpNewFileName), source = FolderOf(lpExistingFileName);
        bool synced = syncFolder(target) && (source == target || syncFolder(source));
        if (!synced) {
            SetLastErrorFromErrno(errno);
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName ||
        (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat from;
    if (lstat(lpExistingFileName, &from) != 0) {
        SetLastErrorFromErrno(errno, lpExistingFileName);
        return FALSE;
    }
    // A file some handle holds unshared is not moved while held; the move
    // holds it in its turn until it is done.
    int held = -1;
    if (S_ISREG(from.st_mode) && !holdNamed(lpExistingFileName, held)) return FALSE;
    BOOL moved = moveFile(lpExistingFileName, lpNewFileName, dwFlags);
    if (held >= 0) {
        DWORD error = GetLastError();
        close(held);
        SetLastError(error);
    }
    return moved;
}

// The replacement takes the replaced file's place and its permissions (and
// its group, where the caller may give it), as the replaced file keeps its
// attributes and access rights on Windows; its owner stays the caller. Ours
// always makes the new entry lasting, flag or not: Windows leaves
// REPLACEFILE_WRITE_THROUGH unsupported, and its file system journals the
// rename. No backup file is made.
BOOL WINAPI ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName,
                         LPCSTR lpBackupFileName, DWORD dwReplaceFlags, LPVOID lpExclude,
                         LPVOID lpReserved) {
    if (!lpReplacedFileName || !lpReplacementFileName || !*lpReplacedFileName ||
        !*lpReplacementFileName || lpBackupFileName || lpExclude || lpReserved ||
        (dwReplaceFlags & ~(REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat old;
    if (stat(lpReplacedFileName, &old) != 0) {
        SetLastErrorFromErrno(errno, lpReplacedFileName);
        return FALSE;
    }
    if (!S_ISREG(old.st_mode) || isReadOnly(old)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    int fd;
    do fd = open(lpReplacementFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, lpReplacementFileName);
        return FALSE;
    }
    struct stat fresh;
    if (fstat(fd, &fresh) != 0 || !S_ISREG(fresh.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A replacement some handle holds unshared is still being written; held
    // here in its turn, it is the very file renamed below.
    if (!holdUnshared(fd) || !sameFile(fd, lpReplacementFileName)) {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (fresh.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // A group the caller is no member of stays out of reach: not an error.
    }
    // After the group, whose change may clear the set-group bit.
    int rc = fchmod(fd, old.st_mode & 07777);
    if (rc != 0) {
        int saved = errno;
        close(fd);
        SetLastErrorFromErrno(saved, lpReplacementFileName);
        return FALSE;
    }
    rc = rename(lpReplacementFileName, lpReplacedFileName);
    close(fd);
    if (rc != 0) {
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
        return FALSE;
    }
    std::string target = FolderOf(lpReplacedFileName), source = FolderOf(lpReplacementFileName);
    if (!syncFolder(target) || (source != target && !syncFolder(source))) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
