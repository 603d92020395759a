// handles.cpp: the last error, the table of live kernel objects, and
// CloseHandle for every kind of them.
#include "kernel/kernel_internal.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform::kernel {

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

std::mutex &tableLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> &table() {
    static std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
    return objects;
}

std::vector<pid_t> &orphans() {
    static std::vector<pid_t> pids;
    return pids;
}

// True when the program has ended and has been collected.
bool collectNow(pid_t pid) {
    int status = 0;
    pid_t got;
    do got = waitpid(pid, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    return got == pid || (got < 0 && errno == ECHILD);
}

}  // namespace

void ReapOrphans() {
    std::lock_guard<std::mutex> guard(tableLock());
    std::vector<pid_t> &pids = orphans();
    std::erase_if(pids, collectNow);
}

DWORD Win32ErrorFromErrno(int error) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EIO: return ERROR_WRITE_FAULT;
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EROFS, EISDIR, EBUSY, ...
    }
}

void SetLastErrorFromErrno(int error, const char *path) {
    DWORD code = Win32ErrorFromErrno(error);
    if (code == ERROR_FILE_NOT_FOUND && path) {
        struct stat st;
        if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            code = ERROR_PATH_NOT_FOUND;
    }
    lastError = code;
}

HANDLE RegisterObject(std::unique_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> guard(tableLock());
    table().emplace(handle, std::move(object));
    return handle;
}

KernelObject *LookupObject(HANDLE handle) {
    std::lock_guard<std::mutex> guard(tableLock());
    auto it = table().find(handle);
    if (it == table().end()) {
        lastError = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return it->second.get();
}

std::unique_ptr<KernelObject> UnregisterObject(HANDLE handle) {
    std::lock_guard<std::mutex> guard(tableLock());
    auto it = table().find(handle);
    if (it == table().end()) return nullptr;
    std::unique_ptr<KernelObject> object = std::move(it->second);
    table().erase(it);
    return object;
}

ProcessObject::~ProcessObject() {
    // The last handle of a program that was never waited for: collect it,
    // so that it does not linger as a zombie. Closing a handle does not end
    // a process, so one still running is collected later.
    if (state.use_count() == 1 && !state->reaped && state->pid > 0 && !collectNow(state->pid)) {
        std::lock_guard<std::mutex> guard(tableLock());
        orphans().push_back(state->pid);
    }
}

}  // namespace platform::kernel

using namespace platform::kernel;

DWORD WINAPI GetLastError(void) { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

BOOL WINAPI CloseHandle(HANDLE hObject) {
    std::unique_ptr<KernelObject> object = UnregisterObject(hObject);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->kind == KernelObject::Kind::File) {
        auto *file = static_cast<FileObject *>(object.get());
        // A failed close (a late write error on some file systems) is still a
        // close: the descriptor is gone either way, and must not be retried.
        if (close(file->fd) != 0 && errno != EINTR) {
            SetLastErrorFromErrno(errno);
            return FALSE;
        }
    }
    return TRUE;
}
