// process.cpp: starting programs, waiting for them and reading how they
// ended.
//
// CreateProcessA finds the program by the first word of its command line:
// the word as written, then with ".EXE" and ".exe" added when it has no
// extension, first in the folder of our own executable, then in each
// absolute folder of PATH; never in the current directory (a program planted
// there must not run in place of ours). A word that holds a '/' is a path and
// is tried as written, with the same suffixes, and nowhere else.
//
// The child gets the arguments as the C runtime would split the command line,
// stdin from /dev/null, our stdout and stderr (/dev/null where we have none),
// no other descriptor, the default action for every signal we ignore, and no
// blocked signal. It is made by posix_spawn, which does in the child only
// what these need; a program that is found but cannot be executed is
// reported as not started (posix_spawn hands back exec's error), so the call
// returns FALSE instead of a process that dies at once.
#include "kernel/command_line.h"
#include "kernel/kernel_internal.h"
#include "kernel/process_wait.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using platform::kernel::KernelObject;
using platform::kernel::ProcessObject;
using platform::kernel::ProcessState;

// The STARTUPINFOA size of the 32-bit platform, which callers written for it
// pass, besides our own sizeof.
constexpr DWORD kStartupInfoSize32 = 68;

bool isRegularFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool hasExtension(const std::string &word) {
    std::size_t slash = word.rfind('/');
    std::size_t dot = word.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The names one word may stand for in one folder, in the order they are tried.
std::vector<std::string> candidates(const std::string &folder, const std::string &word) {
    std::string base = folder.empty() ? word : (folder.back() == '/' ? folder : folder + '/') + word;
    std::vector<std::string> names{base};
    if (!hasExtension(word)) {
        names.push_back(base + ".EXE");
        names.push_back(base + ".exe");
    }
    return names;
}

std::string currentDirectory() {
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return std::string();
    std::string dir(cwd);
    std::free(cwd);
    return dir;
}

// The program's full path, or empty when no folder holds it.
std::string findProgram(const std::string &word) {
    if (word.empty()) return std::string();
    if (word.find('/') != std::string::npos) {
        for (const std::string &name : candidates("", word)) {
            if (!isRegularFile(name)) continue;
            // The child starts in another folder: a relative path must not
            // change its meaning on the way.
            if (name[0] == '/') return name;
            std::string cwd = currentDirectory();
            return cwd.empty() ? std::string() : cwd + '/' + name;
        }
        return std::string();
    }
    std::vector<std::string> folders;
    // The executable's own folder first.
    std::string self = platform::kernel::ModulePath();
    if (self.find('/') != std::string::npos) folders.push_back(platform::kernel::FolderOf(self));
    if (const char *path = std::getenv("PATH")) {
        std::string list(path);
        std::size_t start = 0;
        for (;;) {
            std::size_t end = list.find(':', start);
            std::string folder = list.substr(start, end == std::string::npos ? end : end - start);
            // Empty and relative entries stand for the current directory.
            if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const std::string &folder : folders)
        for (const std::string &name : candidates(folder, word))
            if (isRegularFile(name)) return name;
    return std::string();
}

// Win32's environment block: NAME=value texts, each NUL-terminated, and one
// more NUL at the end.
std::vector<std::string> environmentFrom(const char *block) {
    std::vector<std::string> entries;
    while (*block) {
        entries.emplace_back(block);
        block += entries.back().size() + 1;
    }
    return entries;
}

// What the child gets besides the program: its folder, its standard
// descriptors and nothing else, its signals at their defaults and unblocked.
// False (errno set) when it cannot be said.
bool childSetup(posix_spawn_file_actions_t &actions, posix_spawnattr_t &attributes, const char *directory) {
    if (directory && posix_spawn_file_actions_addchdir_np(&actions, directory) != 0) return false;
    if (posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) != 0) return false;
    // Were our stdout or stderr closed, the program's first file would take
    // its number, and whatever it prints would land in that file.
    for (int fd = 1; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0) != 0)
            return false;
    if (posix_spawn_file_actions_addclosefrom_np(&actions, 3) != 0) return false;
    // Every signal to its default: an ignored one would stay ignored across
    // exec. posix_spawn's child sets each signal's action once either way,
    // so naming them all costs it nothing and spares asking which we ignore.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    return posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

ProcessState *processFor(HANDLE handle, bool threadAllowed) {
    KernelObject *object = platform::kernel::LookupObject(handle);
    if (!object || !(object->kind == KernelObject::Kind::Process ||
                     (threadAllowed && object->kind == KernelObject::Kind::Thread))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<ProcessObject *>(object)->state.get();
}

void recordEnd(ProcessState &state, int status) {
    state.reaped = true;
    if (WIFEXITED(status)) state.exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status)) state.exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    else state.exitCode = 1;
}

// Collects the program's end if it has come; with `block`, waits for it.
// False when the wait itself failed.
bool collect(ProcessState &state, bool block) {
    if (state.reaped) return true;
    int status = 0;
    for (;;) {
        pid_t got = waitpid(state.pid, &status, block ? 0 : WNOHANG);
        if (got == state.pid) {
            recordEnd(state, status);
            return true;
        }
        if (got == 0) return true;  // still running
        if (errno == EINTR) continue;
        if (errno == ECHILD) {
            // Someone else collected it (SIGCHLD ignored): it has ended, how
            // is no longer known.
            state.reaped = true;
            state.exitCode = 0;
            return true;
        }
        return false;
    }
}

platform::kernel::WaitService waitService = nullptr;

// Hands a wait for a running program to the window layer's service, with a
// descriptor that tells when the program has ended.
void waitThroughService(const ProcessState &state) {
    if (!waitService || state.reaped) return;
    int ended = static_cast<int>(syscall(SYS_pidfd_open, state.pid, 0));
    if (ended < 0) return;  // an older kernel: the plain wait does it
    waitService(ended);
    close(ended);
}

}  // namespace

void platform::kernel::SetWaitService(WaitService service) { waitService = service; }

using namespace platform::kernel;

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES /*lpProcessAttributes*/,
                           LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, BOOL /*bInheritHandles*/,
                           DWORD /*dwCreationFlags*/, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
    if ((!lpApplicationName && !lpCommandLine) || !lpStartupInfo || !lpProcessInformation ||
        (lpStartupInfo->cb != kStartupInfoSize32 && lpStartupInfo->cb != sizeof(STARTUPINFOA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args = platform::SplitCommandLine(lpCommandLine ? lpCommandLine : "");
    std::string program;
    if (lpApplicationName) {
        // Named outright: that file and no search.
        program = lpApplicationName;
        if (!program.empty() && program[0] != '/') {
            std::string cwd = currentDirectory();
            program = cwd.empty() ? std::string() : cwd + '/' + program;
        }
        if (!isRegularFile(program)) program.clear();
        if (args.empty()) args.emplace_back(lpApplicationName);
    } else {
        program = args.empty() ? std::string() : findProgram(args[0]);
    }
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // An empty text, like NULL, keeps our current directory.
    const char *directory = lpCurrentDirectory && *lpCurrentDirectory ? lpCurrentDirectory : nullptr;
    if (directory && !isDirectory(directory)) {
        SetLastError(access(directory, F_OK) == 0 ? kErrorDirectory : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }

    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    std::vector<char *> envp;
    char *const *childEnv = environ;
    if (lpEnvironment) {
        envStrings = environmentFrom(static_cast<const char *>(lpEnvironment));
        for (std::string &entry : envStrings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        childEnv = envp.data();
    }

    ReapOrphans();
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    pid_t pid = -1;
    int error = childSetup(actions, attributes, directory) ? 0 : errno;
    if (!error) error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), childEnv);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error) {
        // Found but not started; nothing is left running.
        SetLastErrorFromErrno(error);
        return FALSE;
    }

    auto state = std::make_shared<ProcessState>();
    state->pid = pid;

    lpProcessInformation->hProcess =
        RegisterObject(std::make_unique<ProcessObject>(KernelObject::Kind::Process, state));
    lpProcessInformation->hThread =
        RegisterObject(std::make_unique<ProcessObject>(KernelObject::Kind::Thread, state));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);  // its main thread's id
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    ProcessState *state = processFor(hHandle, true);
    if (!state) return WAIT_FAILED;
    if (dwMilliseconds == INFINITE) {
        waitThroughService(*state);
        if (!collect(*state, true)) {
            SetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        return WAIT_OBJECT_0;
    }
    // A bounded wait looks in at short intervals until the time is up.
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (!collect(*state, false)) {
            SetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        if (state->reaped) return WAIT_OBJECT_0;
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= dwMilliseconds) return kWaitTimeout;
        struct timespec pause = {0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    ProcessState *state = processFor(hProcess, false);
    if (!state) return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!collect(*state, false)) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    *lpExitCode = state->reaped ? state->exitCode : kStillActive;
    return TRUE;
}
