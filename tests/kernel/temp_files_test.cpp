// The temp folder and unique temp file names.
#include "kernel_test_support.h"

#include <functional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <win32.h>

#include "kernel/testing.h"

namespace {

using kerneltest::Exists;
using kerneltest::ReadBytes;
using kerneltest::ScopedEnv;
using kerneltest::TempDir;
using kerneltest::WriteBytes;

std::string TempPath() {
    char buffer[MAX_PATH + 1];
    // On success the returned length leaves out the NUL, hence the comparison with strlen.
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

bool IsEmptyFolder(const std::string &path) {
    return kerneltest::fs::is_directory(path) && kerneltest::fs::is_empty(path);
}

TEST(GetTempPathA, TakesTmpdirWhenItIsAFolderElseTmp) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    // The "rel" case is resolved against the working directory, so the test has to stand in its
    // own folder while the cases run.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    mkdir((dir / "rel").c_str(), 0700);
    struct Case {
        // Keeps a TMPDIR that is not set apart from one set to an empty string; both fall back to
        // "/tmp/".
        bool set;
        std::string tmpdir;
        std::string expected;
    } cases[] = {
        {false, "", "/tmp/"},
        {true, "", "/tmp/"},
        {true, dir.path(), dir.path() + "/"},
        {true, dir.path() + "//", dir.path() + "/"},
        {true, dir / "missing", "/tmp/"},
        {true, dir / "file", "/tmp/"},
        // A started program works elsewhere: the folder comes back absolute.
        {true, "rel", dir / "rel/"},
    };
    for (const Case &c : cases) {
        ScopedEnv env("TMPDIR", c.set ? c.tmpdir.c_str() : nullptr);
        EXPECT_EQ(TempPath(), c.expected) << (c.set ? c.tmpdir : "(unset)");
    }
    // The working directory belongs to the whole process, so it is moved out of the temporary
    // folder before the test ends.
    ASSERT_EQ(chdir("/"), 0);
}

TEST(GetTempPathA, TooSmallABufferGetsTheSizeNeededAndNothingWritten) {
    TempDir dir;
    ScopedEnv env("TMPDIR", dir.path().c_str());
    // The size needed counts the NUL, unlike the length returned on success. A path of 15
    // characters needs 15 + 1 + 1 = 17, while a call that fits returns 16.
    const DWORD needed = static_cast<DWORD>(dir.path().size() + 2);  // "/" and NUL
    char buffer[8] = "unused";
    // The call is told of 4 bytes although the array has 8, so a partial write would stay inside
    // the array and spoil the text checked next.
    EXPECT_EQ(GetTempPathA(4, buffer), needed);
    EXPECT_STREQ(buffer, "unused");
}

TEST(GetTempFileNameA, MakesAPrivateEmptyFileUnderAFreshName) {
    TempDir dir;
    // With the umask cleared, a file requested with mode 0666 would really show 0666 and fail the
    // check below; a usual umask could hide part of that.
    mode_t old = umask(0);  // the mode must not depend on the umask
    struct Case {
        // At most three characters of the prefix reach the name: "abcdef" gives "abc", and an
        // empty prefix leaves just the digits.
        const char *prefix;
        const char *shown;
    } cases[] = {{"qlf", "qlf"}, {"abcdef", "abc"}, {"q", "q"}, {"", ""}};
    for (const Case &c : cases) {
        // Both spellings of the folder must give the same name, with a single slash before the
        // prefix.
        for (const std::string &folder : {dir.path(), dir.path() + "/"}) {
            char name[MAX_PATH];
            UINT number = GetTempFileNameA(folder.c_str(), c.prefix, 0, name);
            ASSERT_NE(number, 0u) << c.prefix;
            std::smatch m;
            std::string text(name);
            ASSERT_TRUE(std::regex_match(text, m, std::regex(dir.path() + "/" + c.shown + "([0-9A-F]{4})\\.TMP")))
                << text;
            // The returned number is the one in the name: the digits 1A2B would go with a return
            // value of 0x1A2B, or 6699.
            EXPECT_EQ(std::stoul(m[1], nullptr, 16), number) << text;
            struct stat st;
            ASSERT_EQ(stat(name, &st), 0) << text;
            EXPECT_EQ(st.st_size, 0) << text;
            // The mask drops the file type bits and keeps the special bits along with the
            // permissions, so a stray setuid bit would fail too.
            EXPECT_EQ(st.st_mode & 07777, 0600u) << text;
            EXPECT_TRUE(S_ISREG(st.st_mode));
        }
    }
    umask(old);
}

TEST(GetTempFileNameA, NeverReusesOrTouchesAnExistingFile) {
    TempDir dir;
    // Many in a row within the same moment, none deleted: each call must
    // step past the names already taken, and leave their files alone.
    std::set<std::string> names;
    for (int i = 0; i < 64; ++i) {
        char name[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(dir.path().c_str(), "qlf", 0, name), 0u);
        // insert reports false in second when the name was already in the set, which catches a
        // name handed out twice.
        EXPECT_TRUE(names.insert(name).second) << name;
        WriteBytes(name, "kept " + std::to_string(i));
    }
    std::set<std::string> contents;
    for (const std::string &name : names) contents.insert(ReadBytes(name));
    // The files hold "kept 0" to "kept 63". Had a name been reused, the later text would have
    // replaced the earlier one and fewer than 64 would remain.
    EXPECT_EQ(contents.size(), 64u);
}

TEST(GetTempFileNameA, AGivenNumberNamesAFileWithoutMakingIt) {
    TempDir dir;
    char name[MAX_PATH];
    // A number other than zero is used as given, in upper-case hex, with no search for a free name
    // and no file created.
    EXPECT_EQ(GetTempFileNameA(dir.path().c_str(), "qlf", 0x1a2b, name), 0x1a2bu);
    EXPECT_EQ(std::string(name), dir / "qlf1A2B.TMP");
    EXPECT_TRUE(IsEmptyFolder(dir.path()));
}

TEST(GetTempFileNameA, FailsWithNothingMadeAndNoNameLeft) {
    TempDir dir;
    const std::string missing = dir / "missing";
    // A folder whose names would come out at 260 characters, one too many.
    const std::string deep = dir / std::string(MAX_PATH - 12 - dir.path().size() - 1, 'd');
    // The 12 is "/" (1), "qlf" (3), four hex digits and ".TMP" (4). With a temporary path of 20
    // characters, 260 - 12 - 20 - 1 = 227 letters make a folder of 248, and 248 + 12 = 260.
    // MAX_PATH has to cover the NUL as well, so 259 is the longest name that fits.
    ASSERT_EQ(deep.size() + 12, static_cast<std::size_t>(MAX_PATH));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    struct Case {
        const char *what;
        std::string folder;
        const char *prefix;
        // Makes the platform layer refuse to create the file in a folder that is otherwise usable,
        // so the error can be tested without changing permissions.
        bool seamFails;
        DWORD error;
    } cases[] = {
        {"missing folder", missing, "qlf", false, ERROR_PATH_NOT_FOUND},
        {"name of 260 characters", deep, "qlf", false, ERROR_FILENAME_EXCED_RANGE},
        {"prefix leaving the folder", dir.path(), "../", false, ERROR_INVALID_PARAMETER},
        {"folder refuses names", dir.path(), "qlf", true, ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        platform::testing::SetTempFileNameFails(c.seamFails);
        // The buffer starts with a plausible name, so a failed call that leaves it alone is told
        // from one that empties it.
        char name[MAX_PATH] = "/an/earlier/name";
        EXPECT_EQ(GetTempFileNameA(c.folder.c_str(), c.prefix, 0, name), 0u) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_STREQ(name, "") << c.what;
        // The switch is global, so it is reset before the next case and before the successful call
        // at the end.
        platform::testing::SetTempFileNameFails(false);
    }
    EXPECT_FALSE(Exists(missing));
    EXPECT_TRUE(IsEmptyFolder(deep));
    // The one entry allowed is the long folder made above. The count has to come before the
    // shorter folder is created, which would make it two.
    EXPECT_EQ(std::distance(kerneltest::fs::directory_iterator(dir.path()),
                            kerneltest::fs::directory_iterator()),
              1);
    // One character less fits exactly.
    const std::string fits = deep.substr(0, deep.size() - 1);
    // Now the folder has 247 characters and the name 247 + 12 = 259, which with its NUL fills the
    // 260 bytes exactly.
    ASSERT_EQ(mkdir(fits.c_str(), 0700), 0);
    char name[MAX_PATH];
    EXPECT_NE(GetTempFileNameA(fits.c_str(), "qlf", 0, name), 0u);
    EXPECT_EQ(std::strlen(name), static_cast<std::size_t>(MAX_PATH - 1));
}

// A started program is handed the name and may put anything there; the name
// opens only while it holds the very file made for it, and deleting it
// takes away what stands there, never what a link points to.
TEST(GetTempFileNameA, ItsNameOpensOnlyWhileItHoldsTheFileMade) {
    TempDir dir;
    WriteBytes(dir / "other", "not ours");
    struct Case {
        const char *name;
        std::function<void(const std::string &)> replace;  // empty: left as made
        bool opens;
    } cases[] = {
        {"the file made", {}, true},
        {"a link to another file", [&](const std::string &p) { unlink(p.c_str()); symlink((dir / "other").c_str(), p.c_str()); }, false},
        {"another file renamed over it", [&](const std::string &p) {
             WriteBytes(dir / "swap", "swapped");
             // The result is a regular file under the right name, so neither the name nor the file
             // type is enough to tell it from the one made.
             rename((dir / "swap").c_str(), p.c_str());
         }, false},
        {"a FIFO", [](const std::string &p) { unlink(p.c_str()); mkfifo(p.c_str(), 0600); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char name[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(dir.path().c_str(), "qlf", 0, name), 0u);
        if (c.replace) c.replace(name);
        HANDLE h = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) {
            char byte;
            // Starts at a value other than zero, so the 0 checked below must have been written by
            // ReadFile: at the end of a file it succeeds and reports no bytes.
            DWORD got = 5;
            EXPECT_TRUE(ReadFile(h, &byte, 1, &got, nullptr));
            EXPECT_EQ(got, 0u);  // empty, as made
            CloseHandle(h);
        } else {
            // A replaced file is reported as if it were not there, rather than as access denied.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        }
        // Deletion has to work in the refused cases too, or whatever was put in place of the file
        // would stay behind.
        EXPECT_TRUE(DeleteFileA(name));
        EXPECT_FALSE(Exists(name));
    }
    // Checked after the loop because the link case has by then been opened and deleted; following
    // the link in DeleteFileA would have removed this file.
    EXPECT_EQ(ReadBytes(dir / "other"), "not ours");
}

}  // namespace
