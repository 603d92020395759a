// The configuration file through real files: what start-up loads, what
// shutdown writes, and what is left alone when the file or its folder
// cannot be used.
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include "kernel/testing.h"
#include "ui/resource.h"

namespace {

using zelvane_test::ProgramTest;

class ConfigFileTest : public ProgramTest {
protected:
    // Permission bits mean nothing to the superuser.
    static bool permissionsBind() { return geteuid() != 0; }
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
    std::string a = makeFile("a.txt"), b = makeFile("b.txt");
    const std::string original = a + "\r\n" + a + "\r\n" + b + "\r\n";
    writeConfig(original);
    key(VK_HOME);
    clickControl(IDC_REMOVE);
    // The disk fills up a few bytes into the new file.
    then([] { platform::testing::FailWritesAfter(5); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    platform::testing::StopFailingWrites();
    EXPECT_EQ(readConfig(), original);
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"ZELVANE.CFG", "a.txt", "b.txt"}));
}

}  // namespace
