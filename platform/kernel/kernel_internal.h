// kernel_internal.h: what the kernel's source files share and nobody else
// sees: the handle objects behind HANDLE, the last-error slot's helpers, and
// the Win32 values that win32.h does not declare because the program never
// names them.
#pragma once

#include <win32.h>

#include <sys/types.h>

#include <memory>
#include <string>

namespace platform::kernel {

// Win32 values the layer returns but the program never names.
constexpr DWORD kWaitTimeout = 0x00000102;             // WAIT_TIMEOUT
constexpr DWORD kStillActive = 259;                    // STILL_ACTIVE
constexpr DWORD kErrorAlreadyExists = 183;             // ERROR_ALREADY_EXISTS
constexpr DWORD kErrorDirectory = 267;                 // ERROR_DIRECTORY
constexpr DWORD kErrorModNotFound = 126;               // ERROR_MOD_NOT_FOUND
constexpr DWORD kErrorResourceTypeNotFound = 1813;     // ERROR_RESOURCE_TYPE_NOT_FOUND
constexpr DWORD kErrorResourceNameNotFound = 1814;     // ERROR_RESOURCE_NAME_NOT_FOUND

// The Win32 code for an errno value.
DWORD Win32ErrorFromErrno(int error);
// Sets the last error from errno; for a missing file, tells a missing folder
// (ERROR_PATH_NOT_FOUND) from a missing name in a folder that exists.
void SetLastErrorFromErrno(int error, const char *path = nullptr);

// ---- Paths (files.cpp) ------------------------------------------------------
// The folder part of a path, trailing separators aside: "." when the path
// names no folder, "/" for a name in the root.
std::string FolderOf(const std::string &path);

// ---- Temp files this process made (temp_files.cpp) ------------------------------
// GetTempFileNameA remembers the file it created under each name, so that
// the name is opened later only while it still holds that very file: another
// program given the name (a started engine) may have put a link, a FIFO or a
// folder in its place.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};
// Whether `path` is a name GetTempFileNameA created a file under; its
// identity then.
bool CreatedTempFile(const std::string &path, FileIdentity &identity);
// The name is gone (deleted): it no longer stands for our file.
void ForgetTempFile(const std::string &path);

// ---- Handles ----------------------------------------------------------------
// A HANDLE is the address of one of these; the table of live objects lets a
// stale or foreign handle be refused instead of followed.
struct KernelObject {
    enum class Kind { File, Process, Thread };
    explicit KernelObject(Kind k) : kind(k) {}
    virtual ~KernelObject() = default;
    const Kind kind;
};

struct FileObject : KernelObject {
    explicit FileObject(int descriptor) : KernelObject(Kind::File), fd(descriptor) {}
    int fd;
    bool readable = false;
    bool writable = false;
};

// One started program, shared by its process and its thread handle.
struct ProcessState {
    pid_t pid = -1;
    bool reaped = false;
    DWORD exitCode = kStillActive;
};

struct ProcessObject : KernelObject {
    ProcessObject(Kind k, std::shared_ptr<ProcessState> s) : KernelObject(k), state(std::move(s)) {}
    ~ProcessObject() override;
    std::shared_ptr<ProcessState> state;
};

// Programs whose last handle was closed while they still ran: collected
// without waiting whenever another program is started.
void ReapOrphans();

HANDLE RegisterObject(std::unique_ptr<KernelObject> object);
// The live object behind a handle, or nullptr (last error ERROR_INVALID_HANDLE).
KernelObject *LookupObject(HANDLE handle);
// Takes the object out of the table; nullptr when the handle is not live.
std::unique_ptr<KernelObject> UnregisterObject(HANDLE handle);

// ---- Module ----------------------------------------------------------------------
// The executable's full path, as GetModuleFileNameA reports it (test seam
// included); empty when it cannot be found.
std::string ModulePath();

// ---- Test seam state (testing.cpp) ----------------------------------------------
// How many more bytes WriteFile may write before the disk is "full"; negative
// when there is no limit.
long long &WriteBudget();
bool &TempFileNameFails();
std::string *&ModulePathOverride();

}  // namespace platform::kernel
