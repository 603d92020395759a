// Starting programs: finding them, what they get (arguments, folder,
// descriptors), how their end is reported. The test engine is the program.
#include "kernel_test_support.h"

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <win32.h>

#include "kernel/testing.h"

namespace {

namespace fs = kerneltest::fs;
using kerneltest::EngineRecord;
using kerneltest::Exists;
using kerneltest::ReadRecord;
using kerneltest::ScopedEnv;
using kerneltest::TempDir;
using kerneltest::WriteBytes;

// Starts a real helper program through CreateProcessA and checks what reached it and how its end
// is seen. A test writes a small script, the journal, and names it on the command line. The helper
// can write down its arguments, folder, descriptors, signals and environment in a side file, which
// the test reads once the program has ended. Start launches, Finish waits and closes the handles,
// and RunRecording joins both for the plain recording case. A start that succeeds must be
// finished, or its handles and child process stay behind.
constexpr DWORD kStartupInfoSize32 = 68;
constexpr DWORD kWaitTimeout = 0x102;
constexpr DWORD kStillActive = 259;
// Stands on command lines without quotes, so the path must contain no blank or tab.
const std::string kEngine = ZELVANE_TEST_ENGINE;

// The handles in pi mean something only when ok is true. The error is kept here so that later
// calls cannot overwrite it.
struct Started {
    bool ok = false;
    DWORD error = 0;
    PROCESS_INFORMATION pi{};
};

// cb is a parameter of its own so that a test can state a size other than the structure's real
// one.
Started Start(const std::string &commandLine, const char *workDir = nullptr,
              DWORD cb = kStartupInfoSize32) {
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = cb;
    std::string line = commandLine;  // CreateProcessA may write into it
    Started s;
    s.ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, workDir, &si,
                          &s.pi) != FALSE;
    s.error = GetLastError();
    return s;
}

// Waits for the program's end and closes both handles; its exit code.
DWORD Finish(Started &s) {
    // Both handles must be signalled before the exit code is asked for, as a running program has
    // none yet. The handle values stay in s after closing, so Finish may be called only once for
    // each start.
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(s.pi.hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(s.pi.hProcess, &code));
    EXPECT_TRUE(CloseHandle(s.pi.hProcess));
    EXPECT_TRUE(CloseHandle(s.pi.hThread));
    return code;
}

// Runs a script in the engine found by `program`; the record it wrote (empty
// when it did not start).
EngineRecord RunRecording(const TempDir &dir, const std::string &program,
                          const char *workDir = nullptr) {
    // The script is a single command that names the side file. The program gets the journal and a
    // messages path as its two arguments.
    const std::string journal = dir / "journal", side = dir / "side";
    WriteBytes(journal, "record " + side + "\n");
    // Removes the record of an earlier run, which could otherwise be taken for this one's.
    fs::remove(side);
    Started s = Start(program + " " + journal + " " + dir / "messages", workDir);
    // There are no handles to close here, and the last error is still the one from the failed
    // start, which callers may read.
    if (!s.ok) return EngineRecord{};
    EXPECT_EQ(Finish(s), 0u);
    return ReadRecord(side);
}

// With WNOHANG, waitpid returns 0 while a child runs and its number if one has ended uncollected.
// Only -1 with ECHILD means there is none, so both running and uncollected children make this
// false.
bool NoChildLeft() {
    int status;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Folder names with blanks, tabs, quotes, backslashes and bytes above ASCII have to reach the
// program unchanged. The folder is really created and the journal read from it, so a wrongly split
// line also keeps the script from being found.
TEST(CreateProcessA, HandsTheProgramItsArgumentsAsSplit) {
    TempDir dir;
    struct Case {
        const char *folder;  // the journal's folder under dir
        // A leading quote is not part of the name; it tells the loop to quote the whole journal
        // path.
        const char *written; // how the journal's folder stands on the line
        const char *tail;    // more of the line behind the journal
        std::vector<std::string> more;
    } cases[] = {
        {"plain", "plain", " m", {"m"}},
        {"with blank", "\"with blank", "\" \"m x\"", {"m x"}},
        {"tab\there", "\"tab\there", "\" m", {"m"}},
        {"q\"uote", "q\\\"uote", " m", {"m"}},
        {"back\\slash", "\"back\\slash", "\" m", {"m"}},
        {"\xc3\xa4\xe9\xff", "\xc3\xa4\xe9\xff", " m", {"m"}},
        {"trailing", "trailing", " m \"\" a\\\\\\\"b  c\\\\", {"m", "", "a\\\"b", "c\\\\"}},
    };
    for (const Case &c : cases) {
        const std::string folder = dir / c.folder, side = dir / "side";
        fs::create_directory(folder);
        WriteBytes(folder + "/j", "record " + side + "\n");
        fs::remove(side);
        std::string line = kEngine + " " + dir.path() + "/" + c.written + "/j" + c.tail;
        // The journal's quote opened before the folder closes after "/j".
        if (std::string(c.written).front() == '"') {
            // The quote moves in front of the scratch path, and + 1 skips it in the folder's text.
            // For "with blank" the line becomes the engine, then "<dir>/with blank/j" in quotes,
            // then "m x" in quotes.
            line = kEngine + " \"" + dir.path() + "/" + (c.written + 1) + "/j" + c.tail;
        }
        Started s = Start(line);
        ASSERT_TRUE(s.ok) << line;
        EXPECT_EQ(Finish(s), 0u);
        EngineRecord r = ReadRecord(side);
        std::vector<std::string> args;
        for (int i = 0; i < r.argc(); ++i) args.push_back(r.arg(i));
        // Argument 0 is the program as written on the line.
        std::vector<std::string> expected{kEngine, folder + "/j"};
        // In the last case three backslashes and a quote become one backslash and a literal quote,
        // while the two backslashes at the very end stay two because no quote follows them.
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(args, expected) << line;
    }
}

TEST(CreateProcessA, PassesNoDescriptorButTheStandardThree) {
    TempDir dir;
    // Descriptors of every sort we might hold: plain, inheritable ones too.
    int plain = open((dir / "plain").c_str(), O_CREAT | O_WRONLY, 0600);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // A file opened through our own call must not leak into the program either.
    HANDLE file = CreateFileA((dir / "file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_GE(plain, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EngineRecord r = RunRecording(dir, kEngine);
    EXPECT_EQ(r.get("fds"), "0 1 2");
    // The program reads from /dev/null, not from our own standard input.
    EXPECT_EQ(r.get("stdin"), "/dev/null");
    close(plain);
    close(pipeFds[0]);
    close(pipeFds[1]);
    CloseHandle(file);
    // Without a stderr of ours the program still gets one, so that the
    // first file it opens does not take the number 2.
    int savedErr = dup(2);
    // Frees the number 2, so a descriptor opened during the start could land on it.
    close(2);
    r = RunRecording(dir, kEngine);
    // Put back before the check below, so that a failure can still be printed.
    dup2(savedErr, 2);
    close(savedErr);
    EXPECT_EQ(r.get("fds"), "0 1 2");
}

TEST(CreateProcessA, TheProgramStartsWithEverySignalAtItsDefaultAndNoneBlocked) {
    TempDir dir;
    // What a program of ours may have set up: ignored signals (which exec
    // would keep), a handler of its own (which exec drops), a blocked signal.
    struct sigaction ignore{}, handle{}, savedPipe{}, savedUsr1{}, savedHup{};
    ignore.sa_handler = SIG_IGN;
    handle.sa_handler = [](int) {};
    sigaction(SIGPIPE, &ignore, &savedPipe);
    sigaction(SIGUSR1, &ignore, &savedUsr1);
    sigaction(SIGHUP, &handle, &savedHup);
    sigset_t usr2, savedMask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    // A blocked signal stays blocked across exec, so the start has to clear the mask itself.
    sigprocmask(SIG_BLOCK, &usr2, &savedMask);
    EngineRecord r = RunRecording(dir, kEngine);
    // Mask and handlers are restored before the checks, since later tests run in this same
    // process.
    sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    sigaction(SIGPIPE, &savedPipe, nullptr);
    sigaction(SIGUSR1, &savedUsr1, nullptr);
    sigaction(SIGHUP, &savedHup, nullptr);
    EXPECT_EQ(r.get("ignored"), "");
    EXPECT_EQ(r.get("blocked"), "");
    EXPECT_EQ(r.get("fds"), "0 1 2");
}

TEST(CreateProcessA, StartsTheProgramInTheFolderGiven) {
    TempDir dir;
    fs::create_directory(dir / "work");
    WriteBytes(dir / "file", "x");
    const std::string ours = fs::current_path().string();
    struct Case {
        const char *name;
        std::string workDir;
        // Tells a null folder pointer from an empty string, which workDir alone cannot express.
        bool null;
        bool starts;
        std::string cwd;
        DWORD error;
    } cases[] = {
        {"a folder", dir / "work", false, true, dir / "work", 0},
        {"NULL", "", true, true, ours, 0},
        {"empty text", "", false, true, ours, 0},
        {"missing folder", dir / "missing", false, false, "", ERROR_PATH_NOT_FOUND},
        {"a file", dir / "file", false, false, "", 267 /* ERROR_DIRECTORY */},
    };
    for (const Case &c : cases) {
        const std::string journal = dir / "journal", side = dir / "side";
        WriteBytes(journal, "record " + side + "\n");
        fs::remove(side);
        Started s = Start(kEngine + " " + journal + " m", c.null ? nullptr : c.workDir.c_str());
        EXPECT_EQ(s.ok, c.starts) << c.name;
        if (s.ok) {
            Finish(s);
            EXPECT_EQ(ReadRecord(side).cwd(), c.cwd) << c.name;
        } else {
            EXPECT_EQ(s.error, c.error) << c.name;
            // No side file means that the program did not run in some other folder instead.
            EXPECT_FALSE(Exists(side)) << c.name;
        }
    }
    // A failed start must collect any child it made, as the caller got no handle to wait on.
    EXPECT_TRUE(NoChildLeft());
}

TEST(CreateProcessA, ReportsEveryEndAndItsCode) {
    TempDir dir;
    struct Case {
        const char *script;
        DWORD code;
    } cases[] = {
        {"", 0}, {"exit 0\n", 0}, {"exit 7\n", 7}, {"exit 255\n", 255},
        // Death by a signal is an end like any other: 128 and its number.
        {"signal 9\n", 128 + 9}, {"signal 15\n", 128 + 15}, {"signal 6\n", 128 + 6},
    };
    for (const Case &c : cases) {
        WriteBytes(dir / "journal", c.script);
        Started s = Start(kEngine + " " + dir / "journal" + " m");
        ASSERT_TRUE(s.ok) << c.script;
        EXPECT_NE(s.pi.dwProcessId, 0u);
        // Finish closes each of the two, so they must be separate handles.
        EXPECT_NE(s.pi.hProcess, s.pi.hThread);
        EXPECT_EQ(Finish(s), c.code) << c.script;
    }
    EXPECT_TRUE(NoChildLeft());
}

TEST(WaitForSingleObject, ABoundedWaitTimesOutWhileTheProgramRuns) {
    TempDir dir;
    // The pause has to outlast the two short waits and the query of the exit code below.
    WriteBytes(dir / "journal", "sleep 400\nexit 3\n");
    Started s = Start(kEngine + " " + dir / "journal" + " m");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 0), kWaitTimeout);
    EXPECT_EQ(WaitForSingleObject(s.pi.hThread, 20), kWaitTimeout);
    DWORD code = 0;
    // Asking while the program runs is no error; the call succeeds and gives kStillActive.
    EXPECT_TRUE(GetExitCodeProcess(s.pi.hProcess, &code));
    EXPECT_EQ(code, kStillActive);
    // The long limit is only a guard against hanging; the wait returns as soon as the program
    // ends.
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    // An ended program stays signalled, so waiting again succeeds at once.
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(Finish(s), 3u);
    EXPECT_EQ(WaitForSingleObject(s.pi.hProcess, 0), WAIT_FAILED);  // closed
    EXPECT_FALSE(GetExitCodeProcess(s.pi.hThread, &code));
}

// Lays out folders for the search: "self" as the program's own, "p1" and "p2" for PATH, "cwd" as
// the current directory and "work" as the folder the program is started in. Keeping the last two
// apart shows which one a relative path is taken from.
class ProgramSearch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *f : {"self", "p1", "p2", "cwd", "work"}) fs::create_directory(dir / f);
        // No file of this name is created; the search needs only its folder.
        platform::testing::SetModuleFileName((dir / "self/ZELVANE.EXE").c_str());
        oldCwd = fs::current_path();
        fs::current_path(dir / "cwd");
    }
    void TearDown() override {
        // Must happen before dir is destroyed, or the process would be left in a deleted folder.
        fs::current_path(oldCwd);
        platform::testing::SetModuleFileName(nullptr);
    }
    void Place(const std::string &relative, fs::perms perms = fs::perms::owner_all) {
        fs::create_directories(fs::path(dir / relative).parent_path());
        fs::copy_file(kEngine, dir / relative, fs::copy_options::overwrite_existing);
        // Set after the copy, because copy_file gives the new file the mode of its source.
        fs::permissions(dir / relative, perms);
    }
    TempDir dir;
    fs::path oldCwd;
};

// A bare word is tried in each folder as written, then with .EXE, then with .exe. A word that has
// an extension gets nothing added, so VURN.BIN does not find VURN.BIN.EXE. A word with a slash is
// a path from the current directory and is not searched for.
TEST_F(ProgramSearch, LooksInTheOwnFolderThenPathNeverTheCurrentDirectory) {
    struct Case {
        const char *name;
        std::vector<std::string> files;  // copies of the engine, under dir
        // Empty entries and "." in PATH usually mean the current directory on POSIX systems; here
        // they must be passed over.
        std::string path;                // PATH, with "@" standing for dir
        const char *word;
        const char *runs;  // the copy that must run; nullptr: none is found
    } cases[] = {
        {"own folder first", {"self/VURN.EXE", "p1/VURN.EXE"}, "@/p1", "VURN", "self/VURN.EXE"},
        {"PATH in order", {"p1/VURN.EXE", "p2/VURN.EXE"}, "@/p1:@/p2", "VURN", "p1/VURN.EXE"},
        {"later PATH folder", {"p2/VURN.EXE"}, "@/p1:@/p2", "VURN", "p2/VURN.EXE"},
        {"as written before .EXE", {"p1/VURN.EXE", "p1/VURN"}, "@/p1", "VURN", "p1/VURN"},
        {".exe after .EXE", {"p1/VURN.exe"}, "@/p1", "VURN", "p1/VURN.exe"},
        {"an extension is kept", {"p1/VURN.BIN.EXE"}, "@/p1", "VURN.BIN", nullptr},
        {"named with extension", {"p1/VURN.EXE"}, "@/p1", "VURN.EXE", "p1/VURN.EXE"},
        {"never the current directory", {"cwd/VURN.EXE", "cwd/VURN"}, "::.:cwd:@/p1", "VURN", nullptr},
        {"a path as written", {"cwd/sub/VURN.EXE"}, "@/p1", "./sub/VURN", "cwd/sub/VURN.EXE"},
        {"a path is not searched for", {"p1/sub/VURN.EXE"}, "@/p1", "sub/VURN", nullptr},
        {"not on PATH", {}, "@/p1", "VURN", nullptr},
    };
    for (const Case &c : cases) {
        // Emptied, not replaced: the current directory must stay the same folder.
        for (const char *f : {"self", "p1", "p2", "cwd"})
            for (const auto &entry : fs::directory_iterator(dir / f)) fs::remove_all(entry.path());
        for (const std::string &file : c.files) Place(file);
        std::string path = c.path;
        // Replaces one "@" a round, turning "@/p1:@/p2" into two full paths. It relies on the
        // scratch path having no "@" itself, or the loop would not end.
        for (std::size_t at; (at = path.find('@')) != std::string::npos;)
            path.replace(at, 1, dir.path());
        ScopedEnv env("PATH", path.c_str());
        // Started elsewhere, so that a relative path must mean our folder.
        EngineRecord r = RunRecording(dir, c.word, (dir / "work").c_str());
        if (c.runs) {
            // The side file gives the real path of the copy that ran, while argument 0 stays the
            // word as typed.
            EXPECT_EQ(r.exe(), fs::canonical(dir / c.runs).string()) << c.name;
            EXPECT_EQ(r.arg(0), c.word) << c.name;
        } else {
            // An empty record answers "<missing>", which here means that nothing was started.
            EXPECT_EQ(r.get("argc"), "<missing>") << c.name;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.name;
        }
    }
}

TEST_F(ProgramSearch, AProgramThatCannotBeExecutedIsNotStarted) {
    ScopedEnv env("PATH", (dir / "p1").c_str());
    struct Case {
        const char *name;
        fs::perms perms;
        const char *content;  // nullptr: the engine itself
        // In the last case the file exists and may be executed, but the interpreter in its first
        // line does not exist, so the error is "not found".
        DWORD error;
    } cases[] = {
        {"no execute bit", fs::perms::owner_read | fs::perms::owner_write, nullptr, ERROR_ACCESS_DENIED},
        {"no program inside", fs::perms::owner_all, "just text\n", ERROR_BAD_EXE_FORMAT},
        {"a missing interpreter", fs::perms::owner_all, "#!/no/such/shell\n", ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        Place("p1/VURN.EXE", c.perms);
        // Overwrites the copied engine with text, which needs the write permission that both cases
        // with content grant.
        if (c.content) WriteBytes(dir / "p1/VURN.EXE", c.content);
        fs::permissions(dir / "p1/VURN.EXE", c.perms);
        WriteBytes(dir / "journal", "exit 0\n");
        Started s = Start("VURN " + dir / "journal" + " m");
        EXPECT_FALSE(s.ok) << c.name;
        EXPECT_EQ(s.error, c.error) << c.name;
        // If the failure shows up only in a child process, that child must be collected before
        // CreateProcessA returns.
        EXPECT_TRUE(NoChildLeft()) << c.name;
    }
    // A folder of the program's name is no program: the search goes on.
    fs::remove(dir / "p1/VURN.EXE");
    fs::create_directory(dir / "p1/VURN.EXE");
    Place("p2/VURN.EXE");
    // The slash operator binds before the plus, giving "<dir>/p1:<dir>/p2". This second ScopedEnv
    // is destroyed first, so PATH goes back in two steps to its original value.
    ScopedEnv both("PATH", (dir / "p1:" + dir / "p2").c_str());
    EXPECT_EQ(RunRecording(dir, "VURN").exe(), fs::canonical(dir / "p2/VURN.EXE").string());
}

TEST(CreateProcessA, GivesOurEnvironmentOrTheBlockPassed) {
    TempDir dir;
    ScopedEnv probe("ZELVANE_PROBE", "ours");
    const std::string journal = dir / "journal", side = dir / "side";
    WriteBytes(journal, "record " + side + "\n");
    std::string line = kEngine + " " + journal + " m";
    Started s = Start(line);
    ASSERT_TRUE(s.ok);
    Finish(s);
    // The record keeps the environment as hex, since its entries are separated by NUL bytes.
    EXPECT_NE(kerneltest::FromHex(ReadRecord(side).get("env")).find("ZELVANE_PROBE=ours"), std::string::npos);

    char block[] = "A=1\0B=two words\0";  // and the string's own NUL ends the block
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, block, nullptr, &si, &pi));
    // Wrapped only so that Finish can wait for the program and close the handles.
    Started passed;
    passed.pi = pi;
    Finish(passed);
    // 3 bytes, a NUL and 11 bytes make 15. The length is spelled out because the text would
    // otherwise stop at the NUL. Comparing the whole environment also proves that the block
    // replaces ours and is not added to it.
    EXPECT_EQ(kerneltest::FromHex(ReadRecord(side).get("env")), std::string("A=1\0B=two words", 15));
}

TEST(CreateProcessA, AcceptsBothSizesOfStartupInfo) {
    TempDir dir;
    WriteBytes(dir / "journal", "exit 4\n");
    const std::string line = kEngine + " " + dir / "journal" + " m";
    // The two sizes differ on a 64-bit build, where the structure's pointers and handles are
    // wider.
    for (DWORD cb : {kStartupInfoSize32, static_cast<DWORD>(sizeof(STARTUPINFOA))}) {
        Started s = Start(line, nullptr, cb);
        ASSERT_TRUE(s.ok) << cb;
        EXPECT_EQ(Finish(s), 4u);
    }
    // A size of 0 matches neither and is refused, so there is nothing to finish.
    Started s = Start(line, nullptr, 0);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
