// The configuration file through real files: what start-up loads, what
// shutdown writes, and what is left alone when the file or its folder
// cannot be used.
#include "harness.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "config/config.h"
#include "kernel/testing.h"
#include "resource.h"

namespace {

using zelvane_test::ProgramTest;

class ConfigFileTest : public ProgramTest {
protected:
    // Permission bits mean nothing to the superuser.
    static bool permissionsBind() { return geteuid() != 0; }
    // The one file a save writes before it takes the configuration's place.
    std::string newConfigPath() const { return folder() + "/ZELVANE.$$$"; }
};

TEST_F(ConfigFileTest, LoadsEditsAndWritesTheListSortedWithCrLf) {
    std::string a = makeFile("a.txt"), b = makeFile("b.txt"), c = makeFile("c.txt");
    std::string d = makeFile("d.txt");
    // Out of order, an empty entry, a bare LF, a lone CR inside a line, and
    // everything after 0x1A never read.
    writeConfig(a + "\r\n" + c + "\r\n\r\n" + b + "\n" + folder() + "/x\ry.txt\r\n\x1A" + "gone\r\n");
    then([&] {
        // Line 1 is the last pick; the entries come sorted, the empty one first.
        EXPECT_EQ(listEntries(), (std::vector<std::string>{"", b, c, folder() + "/xy.txt"}));
        EXPECT_EQ(listSelection(), -1);
        EXPECT_FALSE(enabled(IDC_REMOVE));
    });
    clickListEntry(2);  // c
    clickControl(IDC_REMOVE);
    clickControl(IDC_ADD);
    then([&] { EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), "a.txt"); });  // the last pick, line 1
    choose(d);
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), d + "\r\n" + "\r\n" + b + "\r\n" + d + "\r\n" + folder() + "/xy.txt\r\n");
}

TEST_F(ConfigFileTest, EveryByteOfALineComesThroughTheFileAndRepeatsAreKept) {
    using namespace std::string_literals;
    // 0xFF is a character like any other, a NUL ends its entry's text, and
    // the same entry twice, or in another letter case, is listed each time.
    writeConfig("P\xff\nA\xff" "B\na\xff" "b\nA\xff" "B\nC\0D\nC\n"s);
    then([&] {
        EXPECT_EQ(listEntries(), (std::vector<std::string>{"A\xff" "B", "a\xff" "b", "A\xff" "B", "C", "C"}));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), "P\xff\r\nA\xff" "B\r\na\xff" "b\r\nA\xff" "B\r\nC\r\nC\r\n");
}

TEST_F(ConfigFileTest, AMissingFileStartsEmptyAndIsCreatedAtShutdown) {
    then([&] { EXPECT_TRUE(listEntries().empty()); });
    clickControl(IDC_ADD);
    then([&] { EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), ""); });
    cancelChooser();
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), "\r\n");
}

TEST_F(ConfigFileTest, AnExecutableNameWithoutExeHasNoConfiguration) {
    setExecutablePath(folder() + "/zelvane");
    writeFile(folder() + "/zelvane.CFG", "x\r\ny\r\n");  // not ours: never read or written
    std::string a = makeFile("a.txt");
    then([&] { EXPECT_TRUE(listEntries().empty()); });
    clickControl(IDC_ADD);
    then([&] { EXPECT_EQ(openDialogText(IDC_OPEN_FILE_NAME), ""); });
    choose(a);
    closeBox();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readFile(folder() + "/zelvane.CFG"), "x\r\ny\r\n");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.txt", "zelvane.CFG"}));
}

TEST_F(ConfigFileTest, TheLongestExecutablePathHasAConfigurationALongerOneHasNone) {
    // 254 characters are the most the executable's path may have. One more,
    // and the path comes back cut to 254, which here ends in ".EXE" and
    // would name a file beside it that is not ours.
    struct Case {
        const char *executable;
        bool loaded;
    } cases[] = {
        {"ZELVANE.EXE", true},
        {"ZELVANE.EXEX", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        freshRun();
        const std::size_t folderLength = 254 - std::string("/ZELVANE.EXE").size();
        if (folder().size() + 2 > folderLength) GTEST_SKIP() << "temp folder too long";
        const std::string app = folder() + "/" + std::string(folderLength - folder().size() - 1, 'd');
        ASSERT_EQ(mkdir(app.c_str(), 0700), 0);
        setExecutablePath(app + "/" + c.executable);
        writeFile(app + "/ZELVANE.CFG", "p\nq\n");
        then([&] {
            EXPECT_EQ(listEntries(), c.loaded ? std::vector<std::string>{"q"} : std::vector<std::string>{});
        });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readFile(app + "/ZELVANE.CFG"), c.loaded ? "p\r\nq\r\n" : "p\nq\n");
    }
}

TEST_F(ConfigFileTest, AnUnreadableFileStartsEmptyAndIsLeftAsItWas) {
    if (!permissionsBind()) GTEST_SKIP() << "running as the superuser";
    writeConfig("p\r\nq\r\n");
    chmod(configPath().c_str(), 0);
    then([&] { EXPECT_TRUE(listEntries().empty()); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    chmod(configPath().c_str(), 0600);
    EXPECT_EQ(readConfig(), "p\r\nq\r\n");
}

TEST_F(ConfigFileTest, AConfigurationPathThatIsAFolderIsNeitherReadNorReplaced) {
    ASSERT_EQ(mkdir(configPath().c_str(), 0700), 0);
    makeFile("ZELVANE.CFG/inside.txt", "kept");
    then([&] { EXPECT_TRUE(listEntries().empty()); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readFile(configPath() + "/inside.txt"), "kept");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"ZELVANE.CFG"});
}

TEST_F(ConfigFileTest, ASaveKeepsTheFilesPermissions) {
    // The new content replaces the old file, but whoever could read or write
    // it before still can: the save changes the bytes, nothing else.
    for (mode_t mode : {0640, 0666, 0600, 0200}) {
        SCOPED_TRACE(mode);
        freshRun();
        std::string a = makeFile("a.txt");
        writeConfig("\r\n");
        ASSERT_EQ(chmod(configPath().c_str(), mode), 0);
        clickControl(IDC_ADD);
        choose(a);
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        struct stat st;
        ASSERT_EQ(stat(configPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        chmod(configPath().c_str(), 0600);
        EXPECT_EQ(readConfig(), a + "\r\n" + a + "\r\n");
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
    }
}

TEST_F(ConfigFileTest, AReadOnlyFileIsLoadedAndLeftAsItWas) {
    std::string a = makeFile("a.txt"), b = makeFile("b.txt");
    const std::string original = "\r\n" + a + "\r\n";
    writeConfig(original);
    chmod(configPath().c_str(), 0444);
    then([&] { EXPECT_EQ(listEntries(), std::vector<std::string>{a}); });
    clickControl(IDC_ADD);
    choose(b);
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readConfig(), original);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt", "b.txt"}));
}

TEST_F(ConfigFileTest, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    if (!permissionsBind()) GTEST_SKIP() << "running as the superuser";
    std::string a = makeFile("a.txt");
    const std::string original = "\r\n" + a + "\r\n";
    writeConfig(original);
    chmod(folder().c_str(), 0555);
    key(VK_HOME);
    clickControl(IDC_REMOVE);
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    chmod(folder().c_str(), 0700);
    EXPECT_EQ(readConfig(), original);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
}

TEST_F(ConfigFileTest, AFolderThatIsGoneAtShutdownEndsNormally) {
    std::string app = folder() + "/app";
    ASSERT_EQ(mkdir(app.c_str(), 0700), 0);
    setExecutablePath(app + "/ZELVANE.EXE");
    writeFile(app + "/ZELVANE.CFG", "\r\n");
    then([&] {
        unlink((app + "/ZELVANE.CFG").c_str());
        rmdir(app.c_str());
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(exists(app));
}

TEST_F(ConfigFileTest, AFailingWriteLeavesTheOldFileWholeAndNoTempFile) {
    // Whether the new file has the fixed name or, with a folder in the way,
    // a unique one.
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "unique name" : "fixed name");
        freshRun();
        std::string a = makeFile("a.txt"), b = makeFile("b.txt");
        const std::string original = a + "\r\n" + a + "\r\n" + b + "\r\n";
        writeConfig(original);
        if (blocked) {
            ASSERT_EQ(mkdir(newConfigPath().c_str(), 0700), 0);
        }
        key(VK_HOME);
        clickControl(IDC_REMOVE);
        // The disk fills up a few bytes into the new file.
        then([] { platform::testing::FailWritesAfter(5); });
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        platform::testing::StopFailingWrites();
        EXPECT_EQ(readConfig(), original);
        std::vector<std::string> left{"ZELVANE.CFG", "a.txt", "b.txt"};
        if (blocked) left.insert(left.begin(), "ZELVANE.$$$");
        EXPECT_EQ(folderEntries(), left);
    }
}

TEST_F(ConfigFileTest, AFifoOrADeviceInTheFilesPlaceIsNeitherWaitedOnNorReplaced) {
    // A FIFO with no writer would block the open for ever, a link to
    // /dev/zero would never end: both start empty and stay as they were.
    struct Case {
        const char *what;
        void (*make)(const std::string &path);
        mode_t type;
    } cases[] = {
        {"fifo", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, S_IFIFO},
        {"link to /dev/zero", [](const std::string &p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         S_IFLNK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshRun();
        c.make(configPath());
        std::string a = makeFile("a.txt");
        then([&] { EXPECT_TRUE(listEntries().empty()); });
        clickControl(IDC_ADD);
        choose(a);
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        struct stat st;
        ASSERT_EQ(lstat(configPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
    }
}

TEST_F(ConfigFileTest, ASaveBeyondTheFileSizeLimitEndsNormallyAndLeavesTheOldFile) {
    std::string a = makeFile("a.txt");
    const std::string original = "\r\n" + a + "\r\n";
    writeConfig(original);
    clickControl(IDC_ADD);
    choose(makeFile("b.txt"));
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Room for a few bytes of the new file only: the write past them fails.
    then([&] {
        struct rlimit small = before;
        small.rlim_cur = 10;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    });
    clickControl(IDC_CLOSE);
    int result = run();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readConfig(), original);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt", "b.txt"}));
}

TEST_F(ConfigFileTest, WhatACutShortSaveLeftIsReplacedByTheNextSave) {
    // A save killed midway leaves its new file half written; one planted as
    // a link is removed, never followed.
    std::string outside = makeFile("outside.txt", "not ours");
    struct Case {
        const char *what;
        bool link;
    } cases[] = {{"half-written file", false}, {"link", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshRun();
        std::string a = makeFile("a.txt");
        outside = makeFile("outside.txt", "not ours");
        writeConfig("\r\n");
        if (c.link)
            ASSERT_EQ(symlink(outside.c_str(), newConfigPath().c_str()), 0);
        else
            writeFile(newConfigPath(), "\r\n/half/writ");
        clickControl(IDC_ADD);
        choose(a);
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(readConfig(), a + "\r\n" + a + "\r\n");
        EXPECT_EQ(readFile(outside), "not ours");
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt", "outside.txt"}));
    }
}

TEST_F(ConfigFileTest, WhatStandsAtTheNewFilesNameNeverStopsTheSave) {
    // A folder, a FIFO or a device there is left as it is, and so is a file
    // another program holds for longer than a save waits; the save then
    // writes under a name of its own and still replaces the file. A
    // read-only file is a file a cut-short save may have left: it goes.
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> plant;
        mode_t leftType;  // 0: nothing left at the name
    } cases[] = {
        {"folder",
         [](const std::string &p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             writeFile(p + "/inside", "kept");
         },
         S_IFDIR},
        {"fifo", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, S_IFIFO},
        {"link to /dev/null", [](const std::string &p) { ASSERT_EQ(symlink("/dev/null", p.c_str()), 0); },
         S_IFLNK},
        {"read-only file",
         [](const std::string &p) {
             writeFile(p, "\r\nold");
             ASSERT_EQ(chmod(p.c_str(), 0444), 0);
         },
         0},
        {"file held past the wait", [](const std::string &p) { writeFile(p, "\r\nhalf"); }, S_IFREG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshRun();
        std::string a = makeFile("a.txt");
        writeConfig("\r\n");
        c.plant(newConfigPath());
        int held = -1;
        if (c.leftType == S_IFREG) {
            held = open(newConfigPath().c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(held, LOCK_EX), 0);
        }
        clickControl(IDC_ADD);
        choose(a);
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        if (held >= 0) close(held);
        EXPECT_EQ(readConfig(), a + "\r\n" + a + "\r\n");
        struct stat st;
        if (c.leftType == 0) {
            EXPECT_FALSE(exists(newConfigPath()));
            EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
            continue;
        }
        ASSERT_EQ(lstat(newConfigPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.leftType);
        if (c.leftType == S_IFDIR) {
            EXPECT_EQ(readFile(newConfigPath() + "/inside"), "kept");
        }
        if (c.leftType == S_IFREG) {
            EXPECT_EQ(readFile(newConfigPath()), "\r\nhalf");
        }
        // No temporary file of its own is left.
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.$$$", "ZELVANE.CFG", "a.txt"}));
    }
}

TEST_F(ConfigFileTest, ASaveThatFindsTheNewFileHeldWaitsForItsTurn) {
    // Another save holds the new content's file for a moment: this save
    // waits for it, then writes its own list in the usual place.
    std::string a = makeFile("a.txt");
    writeConfig("\r\n");
    writeFile(newConfigPath(), "\r\nhalf");
    int held = open(newConfigPath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::thread letGo;
    clickControl(IDC_ADD);
    choose(a);
    then([&] {
        letGo = std::thread([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            close(held);
        });
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    if (letGo.joinable()) letGo.join();
    EXPECT_EQ(readConfig(), a + "\r\n" + a + "\r\n");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
}

TEST_F(ConfigFileTest, AnotherProgramsLockOnTheFileDoesNotStopTheSave) {
    // A backup tool reading the file (a shared lock), or anything holding
    // it exclusively: the file is replaced by a rename all the same.
    for (int lock : {LOCK_SH, LOCK_EX}) {
        SCOPED_TRACE(lock == LOCK_SH ? "shared" : "exclusive");
        freshRun();
        std::string a = makeFile("a.txt");
        writeConfig("\r\n");
        int reader = open(configPath().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(reader, lock), 0);
        clickControl(IDC_ADD);
        choose(a);
        clickControl(IDC_CLOSE);
        EXPECT_EQ(run(), 0);
        close(reader);
        EXPECT_EQ(readConfig(), a + "\r\n" + a + "\r\n");
        EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt"}));
    }
}

TEST_F(ConfigFileTest, OfTwoCopiesClosingTogetherTheLaterOnesListIsKept) {
    // Two copies of the program, two processes, start from one file, each
    // adds a journal of its own, and the second closes while the first is
    // still writing its long list: the file ends as the second one's list,
    // whole.
    constexpr int kEntries = 300000;
    std::string file = "\r\n";
    for (int i = 0; i < kEntries; ++i) file += "/books/" + std::to_string(1000000 + i) + ".jnl\r\n";
    writeConfig(file);
    const std::string first = makeFile("first.jnl"), second = makeFile("second.jnl");
    int loaded[2];
    ASSERT_EQ(pipe(loaded), 0);
    // One copy: adds its journal, then waits for its moment to close.
    auto copy = [&](const std::string &journal, const std::function<bool()> &beforeClose) -> pid_t {
        pid_t pid = fork();
        if (pid != 0) return pid;
        bool ready = true;
        clickControl(IDC_ADD);
        choose(journal);
        then([&] { ready = beforeClose(); });
        clickControl(IDC_CLOSE);
        int result = run();
        _exit(result == 0 && ready ? 0 : 1);
    };
    auto waitFor = [](const std::function<bool()> &condition) {
        for (int i = 0; i < 100000 && !condition(); ++i) usleep(100);
        return condition();
    };
    pid_t earlier = copy(first, [&] {
        char byte = 0;
        return read(loaded[0], &byte, 1) == 1;  // the other copy has its list
    });
    pid_t later = copy(second, [&] {
        char byte = 1;
        if (write(loaded[1], &byte, 1) != 1) return false;
        // The first copy's save under way: its new file is there.
        return waitFor([&] { return exists(newConfigPath()); });
    });
    ASSERT_GT(earlier, 0);
    ASSERT_GT(later, 0);
    for (pid_t pid : {earlier, later}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << pid << " status " << status;
    }
    close(loaded[0]);
    close(loaded[1]);
    CONFIGCONTENT saved = ParseConfig(readConfig());
    EXPECT_EQ(saved.lastPicked, second);
    EXPECT_EQ(saved.entries.size(), static_cast<std::size_t>(kEntries + 1));
    EXPECT_TRUE(std::find(saved.entries.begin(), saved.entries.end(), second) != saved.entries.end());
    EXPECT_TRUE(std::find(saved.entries.begin(), saved.entries.end(), first) == saved.entries.end());
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "first.jnl", "second.jnl"}));
}

TEST_F(ConfigFileTest, AMillionEntriesInRandomOrderLoadAndSaveWhole) {
    // Out of order, with repeats and letter cases, bare LF line ends: the
    // save holds every entry, sorted, in the bytes the pure routines give.
    std::mt19937 rng(42);
    std::vector<std::string> entries;
    std::string file = "C:\\LAST.JNL\n";
    for (int i = 0; i < 1000000; ++i) {
        std::string entry = (rng() % 2 ? "C:\\Journals\\" : "c:\\journals\\") + std::to_string(rng() % 700000) + ".jnl";
        entries.push_back(entry);
        file += entry + "\n";
    }
    writeConfig(file);
    then([&] {
        EXPECT_EQ(SendDlgItemMessageA(mainWindow(), IDC_JOURNAL_LIST, LB_GETCOUNT, 0, 0), 1000000);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    CONFIGCONTENT read = ParseConfig(file);
    std::stable_sort(read.entries.begin(), read.entries.end(), [](const std::string &x, const std::string &y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
            return fold(p) < fold(q);
        });
    });
    EXPECT_TRUE(readConfig() == FormatConfig("C:\\LAST.JNL", read.entries)) << "the saved list differs";
}

TEST_F(ConfigFileTest, TenMillionEmptyLinesAfterTwoEntriesLoadAndSaveInOrder) {
    // Each empty line sorts before both journals and goes after the empty
    // ones before it: every insert lands in the middle of the list, after a
    // run of equal entries that only grows.
    constexpr int kEmpty = 10000000;
    std::string file = "\r\nb.jnl\r\na.jnl\r\n";
    file.append(std::size_t(kEmpty) * 2, '\n');
    for (std::size_t i = file.size() - std::size_t(kEmpty) * 2; i < file.size(); i += 2) file[i] = '\r';
    writeConfig(file);
    then([&] {
        HWND list = GetDlgItem(mainWindow(), IDC_JOURNAL_LIST);
        ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), kEmpty + 2);
        for (int i : {0, kEmpty / 2, kEmpty - 1}) EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, i, 0), 0) << i;
        char text[16] = {};
        EXPECT_EQ(SendMessageA(list, LB_GETTEXT, kEmpty, reinterpret_cast<LPARAM>(text)), 5);
        EXPECT_STREQ(text, "a.jnl");
        EXPECT_EQ(SendMessageA(list, LB_GETTEXT, kEmpty + 1, reinterpret_cast<LPARAM>(text)), 5);
        EXPECT_STREQ(text, "b.jnl");
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    std::string saved = "\r\n";
    for (int i = 0; i < kEmpty; ++i) saved += "\r\n";
    EXPECT_TRUE(readConfig() == saved + "a.jnl\r\nb.jnl\r\n") << "the saved list differs";
}

}  // namespace
