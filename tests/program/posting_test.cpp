// The posting run as the user meets it: select a journal, press Post, read
// what the window shows. Every run starts a real engine process, the test
// engine (tests/engine), whose behaviour the journal scripts; it reports
// what it was given in a side file.
#include "harness.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "engine_record.h"
#include "folder_watch.h"
#include "kernel/testing.h"
#include "posting/posting.h"
#include "resource.h"
#include "user/controls/control.h"
#include "user/layer.h"

namespace {

namespace fs = std::filesystem;
using zelvane_test::ProgramTest;

const std::string kEngineDir = ZELVANE_TEST_ENGINE_DIR;
const std::string kNotice = "\r\nAdditional message(s) omitted\r\n";

using test_engine::ReadRecord;

std::string Heading(const std::string &journal) {
    char heading[HEADING_SIZE];
    BuildHeading(heading, journal.c_str());
    return heading;
}

class PostingTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        saveEnv("TMPDIR");
        saveEnv("PATH");
        // A temp folder of this test's own, so that whatever a run leaves
        // behind is seen; the engine is found on PATH.
        tempDir_ = folder() + "/tmp";
        fs::create_directory(tempDir_);
        setenv("TMPDIR", tempDir_.c_str(), 1);
        setenv("PATH", kEngineDir.c_str(), 1);
    }
    void TearDown() override {
        platform::testing::SetTempFileNameFails(false);
        for (auto &[name, value] : savedEnv_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        ProgramTest::TearDown();
    }

    // A journal at `relative` under the test's folder whose lines script the
    // engine; its folders are made as needed.
    std::string journal(const std::string &relative, const std::string &script) {
        std::string path = folder() + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, script);
        return path;
    }
    // The engine's script that records what it was given into `side`.
    std::string recording(const std::string &side) const { return "record " + side + "\n"; }

    // ZELVANE.CFG with these journals, for the program to load at start.
    void listJournals(const std::vector<std::string> &journals) {
        std::string config = "\r\n";
        for (const std::string &j : journals) config += j + "\r\n";
        writeConfig(config);
    }

    // Clicks the journal's entry in the list, scrolled into view first.
    void selectJournal(const std::string &path) {
        display().clickWhere([this, path]() -> std::optional<display::Headless::Point> {
            HWND list = GetDlgItem(mainWindow(), IDC_JOURNAL_LIST);
            LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(path.c_str()));
            if (!list || index < 0) return std::nullopt;
            SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
            LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
            return listRowPoint(static_cast<int>(index - top));
        });
    }
    void post(const std::string &path) {
        selectJournal(path);
        clickControl(IDC_RUN);
    }

    // The message box's whole text (the harness's reader stops at 4096).
    std::string messages() const {
        std::vector<char> buffer(3 * MESSAGE_BLOCK_SIZE, '\0');
        GetDlgItemTextA(mainWindow(), IDC_MESSAGES, buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }
    std::vector<std::string> tempEntries() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(tempDir_)) names.push_back(entry.path().filename());
        return names;
    }
    std::string selectedEntry() const {
        int index = listSelection();
        return index < 0 ? "" : listEntries()[static_cast<std::size_t>(index)];
    }

    std::string tempDir_;

private:
    void saveEnv(const char *name) {
        const char *value = std::getenv(name);
        savedEnv_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

TEST_F(PostingTest, TheEngineGetsItsArgumentsWholeInTheJournalsFolderWithNothingOfOurs) {
    // Folder names that test the command line's quoting and the splitting
    // back: blanks, tabs, quotes, backslashes, bytes above 127.
    const std::vector<std::string> folders = {
        "plain", "with blank", "tab\there", "q\"uote", "back\\slash", "trailing\\",
        "\xe4\xf6\xfc \xff", "two  blanks \"and\\\" more",
    };
    std::vector<std::string> journals, sides;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        sides.push_back(folder() + "/side" + std::to_string(i));
        journals.push_back(journal("books/" + folders[i] + "/jan.jnl", recording(sides.back())));
    }
    listJournals(journals);
    // Held open while the engine runs: none of it may reach the engine.
    FILE *ours = std::fopen((folder() + "/ours").c_str(), "w");
    ASSERT_NE(ours, nullptr);
    const std::regex messageName(tempDir_ + "/qlf[0-9A-F]{4}\\.TMP");
    for (std::size_t i = 0; i < journals.size(); ++i) {
        post(journals[i]);
        then([&, i] {
            SCOPED_TRACE(folders[i]);
            test_engine::EngineRecord r = ReadRecord(sides[i]);
            EXPECT_EQ(r.get("argc"), "3");
            EXPECT_EQ(r.text("arg0"), "VURN");
            EXPECT_EQ(r.text("arg1"), journals[i]);
            EXPECT_TRUE(std::regex_match(r.text("arg2"), messageName)) << r.text("arg2");
            EXPECT_EQ(r.text("cwd"), folder() + "/books/" + folders[i]);
            EXPECT_EQ(r.get("fds"), "0 1 2");
            EXPECT_EQ(r.get("stdin"), "/dev/null");
            // Its own message file: there, empty and private as it starts...
            EXPECT_EQ(r.get("message-exists"), "1");
            EXPECT_EQ(r.get("message-size"), "0");
            EXPECT_EQ(r.get("message-mode"), "600");
            // ...and gone once the run is over.
            EXPECT_TRUE(tempEntries().empty());
            EXPECT_EQ(text(IDC_MESSAGES_LABEL), Heading(journals[i]));
            EXPECT_EQ(selectedEntry(), journals[i]);
            EXPECT_TRUE(enabled(IDC_RUN));
            EXPECT_TRUE(enabled(IDC_REMOVE));
        });
    }
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
    std::fclose(ours);
}

TEST_F(PostingTest, ShowsWhatTheEngineLeftHoweverItEnded) {
    enum Label { kHeading, kTempError };
    // 400 lines of 13 bytes: the first 315 end with the CR at 4093, the last
    // CR among the 4096 bytes kept.
    std::string lines, fourHundredLines;
    for (int i = 0; i < 400; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "message %03d\r\n", i);
        if (i < 315) lines += line;
        std::snprintf(line, sizeof line, "write-text message %03d\\r\\n\n", i);
        fourHundredLines += line;
    }
    struct Case {
        const char *name;
        std::string script;
        Label label;
        std::string box;
    } cases[] = {
        {"nothing written", "", kHeading, ""},
        {"two lines", "write-text E101 no such account\\r\\nE102 out of balance\\r\\n", kHeading,
         "E101 no such account\r\nE102 out of balance\r\n"},
        {"4096 bytes, whole", "write-repeat A 4094\nwrite-text \\r\\n", kHeading,
         std::string(4094, 'A') + "\r\n"},
        {"4097 bytes, cut after the last CR LF", "write-text x\\r\\n\nwrite-repeat A 4093\nwrite-text Z",
         kHeading, "x\r\n" + kNotice},
        {"cut at the last whole line", fourHundredLines, kHeading, lines + kNotice},
        {"last CR at 4095", "write-repeat A 4095\nwrite-text \\r\\nmore", kHeading,
         std::string(4095, 'A') + "\r" + kNotice},
        {"no CR at all", "write-repeat Z 9000", kHeading, "ZZ" + kNotice},
        {"a CR only at 0", "write-text \\r\nwrite-repeat A 4200", kHeading, "\rA" + kNotice},
        {"a NUL byte", "write-text ab\\0cd\\r\\n", kHeading, "ab"},
        {"bytes above 127", "write-hex e4f6fcff0d0a", kHeading, "\xe4\xf6\xfc\xff\r\n"},
        {"exit code 3", "write-text E1\\r\\n\nexit 3", kHeading, "E1\r\n"},
        {"killed by a signal", "write-text E2\\r\\n\nsignal 9", kHeading, "E2\r\n"},
        {"message file removed", "write-text lost\ndelete-message-file", kTempError, ""},
        {"message file unreadable", "write-text lost\nunreadable-message-file", kTempError, ""},
    };
    std::vector<std::string> journals;
    for (const Case &c : cases) {
        std::string name = c.name;
        for (char &ch : name)
            if (ch == ' ' || ch == ',') ch = '-';
        journals.push_back(journal("books/" + name + ".jnl", c.script));
    }
    listJournals(journals);
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const Case &c = cases[i];
        post(journals[i]);
        then([&, i] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(text(IDC_MESSAGES_LABEL), c.label == kHeading ? Heading(journals[i]) : "Temporary file error");
            std::string shown = messages();
            EXPECT_EQ(shown.size(), c.box.size());
            EXPECT_TRUE(shown == c.box) << "shown ends with: "
                                        << shown.substr(shown.size() > 60 ? shown.size() - 60 : 0);
            EXPECT_FALSE(messageBoxOpen());
            EXPECT_TRUE(tempEntries().empty());
            EXPECT_EQ(selectedEntry(), journals[i]);
        });
    }
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, HeadingShowsA35CharacterPathWholeAndShortensA36) {
    // Short enough paths only exist near the root: a folder of our own in /tmp.
    char root[] = "/tmp/zq-XXXXXX";  // 14 characters
    ASSERT_NE(mkdtemp(root), nullptr);
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { fs::remove_all(path); }
    } removeRoot{root};
    const std::string base = std::string(root) + "/Journals/";  // 24
    const std::string p35 = base + "general.jnl", p36 = base + "general1.jnl";
    ASSERT_EQ(p35.size(), 35u);
    ASSERT_EQ(p36.size(), 36u);
    fs::create_directories(base);
    writeFile(p35, "write-text ok\n");
    writeFile(p36, "write-text ok\n");
    listJournals({p35, p36});
    post(p35);
    then([&] { EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Error messages for " + p35); });
    post(p36);
    // The cut falls inside "zq-XXXXXX", with no separator in the six places
    // looked at: the tail starts right there, 4 characters dropped.
    then([&] { EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Error messages for /..." + p36.substr(5)); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, WithNoEngineToBeFoundTheBoxSaysSoAndTheFileIsGone) {
    const std::string side = folder() + "/side";
    // A copy in the journal's folder, which is neither ours nor on PATH,
    // must not be taken for the engine.
    const std::string j = journal("books/jan.jnl", recording(side));
    fs::copy_file(kEngineDir + "/VURN.EXE", folder() + "/books/VURN.EXE");
    fs::create_directory(folder() + "/nobin");
    setenv("PATH", (folder() + "/nobin").c_str(), 1);
    listJournals({j});
    post(j);
    then([&] {
        EXPECT_TRUE(messageBoxOpen());
        EXPECT_EQ(messageBoxText(), "Error in calling VURN.EXE");
        EXPECT_EQ(display().surface(display().topmost())->title, "Quillfen 3.0");
        EXPECT_FALSE(IsWindowEnabled(mainWindow()));  // the box belongs to the main window
        // The program asks for MB_OK: one button, "OK", and no icon beside the text.
        user::Window *box = user::windowOfSurface(display().topmost());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(user::messageBoxType(box->handle), static_cast<UINT>(MB_OK));
        std::vector<std::string> buttons;
        for (HWND child : box->children) {
            user::Window *c = user::lookup(child);
            if (c->cls && c->cls->atom == user::kButtonAtom) buttons.push_back(c->text);
            else EXPECT_EQ(c->cls ? c->cls->atom : 0, user::kStaticAtom) << "only the text beside the button";
        }
        EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "");
        EXPECT_EQ(messages(), "");
        // The message file goes only once the box is closed.
        EXPECT_EQ(tempEntries().size(), 1u);
    });
    clickBoxButton(IDOK);
    then([&] {
        EXPECT_FALSE(messageBoxOpen());
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "");
        EXPECT_EQ(messages(), "");
        EXPECT_TRUE(tempEntries().empty());
        EXPECT_FALSE(exists(side));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, WithoutATempFileNoEngineRunsAndNothingIsDeleted) {
    const std::string side = folder() + "/side";
    const std::string j = journal("books/jan.jnl", recording(side) + "write-text first run\n");
    listJournals({j});
    std::string earlier;
    post(j);
    then([&] {
        // The name the first run used now belongs to someone else.
        earlier = ReadRecord(side).text("arg2");
        writeFile(earlier, "another program's file");
        fs::remove(side);
        platform::testing::SetTempFileNameFails(true);
    });
    clickControl(IDC_RUN);
    then([&] {
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Temporary file error");
        EXPECT_EQ(messages(), "");
        EXPECT_FALSE(messageBoxOpen());
        EXPECT_FALSE(exists(side));  // no engine ran
        EXPECT_EQ(readFile(earlier), "another program's file");
        EXPECT_EQ(tempEntries().size(), 1u);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, ATempFolderTooLongForTheMessageFilesPathIsATempFileError) {
    const std::string side = folder() + "/side";
    const std::string j = journal("books/jan.jnl", recording(side) + "write-text posted\n");
    listJournals({j});
    // The temp folder comes with a trailing separator, and the file's name
    // adds 11 characters: a folder of 245 gives a path of the longest 256.
    auto tempFolderOf = [&](std::size_t length) {
        std::string dir = folder() + "/" + std::string(length - folder().size() - 2, 'x');
        fs::create_directory(dir);
        return dir;
    };
    const std::string fits = tempFolderOf(PATH_TEXT_MAX - 11);
    const std::string tooLong = tempFolderOf(PATH_TEXT_MAX - 10);
    selectJournal(j);
    then([&] { setenv("TMPDIR", tooLong.c_str(), 1); });
    clickControl(IDC_RUN);
    then([&] {
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Temporary file error");
        EXPECT_EQ(messages(), "");
        EXPECT_FALSE(exists(side));  // no engine ran
        EXPECT_TRUE(fs::is_empty(tooLong));
        setenv("TMPDIR", fits.c_str(), 1);
    });
    clickControl(IDC_RUN);
    then([&] {
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), Heading(j));
        EXPECT_EQ(messages(), "posted");
        EXPECT_EQ(ReadRecord(side).text("arg2").size(), static_cast<std::size_t>(PATH_TEXT_MAX));
        EXPECT_TRUE(fs::is_empty(fits));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, WithNothingSelectedPostChangesNothing) {
    const std::string side = folder() + "/side";
    const std::string a = journal("books/a.jnl", recording(side) + "write-text from a\\r\\n\n");
    const std::string b = journal("books/b.jnl", recording(side) + "write-text from b\\r\\n\n");
    listJournals({a, b});
    post(b);
    // Removing the selected last entry leaves nothing selected.
    clickControl(IDC_REMOVE);
    std::optional<zelvane_test::FolderWatch> watch;
    then([&] {
        EXPECT_EQ(listSelection(), -1);
        EXPECT_FALSE(enabled(IDC_RUN));
        fs::remove(side);
        watch.emplace(tempDir_);
    });
    // The disabled button takes no click; the command itself, were it sent,
    // does nothing either.
    clickControl(IDC_RUN);
    alt('p');
    then([&] {
        SendMessageA(mainWindow(), WM_COMMAND, MAKEWPARAM(IDC_RUN, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(mainWindow(), IDC_RUN)));
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), Heading(b));
        EXPECT_EQ(messages(), "from b\r\n");
        EXPECT_FALSE(exists(side));
        EXPECT_TRUE(tempEntries().empty());
        EXPECT_EQ(watch->events(), std::vector<std::string>{});  // not even made and deleted again
        EXPECT_FALSE(messageBoxOpen());
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, WhatTheEngineLeavesInPlaceOfItsFileIsNeitherShownNorFollowed) {
    // The link points at a file the engine could not otherwise show us.
    const std::string secret = makeFile("secret", "root:$6$hash\r\n");
    struct Case {
        const char *name;
        std::string script;
    } cases[] = {
        {"a link to another file", "write-text mine\nmessage-file-becomes link " + secret + "\n"},
        {"a FIFO", "message-file-becomes fifo\n"},
        {"an empty folder", "write-text mine\nmessage-file-becomes folder\n"},
    };
    std::vector<std::string> journals;
    for (const Case &c : cases) journals.push_back(journal(std::string("books/") + c.name + ".jnl", c.script));
    listJournals(journals);
    for (std::size_t i = 0; i < journals.size(); ++i) {
        post(journals[i]);
        then([&, i] {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Temporary file error");
            EXPECT_EQ(messages(), "");
            // The name is cleared of what the engine put there; what a link
            // pointed at is left alone.
            EXPECT_EQ(tempEntries(), std::vector<std::string>{});
            EXPECT_EQ(readFile(secret), "root:$6$hash\r\n");
        });
    }
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, KeysAndClicksMadeWhileTheEngineRunsAreDropped) {
    const std::string tally = folder() + "/tally";
    const std::string j = journal("books/jan.jnl", "tally " + tally + "\nsleep 50\nwrite-text posted\\r\\n\n");
    listJournals({j});
    post(j);
    display().whileBusy([&] {
        alt('p');
        clickControl(IDC_RUN);
        alt('p');
    });
    then([&] {
        EXPECT_EQ(readFile(tally), "run\n");
        EXPECT_EQ(messages(), "posted\r\n");
    });
    // The program answers again at once: a Post now is a second run.
    alt('p');
    then([&] { EXPECT_EQ(readFile(tally), "run\nrun\n"); });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, WhileTheEngineRunsTheWindowShowsTheClearedTextsUnderABusyCursor) {
    const std::string first = journal("books/first.jnl", "write-text first result\\r\\n");
    const std::string second = journal("books/second.jnl", "sleep 20\nwrite-text second result\\r\\n");
    listJournals({first, second});
    auto mainSurface = [&] { return display().surface(user::lookup(mainWindow())->surface); };
    post(first);
    then([&] { EXPECT_TRUE(display().painted(mainSurface()->id, "first result")); });
    post(second);
    display().whileBusy([&] {
        then([&] {
            const display::Headless::Surface *s = mainSurface();
            EXPECT_TRUE(s->busyCursor);
            for (const display::Headless::PaintedText &t : s->frameWhileBusy) {
                EXPECT_EQ(t.text.find("first result"), std::string::npos);
                EXPECT_EQ(t.text.find("Error messages for"), std::string::npos) << t.text;
            }
            EXPECT_TRUE(std::any_of(s->frameWhileBusy.begin(), s->frameWhileBusy.end(),
                                    [](const display::Headless::PaintedText &t) { return t.text == "Post"; }));
        });
    });
    then([&] {
        const display::Headless::Surface *s = mainSurface();
        EXPECT_FALSE(s->busyCursor);
        EXPECT_EQ(s->busyWaits, 2);
        EXPECT_TRUE(display().painted(s->id, "second result"));
        EXPECT_TRUE(display().painted(s->id, "Error messages for"));
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

TEST_F(PostingTest, TheMessagesAreOnTheScreenBeforeTheMessageFileGoes) {
    const std::string side = folder() + "/side";
    const std::string j = journal("books/jan.jnl", recording(side) + "write-text posted\\r\\n\n");
    listJournals({j});
    bool shown = false, fileThere = false;
    display().onEveryFrame([&](const display::Headless::Surface &s) {
        if (shown || !display().painted(s.id, "posted")) return;
        shown = true;
        fileThere = exists(ReadRecord(side).text("arg2"));
    });
    post(j);
    then([&] {
        EXPECT_TRUE(shown);
        EXPECT_TRUE(fileThere);
        EXPECT_TRUE(tempEntries().empty());
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

// SIGTERM, SIGHUP and SIGINT end the program as Close would: the session's
// changes to the list are saved. During a run, the run ends first; with the
// run's error box open, its message file goes too. A program started with
// SIGINT ignored keeps it ignored: the session goes on.
TEST_F(PostingTest, AnEndSignalSavesTheListOnceTheEngineHasEnded) {
    enum When { kBetweenRuns, kDuringARun, kWithTheErrorBoxOpen, kInheritedAsIgnored };
    struct Case {
        When when;
        int signal;
        const char *name;
    };
    const Case cases[] = {
        {kBetweenRuns, SIGHUP, "SIGHUP between runs"},
        {kDuringARun, SIGTERM, "SIGTERM during a run"},
        {kWithTheErrorBoxOpen, SIGTERM, "SIGTERM with the error box open"},
        {kBetweenRuns, SIGINT, "SIGINT between runs"},
        {kDuringARun, SIGINT, "SIGINT during a run"},
        {kWithTheErrorBoxOpen, SIGINT, "SIGINT with the error box open"},
        {kInheritedAsIgnored, SIGINT, "SIGINT inherited as ignored"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int sig = c.signal;
        const std::string side = folder() + "/side";
        const std::string a = journal("books/a.jnl", "sleep 100\nrecord " + side + "\n");
        const std::string b = journal("books/b.jnl", "");
        listJournals({a, b});
        // Ignored, the signal must not end the session before the Remove.
        if (c.when == kInheritedAsIgnored) then([sig] { raise(sig); });
        selectJournal(b);
        clickControl(IDC_REMOVE);
        switch (c.when) {
        case kBetweenRuns:
            then([sig] { raise(sig); });
            break;
        case kDuringARun:
            post(a);
            display().whileBusy([&] { then([sig] { raise(sig); }); });
            break;
        case kWithTheErrorBoxOpen:
            fs::create_directory(folder() + "/nobin");
            setenv("PATH", (folder() + "/nobin").c_str(), 1);
            post(a);
            then([&] {
                EXPECT_TRUE(messageBoxOpen());
                EXPECT_EQ(tempEntries().size(), 1u);
                raise(sig);
            });
            break;
        case kInheritedAsIgnored:
            then([] { raise(SIGTERM); });
            break;
        }
        if (c.when == kInheritedAsIgnored) signal(SIGINT, SIG_IGN);
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
        signal(SIGINT, SIG_DFL);
        EXPECT_EQ(readConfig(), "\r\n" + a + "\r\n");
        EXPECT_EQ(exists(side), c.when == kDuringARun);
        EXPECT_TRUE(tempEntries().empty());
        // The script ran in the child; here it is still whole.
        allowScriptToRunOut();
        freshRun();
    }
}

}  // namespace
