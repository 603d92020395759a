// VURN.EXE, the sample posting engine: checks a journal and appends its sound
// entries to the ledger of the working directory.
//
//   VURN.EXE <journal> <message-file>
//
// Files, all plain text:
//
//   <journal>       the entries to post (format below).
//   <message-file>  receives one line per problem, each ended by CR LF and
//                   naming the journal's file name and line number:
//                     jan.jnl(12): entry 2026-01-31 "Rent" does not balance: debit 1200.00, credit 1100.00
//                   Problems of the whole run (no chart of accounts, ledger
//                   not writable) name the file alone: "jan.jnl: ...". After
//                   any problem a last line tells how many entries were
//                   posted. Nothing at all is written when the journal posts
//                   cleanly.
//                   The file is appended to, never truncated, and left in place.
//   accounts.txt    the chart of accounts, in the working directory: one
//                   account a line, its code first, then its name; '#' starts
//                   a comment line. Without it nothing is posted.
//   ledger.txt      the ledger, in the working directory, created when first
//                   needed. One line (LF) per account line of a posted entry,
//                   nine fields separated by tabs:
//                     posting  date  journal  line  account  debit  credit  description  memo
//                   "posting" numbers the posted entries 1, 2, 3, ... through
//                   the ledger; "journal" is the journal's file name and
//                   "line" the line of the entry's date line in it. Of debit
//                   and credit exactly one holds an amount, the other is
//                   empty. Tabs in texts are written as blanks.
//
// Journal format:
//
//   # a comment line ('#' as its first non-blank character)
//   2026-01-31 Rent for January
//     6100  Dr  1200.00  Rent expense
//     1000  Cr  1200.00  Bank
//
//   - An entry begins with a date line: a real calendar date YYYY-MM-DD at the
//     very start of the line, then the entry's description (may be empty).
//   - Its account lines follow, each indented by at least one blank or tab:
//     the account code, "Dr" (debit) or "Cr" (credit), the amount, and an
//     optional memo (the rest of the line).
//   - Amounts are above zero and have exactly two decimals: 1200.00, 0.50;
//     no sign, no thousands separators, at most 12 digits before the point.
//   - A blank line ends an entry; so does the next date line. Comment lines
//     may stand anywhere and end nothing. CR LF and LF line ends both work.
//
// An entry is posted when its date and amounts are valid, it has at least two
// account lines, every account is in accounts.txt, its debits equal its
// credits, and the ledger does not hold it yet. Entries with problems are
// reported and not posted; the others are.
//
// Posting a journal again posts only the entries the ledger lacks. The ledger
// knows an entry by its journal's file name, its date and its account lines
// (accounts, sides and amounts, in any order); descriptions, memos and line
// numbers do not count, so adding entries or mending a typo posts nothing
// twice. An entry changed in its date, accounts or amounts after posting is a
// new entry: correct a posted entry with a correcting entry instead. Two alike
// entries in one journal are two entries: the ledger must hold both.
//
// Entries are appended whole or not at all: when a write to the ledger fails,
// the ledger is cut back to its size before the run. A lock on the ledger
// keeps two runs in one folder from interleaving.
//
// Exit code: 0 when every entry was posted, 1 when the journal had problems
// (see the message file), 2 when the run could not take place at all (wrong
// usage, unreadable journal or accounts.txt, message file or ledger not
// writable); the reason is also written to stderr.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kAccountsFile = "accounts.txt";
constexpr const char* kLedgerFile = "ledger.txt";
constexpr int kExitPosted = 0;
constexpr int kExitProblems = 1;
constexpr int kExitFailed = 2;
constexpr std::size_t kMaxIntegerDigits = 12;  // keeps every sum of cents far inside int64
constexpr std::size_t kShownTextLength = 40;   // longer descriptions are cut in messages

struct Message {
  long line;
  std::string text;
};

struct AccountLine {
  long line = 0;
  std::string account;
  bool debit = true;
  std::int64_t cents = 0;
  std::string memo;
};

struct Entry {
  long line = 0;
  std::string date;
  std::string description;
  bool sound = true;  // false once any problem of the entry was reported
  bool amountsValid = true;
  std::vector<AccountLine> lines;
};

// ---- small text helpers -------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word of s; s keeps the rest.
std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  std::string_view word = s.substr(0, end);
  s = Trim(s.substr(end));
  return word;
}

// The bytes of the character that `s` begins with: a well-formed UTF-8
// sequence of two to four bytes, or else one byte (ASCII, or a character of
// a single-byte code page), which is how ZELVANE draws the same bytes.
std::size_t CharacterLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t length = 1;
  char32_t min = 0, ch = 0;
  if (byte(0) >= 0xC2 && byte(0) <= 0xDF) length = 2, min = 0x80, ch = byte(0) & 0x1F;
  else if (byte(0) >= 0xE0 && byte(0) <= 0xEF) length = 3, min = 0x800, ch = byte(0) & 0x0F;
  else if (byte(0) >= 0xF0 && byte(0) <= 0xF4) length = 4, min = 0x10000, ch = byte(0) & 0x07;
  if (length == 1 || s.size() < length) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 1;
    ch = (ch << 6) | (byte(i) & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 1;
  return length;
}

// A text from the journal as a message shows it: control bytes would break
// the message file's lines, so they become '?'; long texts are cut after
// kShownTextLength characters, never inside one.
std::string Shown(std::string_view s) {
  std::string out;
  std::size_t characters = 0;
  while (!s.empty() && characters < kShownTextLength) {
    const std::size_t length = CharacterLength(s);
    if (length == 1)
      out += (static_cast<unsigned char>(s[0]) < 0x20 || s[0] == 0x7f) ? '?' : s[0];
    else
      out.append(s.substr(0, length));
    s.remove_prefix(length);
    ++characters;
  }
  if (!s.empty()) out += "...";
  return out;
}

// A text as the ledger stores it: tabs separate its fields, LF its lines.
std::string LedgerField(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string FormatCents(std::int64_t cents) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buf;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // A byte-order mark from an editor is no part of the first line.
  if (!lines.empty() && lines[0].starts_with("\xEF\xBB\xBF")) lines[0].erase(0, 3);
  return lines;
}

// ---- values ---------------------------------------------------------------

// A real Gregorian calendar date written YYYY-MM-DD, years 0001 to 9999.
bool ValidDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit(s[i])) return false;
  auto number = [&](std::size_t at, std::size_t len) {
    int n = 0;
    for (std::size_t i = at; i < at + len; ++i) n = n * 10 + (s[i] - '0');
    return n;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

// An amount above zero with exactly two decimals, in cents; false otherwise.
bool ParseAmount(std::string_view s, std::int64_t& cents) {
  std::size_t point = s.find('.');
  if (point == std::string_view::npos || point == 0 || point > kMaxIntegerDigits ||
      s.size() != point + 3)
    return false;
  std::int64_t value = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == point) continue;
    if (!IsDigit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
  }
  if (value == 0) return false;
  cents = value;
  return true;
}

// ---- files ----------------------------------------------------------------

// Reads a whole file; on failure returns false with errno set.
bool ReadFile(const char* path, std::string& text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadAllAt(int fd, std::string& text, off_t size) {
  text.resize(static_cast<std::size_t>(size));
  off_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, text.data() + done, static_cast<std::size_t>(size - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

bool SameFile(const struct stat& a, const char* path) {
  struct stat b;
  return stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- the run --------------------------------------------------------------

class Run {
 public:
  explicit Run(std::string journalName) : journalName_(std::move(journalName)) {}

  // A problem at a line of the journal.
  void Report(long line, std::string text) { messages_.push_back({line, std::move(text)}); }
  // A message about the whole run; these follow the journal's own.
  void Note(std::string text) { notes_.push_back(std::move(text)); }
  bool HasProblems() const { return !messages_.empty() || !notes_.empty(); }

  // The message file's text: messages in journal order, each ended by CR LF.
  std::string MessageText() const {
    std::vector<Message> sorted = messages_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Message& a, const Message& b) { return a.line < b.line; });
    std::string out;
    for (const Message& m : sorted)
      out += journalName_ + "(" + std::to_string(m.line) + "): " + m.text + "\r\n";
    for (const std::string& note : notes_) out += journalName_ + ": " + note + "\r\n";
    return out;
  }

  const std::vector<std::string>& Notes() const { return notes_; }
  const std::string& JournalName() const { return journalName_; }

 private:
  std::string journalName_;
  std::vector<Message> messages_;
  std::vector<std::string> notes_;
};

std::string EntryName(const Entry& e) {
  return "entry " + Shown(e.date) + " \"" + Shown(e.description) + "\"";
}

std::set<std::string> ParseAccounts(const std::string& text) {
  std::set<std::string> accounts;
  for (const std::string& raw : SplitLines(text)) {
    std::string_view rest = raw;
    std::string_view code = NextWord(rest);
    if (!code.empty() && code.front() != '#') accounts.emplace(code);
  }
  return accounts;
}

void ParseAccountLine(Run& run, Entry& entry, long lineNo, std::string_view text,
                      const std::set<std::string>& accounts) {
  std::string_view rest = text;
  AccountLine line;
  line.line = lineNo;
  line.account = std::string(NextWord(rest));
  std::string_view side = NextWord(rest);
  std::string_view amount = NextWord(rest);
  line.memo = std::string(rest);
  if (amount.empty()) {
    run.Report(lineNo, "account line not understood: write the account, Dr or Cr, and the "
                       "amount, e.g. \"  6100  Dr  1200.00  Rent\"");
    entry.sound = false;
    entry.amountsValid = false;
    entry.lines.push_back(std::move(line));  // still a line of the entry when counting them
    return;
  }
  if (side == "Dr" || side == "DR" || side == "dr") {
    line.debit = true;
  } else if (side == "Cr" || side == "CR" || side == "cr") {
    line.debit = false;
  } else {
    run.Report(lineNo, "\"" + Shown(side) + "\" is neither Dr (debit) nor Cr (credit)");
    entry.sound = false;
    entry.amountsValid = false;
  }
  if (!ParseAmount(amount, line.cents)) {
    run.Report(lineNo, "invalid amount \"" + Shown(amount) +
                           "\": amounts are above zero, with exactly two decimals, e.g. 1200.00");
    entry.sound = false;
    entry.amountsValid = false;
  }
  if (!accounts.contains(line.account)) {
    run.Report(lineNo, "account " + Shown(line.account) + " is not in the chart of accounts");
    entry.sound = false;
  }
  entry.lines.push_back(std::move(line));
}

// Entry-wide checks, once all of its lines are read.
void CloseEntry(Run& run, Entry& entry) {
  if (entry.lines.size() < 2) {
    run.Report(entry.line, EntryName(entry) + " needs at least two account lines");
    entry.sound = false;
    return;
  }
  if (!entry.amountsValid) return;  // a total over unreadable amounts would mislead
  std::int64_t debit = 0, credit = 0;
  for (const AccountLine& l : entry.lines) {
    std::int64_t& total = l.debit ? debit : credit;
    if (__builtin_add_overflow(total, l.cents, &total)) {
      run.Report(entry.line, EntryName(entry) + " has totals too large to add up");
      entry.sound = false;
      return;
    }
  }
  if (debit != credit) {
    run.Report(entry.line, EntryName(entry) + " does not balance: debit " + FormatCents(debit) +
                               ", credit " + FormatCents(credit));
    entry.sound = false;
  }
}

std::vector<Entry> ParseJournal(Run& run, const std::string& text,
                                const std::set<std::string>& accounts) {
  std::vector<Entry> entries;
  bool open = false;
  auto close = [&] {
    if (open) CloseEntry(run, entries.back());
    open = false;
  };
  std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    long lineNo = static_cast<long>(i) + 1;
    std::string_view line = lines[i];
    std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
      close();
    } else if (trimmed.front() == '#') {
      // comment
    } else if (IsBlank(line.front())) {
      if (!open) {
        run.Report(lineNo, "account line outside an entry: an entry begins with a date line, "
                           "e.g. \"2026-01-31 Rent for January\"");
        continue;
      }
      ParseAccountLine(run, entries.back(), lineNo, line, accounts);
    } else {
      close();
      Entry entry;
      entry.line = lineNo;
      std::string_view rest = line;
      entry.date = std::string(NextWord(rest));
      entry.description = std::string(rest);
      if (!ValidDate(entry.date)) {
        run.Report(lineNo, "invalid date \"" + Shown(entry.date) +
                               "\": an entry begins with a real date written YYYY-MM-DD");
        entry.sound = false;
      }
      entries.push_back(std::move(entry));
      open = true;
    }
  }
  close();
  return entries;
}

// What makes two entries of one journal the same entry: the date and the
// account lines' accounts, sides and amounts, in any order. Descriptions and
// memos are left out, so that mending a typo in them posts nothing twice.
std::string EntryKey(std::string_view journal, std::string_view date,
                     std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string key = std::string(journal) + '\t' + std::string(date);
  for (const std::string& l : lines) key += '\n' + l;
  return key;
}

std::string LineKey(std::string_view account, std::string_view debit, std::string_view credit) {
  return std::string(account) + '\t' + std::string(debit) + '\t' + std::string(credit);
}

// The ledger's entries, by their keys: for each key the posting numbers of
// the entries that have it, oldest first. Rows that are not nine fields with a
// posting number first are skipped.
struct LedgerIndex {
  std::map<std::string, std::deque<long>> postings;
  long lastNumber = 0;
};

LedgerIndex ReadLedger(const std::string& ledger) {
  LedgerIndex index;
  struct Posting {
    std::string journal, date;
    std::vector<std::string> lines;
  };
  std::map<long, Posting> byNumber;
  for (const std::string& row : SplitLines(ledger)) {
    std::vector<std::string_view> f;
    std::string_view rest = row;
    for (std::size_t tab; (tab = rest.find('\t')) != std::string_view::npos;) {
      f.push_back(rest.substr(0, tab));
      rest.remove_prefix(tab + 1);
    }
    f.push_back(rest);
    if (f.size() != 9 || f[0].empty() || f[0].size() > 15 ||
        !std::all_of(f[0].begin(), f[0].end(), IsDigit))
      continue;
    long number = std::stol(std::string(f[0]));
    Posting& p = byNumber[number];
    p.date = f[1];
    p.journal = f[2];
    p.lines.push_back(LineKey(f[4], f[5], f[6]));
    index.lastNumber = std::max(index.lastNumber, number);
  }
  for (auto& [number, p] : byNumber)
    index.postings[EntryKey(p.journal, p.date, p.lines)].push_back(number);
  return index;
}

std::string EntryKey(const std::string& journal, const Entry& e) {
  std::vector<std::string> lines;
  for (const AccountLine& l : e.lines)
    lines.push_back(LineKey(LedgerField(l.account), l.debit ? FormatCents(l.cents) : "",
                            l.debit ? "" : FormatCents(l.cents)));
  return EntryKey(LedgerField(journal), e.date, lines);
}

std::string LedgerRows(long number, const std::string& journal, const Entry& e) {
  std::string rows;
  for (const AccountLine& l : e.lines) {
    rows += std::to_string(number) + '\t' + e.date + '\t' + LedgerField(journal) + '\t' +
            std::to_string(e.line) + '\t' + LedgerField(l.account) + '\t' +
            (l.debit ? FormatCents(l.cents) : "") + '\t' +
            (l.debit ? "" : FormatCents(l.cents)) + '\t' + LedgerField(e.description) + '\t' +
            LedgerField(l.memo) + '\n';
  }
  return rows;
}

// Appends the sound entries that the ledger does not hold yet. Returns the
// number posted, or -1 with the reason reported when the ledger failed; then
// the ledger is as it was before.
int PostEntries(Run& run, const std::vector<Entry>& entries) {
  // Nothing to post: the ledger is not even created.
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.sound; }))
    return 0;
  auto failed = [&](const char* what) {
    run.Note(std::string(kLedgerFile) + " " + what + " (" + std::strerror(errno) +
             "); nothing posted");
    return -1;
  };
  int fd = open(kLedgerFile, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return failed("cannot be opened");
  // Another run on the same folder waits here, so that none posts an entry twice.
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int saved = errno;
      close(fd);
      errno = saved;
      return failed("cannot be locked");
    }
  }
  struct stat st;
  std::string ledger;
  if (fstat(fd, &st) != 0 || !ReadAllAt(fd, ledger, st.st_size)) {
    int saved = errno;
    close(fd);
    errno = saved;
    return failed("cannot be read");
  }
  LedgerIndex index = ReadLedger(ledger);

  std::string rows;
  // A last line without its LF (an editor's doing) must not merge with ours.
  if (!ledger.empty() && ledger.back() != '\n') rows += '\n';
  int count = 0;
  const std::string& journal = run.JournalName();
  for (const Entry& e : entries) {
    if (!e.sound) continue;
    // The k-th entry of a kind in the journal matches the k-th in the ledger,
    // so that two alike entries of one day both post.
    auto found = index.postings.find(EntryKey(journal, e));
    if (found != index.postings.end() && !found->second.empty()) {
      run.Report(e.line, EntryName(e) + " is already in the ledger as posting " +
                             std::to_string(found->second.front()) + "; not posted again");
      found->second.pop_front();
      continue;
    }
    rows += LedgerRows(++index.lastNumber, journal, e);
    ++count;
  }
  if (count == 0) {
    close(fd);
    return 0;
  }
  if (!WriteAll(fd, rows) || fsync(fd) != 0) {
    int saved = errno;
    // Cut back what part of the rows did reach the file.
    if (ftruncate(fd, st.st_size) != 0) {
      close(fd);
      errno = saved;
      return failed("could not be written and may hold a partial entry at its end");
    }
    close(fd);
    errno = saved;
    return failed("could not be written");
  }
  if (close(fd) != 0) return failed("could not be written");
  return count;
}

void Fail(const std::string& text) { std::fprintf(stderr, "VURN: %s\n", text.c_str()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    Fail("usage: VURN.EXE <journal> <message-file>");
    return kExitFailed;
  }
  const std::string journalPath = argv[1];
  const char* messagePath = argv[2];
  Run run(BaseName(journalPath));

  // The message file first: without it no problem could be reported, so
  // nothing is posted. It is appended to, so that a wrong name given by hand
  // destroys nothing.
  int msgFd = open(messagePath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (msgFd < 0) {
    Fail(std::string("cannot write the message file ") + messagePath + ": " +
         std::strerror(errno) + "; nothing posted");
    return kExitFailed;
  }
  struct stat msgStat;
  if (fstat(msgFd, &msgStat) == 0 &&
      (SameFile(msgStat, journalPath.c_str()) || SameFile(msgStat, kAccountsFile) ||
       SameFile(msgStat, kLedgerFile))) {
    close(msgFd);
    Fail(std::string("the message file ") + messagePath +
         " is the journal, the chart of accounts or the ledger; nothing posted");
    return kExitFailed;
  }

  int exitCode = kExitPosted;
  int posted = 0;
  std::string journal, accountsText;
  if (!ReadFile(journalPath.c_str(), journal)) {
    run.Note("cannot read the journal " + journalPath + " (" + std::strerror(errno) +
             "); nothing posted");
    exitCode = kExitFailed;
  } else if (!ReadFile(kAccountsFile, accountsText)) {
    run.Note(std::string("cannot read the chart of accounts ") + kAccountsFile +
             " in the working directory (" + std::strerror(errno) + "); nothing posted");
    exitCode = kExitFailed;
  } else {
    std::vector<Entry> entries = ParseJournal(run, journal, ParseAccounts(accountsText));
    posted = PostEntries(run, entries);
    if (posted < 0) {
      exitCode = kExitFailed;
      posted = 0;
    } else if (run.HasProblems()) {
      exitCode = kExitProblems;
      std::size_t total = entries.size();
      run.Note(std::to_string(posted) + " of " + std::to_string(total) +
               (total == 1 ? " entry" : " entries") + " posted");
    }
  }

  if (exitCode == kExitFailed)
    for (const std::string& note : run.Notes()) Fail(run.JournalName() + ": " + note);
  if (!WriteAll(msgFd, run.MessageText()) || close(msgFd) != 0) {
    // Too late to hold the posting back: at least say what became of it.
    Fail(std::string("cannot write the message file ") + messagePath + ": " +
         std::strerror(errno) + "; " + std::to_string(posted) + " entries were posted");
    return kExitFailed;
  }
  return exitCode;
}
