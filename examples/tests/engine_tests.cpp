// Runs the built VURN.EXE as a process, in a fresh folder for each test, the
// way ZELVANE runs it: that folder is the working directory and the message
// file exists, empty, when the engine starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Bounds each single engine run, not a whole test; Run compares it with a steady clock, so changes
// to the system time neither shorten nor stretch it.
constexpr auto kEngineTimeLimit = std::chrono::seconds(20);

// Binary mode keeps CR LF as it stands, which the message checks rely on. A file that cannot be
// opened reads as an empty string, so an empty result does not show that the file exists; tests
// that care check existence as well.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the text
// is on its way to disk before an engine run starts.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Splits at CR LF and drops the line ends: "a\r\nb\r\n" gives "a" and "b", and empty text gives no
// lines. A lone LF does not split; it stays inside its line. Text after the last CR LF is not
// returned but fails the test.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF: " << text.substr(start);
  return lines;
}

int CountLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// When a run is killed for taking too long, stderrText stays empty too, as Run returns before it
// reads the file.
struct Outcome {
  int exitCode = -1;  // -1: killed, or did not end in time
  std::string stderrText;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string and holds
    // the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "vurn-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "books";
    fs::create_directory(dir_);
    // The message file lies beside the books folder, not in it, so the engine has to use the path
    // it is given rather than its working directory.
    messages_ = root_ / "qlf1234.TMP";
    WriteText(messages_, "");
    fs::copy_file(fs::path(VURN_SAMPLES) / "accounts.txt", dir_ / "accounts.txt");
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail a test.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Runs VURN.EXE with these arguments in the books folder, within a time
  // limit. fileSizeLimit > 0 caps the size of every file the engine writes.
  Outcome Run(const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    fs::path errPath = root_ / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
      // A file instead of a pipe takes any amount of output without the parent having to read
      // while the child runs. O_TRUNC drops the output of an earlier Run in the same test.
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // _exit ends the child without flushing output buffers or running exit handlers inherited
      // from the test program. 126 here and 127 after execv mark runs in which the engine itself
      // did not start.
      if (err < 0 || dup2(err, 2) < 0 || chdir(dir_.c_str()) != 0) _exit(126);
      if (fileSizeLimit > 0) {
        // Both the ignored signal and the limit survive execv, so they can be set here and hold
        // for the engine. With the default action the signal would kill it and exitCode would stay
        // -1.
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      // By convention the first argument is the program itself, and execv needs the closing null
      // pointer. The pointers refer to the strings in args, which stay alive until execv replaces
      // the process.
      std::vector<char*> argv{const_cast<char*>(VURN_EXE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(VURN_EXE, argv.data());
      _exit(127);
    }
    Outcome outcome;
    if (pid < 0) return outcome;
    auto deadline = std::chrono::steady_clock::now() + kEngineTimeLimit;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can check the
    // deadline between short sleeps.
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        // This second, blocking wait collects the killed child, which would otherwise remain as a
        // zombie.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "VURN.EXE did not end in time";
        return outcome;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An engine ended by a signal has no exit code, so -1 stays and fails comparisons with 0, 1 or
    // 2.
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.stderrText = ReadText(errPath);
    return outcome;
  }

  // Posts a journal of this text, named as given, from the books folder.
  Outcome Post(const std::string& name, const std::string& journal, rlim_t fileSizeLimit = 0) {
    // A journal of the same name is replaced, which lets a test post a changed version of it. The
    // message file is left alone: tests that post repeatedly empty it themselves where they need
    // to.
    WriteText(dir_ / name, journal);
    return Run({(dir_ / name).string(), messages_.string()}, fileSizeLimit);
  }
  Outcome PostSample(const std::string& name) {
    fs::copy_file(fs::path(VURN_SAMPLES) / name, dir_ / name, fs::copy_options::overwrite_existing);
    return Run({(dir_ / name).string(), messages_.string()});
  }

  std::string Messages() const { return ReadText(messages_); }
  std::string Ledger() const { return ReadText(dir_ / "ledger.txt"); }
  bool LedgerExists() const { return fs::exists(dir_ / "ledger.txt"); }

  fs::path root_, dir_, messages_;
};

TEST_F(EngineTest, CleanJournalPostsEveryEntryWithoutMessages) {
  Outcome outcome = PostSample("january.jnl");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.stderrText;
  EXPECT_EQ(Messages(), "");
  EXPECT_TRUE(fs::exists(messages_));
  std::string ledger = Ledger();
  EXPECT_EQ(CountLines(ledger), 9) << ledger;  // the account lines of its four entries
  // Ledger fields are separated by tabs: posting number, date, journal name, line of the entry's
  // date in the journal, account, debit, credit, description, and the account line's own text. The
  // unused amount field stays empty, hence the two tabs in a row.
  EXPECT_NE(ledger.find("4\t2026-01-31\tjanuary.jnl\t17\t6100\t1200.00\t\tRent for January\tRent expense\n"),
            std::string::npos)
      << ledger;
  EXPECT_NE(ledger.find("2\t2026-01-15\tjanuary.jnl\t8\t2100\t\t190.00\tInvoice 1001 to the bakery\tVAT\n"),
            std::string::npos)
      << ledger;

  // A second journal grows the ledger by its own entries.
  Post("march.jnl",
       "2026-03-01 Phone\n  6300  Dr  30.00\n  1000  Cr  30.00\n");
  EXPECT_EQ(Messages(), "");
  // Comparing with the old text plus the new rows proves both that earlier rows are unchanged and
  // that numbering goes on from posting 4 to 5.
  EXPECT_EQ(Ledger(), ledger + "5\t2026-03-01\tmarch.jnl\t1\t6300\t30.00\t\tPhone\t\n"
                               "5\t2026-03-01\tmarch.jnl\t1\t1000\t\t30.00\tPhone\t\n");
}

TEST_F(EngineTest, PostingAgainPostsOnlyTheEntriesTheLedgerLacks) {
  const std::string phone = "2026-03-01 Phone\r\n  6300  Dr  30.00\r\n  1000  Cr  30.00\r\n";
  const std::string stamps = "2026-03-02 Stamps\r\n  6200  Dr  9.00\r\n  1100  Cr  9.00\r\n";
  ASSERT_EQ(Post("march.jnl", phone + "\r\n" + stamps).exitCode, 0);
  const std::string ledger = Ledger();

  // Later the same journal has a new entry in front, a mended description,
  // its lines in another order, and a second, alike purchase of stamps.
  Outcome again = Post("march.jnl",
                       "2026-02-28 Late invoice\r\n  1200  Dr  50.00\r\n  4000  Cr  50.00\r\n\r\n"
                       "2026-03-01 Phone bill\r\n  1000  Cr  30.00\r\n  6300  Dr  30.00\r\n\r\n" +
                           stamps + "\r\n" + stamps);
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(CrLfLines(Messages()),
            (std::vector<std::string>{
                "march.jnl(5): entry 2026-03-01 \"Phone bill\" is already in the ledger as posting 1; "
                "not posted again",
                "march.jnl(9): entry 2026-03-02 \"Stamps\" is already in the ledger as posting 2; "
                "not posted again",
                "march.jnl: 2 of 4 entries posted"}));
  std::string now = Ledger();
  EXPECT_TRUE(now.starts_with(ledger));
  EXPECT_EQ(now.substr(ledger.size()),
            "3\t2026-02-28\tmarch.jnl\t1\t1200\t50.00\t\tLate invoice\t\n"
            "3\t2026-02-28\tmarch.jnl\t1\t4000\t\t50.00\tLate invoice\t\n"
            "4\t2026-03-02\tmarch.jnl\t13\t6200\t9.00\t\tStamps\t\n"
            "4\t2026-03-02\tmarch.jnl\t13\t1100\t\t9.00\tStamps\t\n");

  // The same entries in a journal of another name are other entries.
  WriteText(messages_, "");
  EXPECT_EQ(Post("april.jnl", phone).exitCode, 0);
  EXPECT_EQ(Messages(), "");
}

TEST_F(EngineTest, EachProblemGivesItsMessageAndNothingIsPosted) {
  struct Case {
    const char* journal;
    const char* message;
  };
  // In the two cut descriptions, "Rent for offices 1 to 9 and 14 at the M" is 39 characters, so
  // the umlaut is the 40th and is kept whole, whether it takes two bytes or one.
  const Case cases[] = {
      {"2026-01-31 Rent\n  6100  Dr  1200.00\n  1000  Cr  1100.00\n",
       "t.jnl(1): entry 2026-01-31 \"Rent\" does not balance: debit 1200.00, credit 1100.00"},
      // Descriptions are cut after 40 characters: a UTF-8 character counts
      // as one and is never split; any other byte is a character of its own.
      {"2026-01-31 Rent for offices 1 to 9 and 14 at the M\xC3\xBChle\n  6100  Dr  1.00\n  1000  Cr  2.00\n",
       "t.jnl(1): entry 2026-01-31 \"Rent for offices 1 to 9 and 14 at the M\xC3\xBC...\" does not balance: "
       "debit 1.00, credit 2.00"},
      {"2026-01-31 Rent for offices 1 to 9 and 14 at the M\xFChle\n  6100  Dr  1.00\n  1000  Cr  2.00\n",
       "t.jnl(1): entry 2026-01-31 \"Rent for offices 1 to 9 and 14 at the M\xFC...\" does not balance: "
       "debit 1.00, credit 2.00"},
      {"2026-02-30 Phone\n  6300  Dr  1.00\n  1000  Cr  1.00\n",
       "t.jnl(1): invalid date \"2026-02-30\": an entry begins with a real date written YYYY-MM-DD"},
      {"2025-02-29 Phone\n  6300  Dr  1.00\n  1000  Cr  1.00\n",
       "t.jnl(1): invalid date \"2025-02-29\": an entry begins with a real date written YYYY-MM-DD"},
      {"31.01.2026 Phone\n  6300  Dr  1.00\n  1000  Cr  1.00\n",
       "t.jnl(1): invalid date \"31.01.2026\": an entry begins with a real date written YYYY-MM-DD"},
      {"2026-01-31 Chair\n  6200  Dr  149.9\n  1000  Cr  149.90\n",
       "t.jnl(2): invalid amount \"149.9\": amounts are above zero, with exactly two decimals, e.g. 1200.00"},
      {"2026-01-31 Chair\n  6200  Dr  1,149.90\n  1000  Cr  1149.90\n",
       "t.jnl(2): invalid amount \"1,149.90\": amounts are above zero, with exactly two decimals, e.g. 1200.00"},
      {"2026-01-31 Chair\n  6200  Dr  -5.00\n  1000  Cr  -5.00\n",
       "t.jnl(2): invalid amount \"-5.00\": amounts are above zero, with exactly two decimals, e.g. 1200.00"},
      {"2026-01-31 Chair\n  6200  Dr  0.00\n  1000  Cr  0.00\n",
       "t.jnl(2): invalid amount \"0.00\": amounts are above zero, with exactly two decimals, e.g. 1200.00"},
      {"2026-01-31 Cash\n  1100  Dr  200.00\n",
       "t.jnl(1): entry 2026-01-31 \"Cash\" needs at least two account lines"},
      {"2026-01-31 Travel\n  6900  Dr  40.00\n  1000  Cr  40.00\n",
       "t.jnl(2): account 6900 is not in the chart of accounts"},
      {"2026-01-31 Stamps\n  6200  Db  5.00\n  1100  Cr  5.00\n",
       "t.jnl(2): \"Db\" is neither Dr (debit) nor Cr (credit)"},
      {"2026-01-31 Stamps\n  6200  5.00\n  1100  Cr  5.00\n",
       "t.jnl(2): account line not understood: write the account, Dr or Cr, and the amount, "
       "e.g. \"  6100  Dr  1200.00  Rent\""},
      {"# no date line\n  6200  Dr  5.00\n",
       "t.jnl(2): account line outside an entry: an entry begins with a date line, "
       "e.g. \"2026-01-31 Rent for January\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.journal);
    // All cases share one folder, so old messages are cleared; otherwise the first line could
    // belong to an earlier case.
    WriteText(messages_, "");
    Outcome outcome = Post("t.jnl", c.journal);
    EXPECT_EQ(outcome.exitCode, 1);
    std::vector<std::string> lines = CrLfLines(Messages());
    // Must stop the test here, as front and back on an empty vector are undefined.
    ASSERT_FALSE(lines.empty());
    // Only the first problem is compared in full, since a journal may give more, such as a bad
    // amount on both lines.
    EXPECT_EQ(lines.front(), c.message);
    EXPECT_EQ(lines.back().find("t.jnl: 0 of "), 0u) << lines.back();
    EXPECT_FALSE(LedgerExists());
  }
}

TEST_F(EngineTest, SampleWithProblemsPostsItsSoundEntryAndReportsEachProblem) {
  Outcome outcome = PostSample("february.jnl");
  EXPECT_EQ(outcome.exitCode, 1);
  std::string text = Messages();
  std::vector<std::string> lines = CrLfLines(text);
  // CrLfLines leaves a lone LF inside a line, so one would make this count larger than the number
  // of lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(lines.size()))
      << "a line end that is not CR LF";
  ASSERT_EQ(lines.size(), 7u) << text;  // six problems, then the count
  EXPECT_EQ(lines.back(), "february.jnl: 1 of 7 entries posted");
  // Leaves out the last line, the count, which has no line number and so no parenthesis after the
  // name.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].find("february.jnl("), 0u) << lines[i];
  std::string ledger = Ledger();
  EXPECT_EQ(CountLines(ledger), 2);
  EXPECT_NE(ledger.find("1\t2026-02-02\tfebruary.jnl\t4\t1000\t1190.00"), std::string::npos) << ledger;
}

TEST_F(EngineTest, MissingChartOfAccountsGivesOneMessageAndPostsNothing) {
  fs::remove(dir_ / "accounts.txt");
  Outcome outcome = PostSample("january.jnl");
  EXPECT_NE(outcome.exitCode, 0);
  std::vector<std::string> lines = CrLfLines(Messages());
  ASSERT_EQ(lines.size(), 1u);
  // Position 0 pins only the start of the message; what follows the file name may vary.
  EXPECT_EQ(lines[0].find("january.jnl: cannot read the chart of accounts accounts.txt"), 0u)
      << lines[0];
  EXPECT_NE(outcome.stderrText.find("accounts.txt"), std::string::npos);
  EXPECT_FALSE(LedgerExists());
}

TEST_F(EngineTest, RunsThatCannotTakePlaceFailWithAClearLine) {
  fs::path journal = dir_ / "january.jnl";
  fs::copy_file(fs::path(VURN_SAMPLES) / "january.jnl", journal);
  struct Case {
    std::vector<std::string> args;
    const char* inStderr;
  };
  // The first three have the wrong number of arguments, the others a path that cannot serve. The
  // last names the journal as its own message file.
  const Case cases[] = {
      {{}, "usage: VURN.EXE <journal> <message-file>"},
      {{journal.string()}, "usage: VURN.EXE <journal> <message-file>"},
      {{journal.string(), messages_.string(), "extra"}, "usage: VURN.EXE <journal> <message-file>"},
      {{(dir_ / "none.jnl").string(), messages_.string()}, "cannot read the journal"},
      {{journal.string(), (root_ / "no-such-dir" / "m.tmp").string()}, "cannot write the message file"},
      {{journal.string(), journal.string()}, "is the journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inStderr);
    Outcome outcome = Run(c.args);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.stderrText.find(c.inStderr), std::string::npos) << outcome.stderrText;
    EXPECT_FALSE(LedgerExists());
  }
  // What could not be posted is also told in the message file when it can be written.
  EXPECT_NE(Messages().find("none.jnl: cannot read the journal"), std::string::npos) << Messages();
  // Guards against the journal being emptied or written to in the case where it is also given as
  // the message file.
  EXPECT_EQ(ReadText(journal), ReadText(fs::path(VURN_SAMPLES) / "january.jnl"));
}

TEST_F(EngineTest, FailedLedgerWriteLeavesTheLedgerAsItWas) {
  // Rows in the ledger's own format, standing for an earlier posting of another journal.
  const std::string before = "1\t2026-01-01\told.jnl\t1\t1000\t1.00\t\tOld\t\n"
                             "1\t2026-01-01\told.jnl\t1\t3000\t\t1.00\tOld\t\n";
  WriteText(dir_ / "ledger.txt", before);
  // Room for part of the first row only: the write breaks off mid-entry.
  Outcome outcome = Post("march.jnl", "2026-03-01 Phone\n  6300  Dr  30.00\n  1000  Cr  30.00\n",
                         before.size() + 20);
  EXPECT_EQ(outcome.exitCode, 2);
  // The part of the row that did fit must be gone again, not just the rest missing.
  EXPECT_EQ(Ledger(), before);
  EXPECT_NE(Messages().find("march.jnl: ledger.txt could not be written"), std::string::npos)
      << Messages();

  fs::remove(dir_ / "ledger.txt");
  // A folder of that name makes opening the ledger fail for any user, while withdrawn file
  // permissions would not stop root.
  fs::create_directory(dir_ / "ledger.txt");
  outcome = Post("march.jnl", "2026-03-01 Phone\n  6300  Dr  30.00\n  1000  Cr  30.00\n");
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.stderrText.find("ledger.txt cannot be opened"), std::string::npos)
      << outcome.stderrText;
}

}  // namespace
