// Opening, writing, renaming, replacing and deleting files, with the read-only rule and
// the full-disk seam.
#include "kernel_test_support.h"

#include <algorithm>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <win32.h>

#include "kernel/testing.h"

#include <functional>

namespace {

using kerneltest::Exists;
using kerneltest::ReadBytes;
using kerneltest::TempDir;
using kerneltest::WriteBytes;

// This code turns up in two ways below: as the last error after CreateFileA succeeds with
// CREATE_ALWAYS or OPEN_ALWAYS on a file that is there, and as the reason MoveFileExA fails when
// it was not asked to replace. Seeing it does not by itself mean that a call failed.
constexpr DWORD kAlreadyExists = 183;  // ERROR_ALREADY_EXISTS

// The count is collected in a local that starts at 0 and is copied out whether or not the call
// succeeded, because a write can fail after part of the bytes went through. The full-disk test
// depends on that. Callers that only want success or failure leave the pointer out.
bool Write(HANDLE h, const std::string &bytes, DWORD *written = nullptr) {
    DWORD n = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    if (written) *written = n;
    return ok != FALSE;
}

// The rows pair a disposition with a present or missing file. The bytes left after writing "new"
// tell whether the file was kept or emptied, which the handle alone would not show.
TEST(CreateFileA, EachDispositionFindsMakesOrEmptiesTheFile) {
    struct Case {
        const char *name;
        DWORD disposition;
        bool exists;       // "oldtext" is there before the call
        bool opens;
        DWORD error;       // after the call
        const char *after; // the file's bytes after writing "new"; nullptr: no file
    } cases[] = {
        {"CREATE_NEW, missing", CREATE_NEW, false, true, ERROR_SUCCESS, "new"},
        {"CREATE_NEW, present", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "oldtext"},
        {"CREATE_ALWAYS, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, "new"},
        {"CREATE_ALWAYS, present", CREATE_ALWAYS, true, true, kAlreadyExists, "new"},
        {"OPEN_EXISTING, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"OPEN_EXISTING, present", OPEN_EXISTING, true, true, ERROR_SUCCESS, "newtext"},
        {"OPEN_ALWAYS, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, "new"},
        {"OPEN_ALWAYS, present", OPEN_ALWAYS, true, true, kAlreadyExists, "newtext"},
        {"TRUNCATE_EXISTING, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"TRUNCATE_EXISTING, present", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, "new"},
        {"no such disposition", 77, true, false, ERROR_INVALID_PARAMETER, "oldtext"},
    };
    // Reading only, CREATE_ALWAYS still empties the file.
    {
        // This case stands outside the table because a GENERIC_READ handle cannot take the "new"
        // that the table writes. The emptied file is read back directly instead.
        TempDir dir;
        WriteBytes(dir / "f", "oldtext");
        HANDLE h = CreateFileA((dir / "f").c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        EXPECT_EQ(ReadBytes(dir / "f"), "");
    }
    for (const Case &c : cases) {
        TempDir dir;
        const std::string path = dir / "f";
        if (c.exists) WriteBytes(path, "oldtext");
        // A value that no row expects is planted first. The rows expecting ERROR_SUCCESS therefore
        // pass only if CreateFileA itself resets the last error on success, not merely if it
        // leaves it alone.
        SetLastError(12345);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name;
        // The last error has to be read here, before Write and CloseHandle run, since those calls
        // may set it themselves.
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        if (h != INVALID_HANDLE_VALUE) {
            // Writing starts at offset 0. Over a kept "oldtext" the three bytes replace "old" and
            // leave "text", giving "newtext"; in an emptied or fresh file they give just "new".
            EXPECT_TRUE(Write(h, "new")) << c.name;
            EXPECT_TRUE(CloseHandle(h)) << c.name;
        }
        if (c.after) {
            EXPECT_EQ(ReadBytes(path), c.after) << c.name;
        } else {
            EXPECT_FALSE(Exists(path)) << c.name;
        }
    }
}

// A missing last component is ERROR_FILE_NOT_FOUND, while a missing folder on the way to it is
// ERROR_PATH_NOT_FOUND. An existing folder is ERROR_ACCESS_DENIED, even for OPEN_ALWAYS, which
// could otherwise create what it does not find.
TEST(CreateFileA, NeitherAFolderNorAMissingFolderOpens) {
    TempDir dir;
    struct Case {
        std::string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {dir / "gone/f", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {dir / "gone/f", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {dir / "f", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {dir.path(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {dir.path(), GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        HANDLE h = CreateFileA(c.path.c_str(), c.access, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // CREATE_ALWAYS makes a file but never the folders leading to it, so the first row must leave
    // nothing behind.
    EXPECT_FALSE(Exists(dir / "gone"));
}

// No write bit at all makes a file read-only, and that holds for root too.
TEST(ReadOnlyFile, IsNeverWrittenReplacedOrEmptied) {
    // None of these modes has a bit of 0222 set. 0555 shows that execute bits do not count as
    // writable, and 0000 that missing read bits add no other attribute.
    for (mode_t mode : {0444, 0400, 0555, 0000}) {
        TempDir dir;
        const std::string path = dir / "ro", other = dir / "other";
        WriteBytes(path, "precious");
        WriteBytes(other, "intruder");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) << mode;
        // CREATE_NEW is left out because it refuses an existing file with ERROR_FILE_EXISTS,
        // whatever the file's rights are.
        for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
            for (DWORD access : {GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE}) {
                HANDLE h = CreateFileA(path.c_str(), access, 0, nullptr, disposition, 0, nullptr);
                EXPECT_EQ(h, INVALID_HANDLE_VALUE) << mode << " " << disposition;
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << mode;
            }
        }
        // A POSIX rename asks for rights on the folder, not on the file being replaced, so the
        // system would let this through. The refusal has to come from a check of the target's mode
        // made before the rename.
        EXPECT_FALSE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) << mode;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << mode;
        EXPECT_FALSE(ReplaceFileA(path.c_str(), other.c_str(), nullptr, 0, nullptr, nullptr)) << mode;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << mode;
        EXPECT_EQ(ReadBytes(path), "precious") << mode;
        // A refused replacement must leave the source under its own name too, so that its content
        // is not lost along with the attempt.
        EXPECT_EQ(ReadBytes(other), "intruder") << mode;
        // Reading is still allowed (as root even with mode 0).
        if (mode & 0444 || geteuid() == 0) {
            HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << mode;
            EXPECT_FALSE(Write(h, "x")) << mode;  // a read handle takes no bytes
            CloseHandle(h);
        }
    }
}

// The three attribute values are compared for equality, not as bits, so a result carrying an
// additional flag would fail as well.
TEST(GetFileAttributesA, TellsFilesFoldersAndWhatIsMissing) {
    TempDir dir;
    WriteBytes(dir / "w", "x");
    chmod((dir / "w").c_str(), 0200);  // one write bit is enough to be writable
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {dir / "w", FILE_ATTRIBUTE_NORMAL, 0},
        {dir.path(), FILE_ATTRIBUTE_DIRECTORY, 0},
        // Neither a file nor a folder: nothing to read, write or remove as a file.
        {dir / "fifo", FILE_ATTRIBUTE_DEVICE, 0},
        {"/dev/null", FILE_ATTRIBUTE_DEVICE, 0},
        {dir / "none", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {dir / "none/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
        // A 0 in the error column means that the last error is not looked at. Only the rows that
        // return INVALID_FILE_ATTRIBUTES pin it down.
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
}

TEST(WriteFile, FailsOnAFullDiskWithWhatFitWritten) {
    TempDir dir;
    const std::string path = dir / "f";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The limit is a total over successive writes, not a limit for one call. Of the 8 bytes, "abc"
    // uses 3 and leaves 5 for the next write.
    platform::testing::FailWritesAfter(8);
    DWORD written = 99;
    EXPECT_TRUE(Write(h, "abc", &written));
    EXPECT_EQ(written, 3u);
    // Only "defgh" of these eight bytes still fits. The call fails, yet it reports the 5 bytes
    // that reached the file, so a caller can tell a partial write from none.
    EXPECT_FALSE(Write(h, "defghijk", &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(written, 5u);
    // The allowance is now used up, so even a single byte fails, with a count of 0.
    EXPECT_FALSE(Write(h, "l", &written));
    EXPECT_EQ(written, 0u);
    // The seam stays in force until it is switched off, and has to be off before the next write.
    // The handle itself outlives the failures: "!" lands at offset 8, right behind the bytes that
    // fitted.
    platform::testing::StopFailingWrites();
    EXPECT_TRUE(Write(h, "!"));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadBytes(path), "abcdefgh!");
}

// The rows vary what stands at the target and the flags. A move that is refused must leave both
// ends as they were, and one that succeeds must leave nothing under the old name.
TEST(MoveFileExA, ReplacesOnlyWhenAskedAndNeverAFolder) {
    struct Case {
        const char *name;
        bool targetIsFolder;
        bool targetExists;
        DWORD flags;
        bool moves;
        DWORD error;
    } cases[] = {
        {"new name", false, false, 0, true, 0},
        {"new name, write-through", false, false, MOVEFILE_WRITE_THROUGH, true, 0},
        {"onto a file, replacing", false, true, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0},
        {"onto a file, not replacing", false, true, 0, false, kAlreadyExists},
        {"onto a folder", true, true, MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string from = dir / "from", to = dir / "to";
        WriteBytes(from, "fresh");
        if (c.targetIsFolder) mkdir(to.c_str(), 0700);
        else if (c.targetExists) WriteBytes(to, "stale");
        EXPECT_EQ(MoveFileExA(from.c_str(), to.c_str(), c.flags) != FALSE, c.moves) << c.name;
        if (c.moves) {
            EXPECT_EQ(ReadBytes(to), "fresh") << c.name;
            EXPECT_FALSE(Exists(from)) << c.name;
        } else {
            // The error is compared only for refused moves; the 0 in the rows that succeed is a
            // filler.
            EXPECT_EQ(GetLastError(), c.error) << c.name;
            EXPECT_EQ(ReadBytes(from), "fresh") << c.name;
            // A folder has no bytes to read back, so the target's content is checked only where it
            // is a file.
            if (!c.targetIsFolder) {
                EXPECT_EQ(ReadBytes(to), "stale") << c.name;
            }
        }
    }
    // With the source missing, the replace flag makes no difference: the error names the missing
    // file.
    TempDir dir;
    EXPECT_FALSE(MoveFileExA((dir / "none").c_str(), (dir / "to").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ReplaceFileA, TheReplacementTakesTheNameAndTheRightsOfTheReplaced) {
    // Each mode keeps the owner's write bit, since a file without one counts as read-only and
    // would be refused. 0200 is the odd one, writable but not readable by its owner.
    for (mode_t mode : {0640, 0604, 0200}) {
        TempDir dir;
        const std::string replaced = dir / "cfg", replacement = dir / "new";
        WriteBytes(replaced, "stale");
        WriteBytes(replacement, "fresh");
        ASSERT_EQ(chmod(replaced.c_str(), mode), 0);
        // 0600 differs from the three modes of the loop, so the comparison below can only hold if
        // the replacement took over the rights of the replaced file.
        ASSERT_EQ(chmod(replacement.c_str(), 0600), 0);
        EXPECT_TRUE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)) << mode;
        struct stat st;
        ASSERT_EQ(stat(replaced.c_str(), &st), 0);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        // Mode 0200 would keep an ordinary user from reading the file, so the rights are widened
        // before the content is read, and only after they have been checked.
        chmod(replaced.c_str(), 0600);
        EXPECT_EQ(ReadBytes(replaced), "fresh") << mode;
        EXPECT_FALSE(Exists(replacement)) << mode;
    }
}

// Only the file to be replaced is given the other group. The replacement is left with the group it
// was created with, so finding the other one afterwards shows that it was carried over.
TEST(ReplaceFileA, TheReplacementTakesTheGroupOfTheReplacedWhereItMay) {
    // A group other than ours that we may give: any for the superuser, else
    // one we belong to besides our own.
    gid_t other = getegid() + 1;
    if (geteuid() != 0) {
        gid_t groups[64];
        // getgroups returns -1 on failure, for instance when 64 entries are too few. Taking the
        // maximum with 0 turns that into an empty range, and the test is skipped instead of
        // reading past the array.
        int count = getgroups(64, groups);
        auto found = std::find_if(groups, groups + std::max(count, 0), [](gid_t g) { return g != getegid(); });
        if (found == groups + std::max(count, 0)) GTEST_SKIP() << "no second group to give";
        other = *found;
    }
    TempDir dir;
    const std::string replaced = dir / "cfg", replacement = dir / "new";
    WriteBytes(replaced, "stale");
    WriteBytes(replacement, "fresh");
    // An owner of -1 tells chown to leave the owner alone, so only the group changes.
    ASSERT_EQ(chown(replaced.c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(chmod(replaced.c_str(), 0660), 0);
    EXPECT_TRUE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr));
    struct stat st;
    ASSERT_EQ(stat(replaced.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(ReadBytes(replaced), "fresh");
}

// Unlike a move to a new name, this call requires a file already in place. When it refuses, the
// replacement keeps its name and content, so the fresh data is still there for the caller.
TEST(ReplaceFileA, NeedsAFileToReplace) {
    struct Case {
        const char *name;
        bool replacedIsFolder;
        DWORD error;
    } cases[] = {
        {"nothing to replace", false, ERROR_FILE_NOT_FOUND},
        {"a folder", true, ERROR_ACCESS_DENIED},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string replaced = dir / "cfg", replacement = dir / "new";
        if (c.replacedIsFolder) mkdir(replaced.c_str(), 0700);
        WriteBytes(replacement, "fresh");
        EXPECT_FALSE(ReplaceFileA(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(ReadBytes(replacement), "fresh") << c.name;
    }
}

TEST(DeleteFileA, RemovesFilesOnly) {
    TempDir dir;
    WriteBytes(dir / "f", "x");
    EXPECT_TRUE(DeleteFileA((dir / "f").c_str()));
    EXPECT_FALSE(Exists(dir / "f"));
    EXPECT_FALSE(DeleteFileA((dir / "f").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder is empty by now, since its one file was deleted above. The refusal is therefore
    // about its being a folder, not about its content.
    EXPECT_FALSE(DeleteFileA(dir.path().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // An empty path must fail too, but which error it leaves is not pinned down.
    EXPECT_FALSE(DeleteFileA(""));
    EXPECT_TRUE(Exists(dir.path()));
}

TEST(CloseHandle, RefusesWhatIsNotALiveHandle) {
    TempDir dir;
    HANDLE h = CreateFileA((dir / "f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    int local = 0;
    // The four are a handle already closed, null, the value CreateFileA returns on failure, and
    // the address of something that never was a handle. Telling the last from a live one takes a
    // check of the pointer itself before what it points to is used.
    for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, static_cast<HANDLE>(&local)}) {
        EXPECT_FALSE(CloseHandle(bad));
        // The error is read right after CloseHandle because the two calls below may overwrite it;
        // they are checked for failure only.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(Write(bad, "x"));
        EXPECT_FALSE(FlushFileBuffers(bad));
    }
}

TEST(ReadFile, ReadsInBlocksUpToTheEndAndOnlyThroughAReadingHandle) {
    TempDir dir;
    const std::string path = dir / "f";
    WriteBytes(path, std::string(5000, 'x') + "end");
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The file holds 5003 bytes and a block takes 4096, so the loop gets 4096, then 907, then 0,
    // which ends it. A short block is not the end of the file; only a count of 0 is.
    std::string got;
    char block[4096];
    DWORD n = 0;
    while (ReadFile(h, block, sizeof block, &n, nullptr) && n > 0) got.append(block, n);
    EXPECT_EQ(got, std::string(5000, 'x') + "end");
    EXPECT_TRUE(ReadFile(h, block, sizeof block, &n, nullptr));  // at the end: nothing, no error
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
    // OPEN_EXISTING leaves the content in place, so the refusal below comes from the missing read
    // access and not from an empty file.
    h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(ReadFile(h, block, sizeof block, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(h);
}

TEST(CreateFileA, OpensOnlyRegularFilesAndNeverWaits) {
    // A FIFO without a writer would block a plain open; a device is no file.
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string &path : {dir / "fifo", std::string("/dev/zero"), std::string("/dev/null")}) {
        // Both directions matter: opening a FIFO for writing waits for a reader just as opening it
        // for reading waits for a writer. Only the refusal is checked, not its error code.
        for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
            HANDLE h = CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_EQ(h, INVALID_HANDLE_VALUE) << path;
        }
    }
}

TEST(ShareMode, AFileOpenedWithoutSharingIsHeldUntilItsHandleCloses) {
    TempDir dir;
    // The held file is created through CreateFileA, since it is the open handle that holds it. The
    // other two are written with plain streams and are held by nobody.
    const std::string held = dir / "held", other = dir / "other", target = dir / "target";
    WriteBytes(other, "other");
    WriteBytes(target, "target");
    HANDLE h = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Write(h, "half"));
    struct Case {
        const char *what;
        // Wrapping each call in a function lets operations with different arguments share one
        // loop, and delays them until the loop runs, when the handle is open and "half" is
        // written.
        std::function<BOOL()> call;
    } refused[] = {
        {"a second unshared open",
         [&] {
             HANDLE again = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             // Should the second open succeed after all, its handle is closed at once so that it
             // cannot hold the file and disturb the rows after it.
             if (again != INVALID_HANDLE_VALUE) CloseHandle(again);
             return again != INVALID_HANDLE_VALUE;
         }},
        {"DeleteFileA", [&] { return DeleteFileA(held.c_str()); }},
        {"ReplaceFileA", [&] { return ReplaceFileA(target.c_str(), held.c_str(), nullptr, 0, nullptr, nullptr); }},
        {"MoveFileExA", [&] { return MoveFileExA(held.c_str(), (dir / "moved").c_str(), 0); }},
    };
    for (const Case &c : refused) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.what;
    }
    // Opens that share neither look nor hold.
    HANDLE reader = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    // The handle is still open and has not been flushed, yet a plain stream already sees "half":
    // written bytes reach the file at once. The hold binds the layer's own calls, not other ways
    // of opening the file.
    EXPECT_EQ(ReadBytes(held), "half");
    EXPECT_EQ(ReadBytes(target), "target");
    // Closed, it is a file like any other.
    CloseHandle(h);
    // This repeats a call refused above with the same arguments. Only the closed handle differs,
    // so the refusal came from the hold and nothing else.
    EXPECT_TRUE(ReplaceFileA(target.c_str(), held.c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(target), "half");
    EXPECT_FALSE(Exists(held));
    EXPECT_TRUE(DeleteFileA(target.c_str()));
}

}  // namespace
