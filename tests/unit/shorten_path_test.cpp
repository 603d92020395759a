// The path shortener of the posting run's heading.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/code_page.h"
#include "posting/posting.h"

namespace {

std::string Shorten(const std::string &path, unsigned limit) {
    // Guard bytes around the destination catch any write outside it.
    std::string buffer(limit + 1 + 16, '#');
    ShortenPath(&buffer[8], path.c_str(), limit);
    EXPECT_EQ(buffer.substr(0, 8), "########") << path;
    std::string result(&buffer[8]);
    EXPECT_LE(result.size(), limit) << path;
    EXPECT_EQ(buffer.substr(buffer.size() - 8), "########") << path;
    return result;
}

TEST(ShortenPath, ShortensTheWorkedExamplesTo35Characters) {
    struct Case {
        const char *path;
        const char *result;
    } cases[] = {
        {"D:\\Books\\FY24\\Journals\\generals.txt", "D:\\Books\\FY24\\Journals\\generals.txt"},
        {"D:\\Books\\FY24\\Journals\\general-1.txt", "D:\\...\\FY24\\Journals\\general-1.txt"},
        {"C:\\Books\\Journals\\Archive\\Year-One\\general.txt", "C:\\...\\Archive\\Year-One\\general.txt"},
        {"C:\\Books\\Journals\\Archive\\Fiscal-Year\\general.txt", "C:\\...\\Fiscal-Year\\general.txt"},
        {"C:\\Books\\Journals\\Archive\\FiscalYear\\general.txt", "C:\\...rchive\\FiscalYear\\general.txt"},
        {"C:\\Ledgers\\Branch North\\Journals\\FY24\\july-journal.txt", "C:\\...ournals\\FY24\\july-journal.txt"},
        {"C:\\Ledgers\\Branch North\\Journals\\FY24\\july.txt", "C:\\... North\\Journals\\FY24\\july.txt"},
        {"C:Journals\\Archive\\FY24\\North Branch\\general.txt", "C:...\\FY24\\North Branch\\general.txt"},
        {"C:..\\Shared\\Journals\\Archive\\FY24\\general.txt", "C:..\\...\\Archive\\FY24\\general.txt"},
        {"\\\\server\\share\\journals\\FY24\\branch-north\\general.txt", "\\\\...\\FY24\\branch-north\\general.txt"},
        {"//server/share/journals/FY24/branch-north/general.txt", "//.../FY24/branch-north/general.txt"},
        {"\\Accounts\\North Branch\\Journals\\FY24\\general.txt", "\\...\\Journals\\FY24\\general.txt"},
        {".\\Journals\\Archive\\FY24\\Quarter Three\\general.txt", ".\\...\\Quarter Three\\general.txt"},
        {"..\\Shared\\Journals\\Archive\\FY24\\general.txt", "..\\...\\Archive\\FY24\\general.txt"},
        {"..Archive\\Journals\\FY24\\North Branch\\general.txt", "...\\FY24\\North Branch\\general.txt"},
        {"C:/Books/Journals/Archive/FY24/North/general.txt", "C:/...rchive/FY24/North/general.txt"},
        {"/books/journals/archive/FY24/branch/general.txt", "/...archive/FY24/branch/general.txt"},
        {"./journals/archive/FY24/quarter-three/general.txt", "./.../quarter-three/general.txt"},
        {"general-ledger-journal-for-the-year-past-north-branch.txt", "...r-the-year-past-north-branch.txt"},
        {"", ""},
        // Any first character before ':' makes a drive prefix.
        {"#:\\Books\\Journals\\Archive\\Year-One\\general.txt", "#:\\...\\Archive\\Year-One\\general.txt"},
    };
    for (const Case &c : cases) EXPECT_EQ(Shorten(c.path, 35), c.result) << c.path;
}

TEST(ShortenPath, StaysWithinLimitMinusFiveAndTheLimitForEveryLength) {
    // From 13 upwards every read stays inside the path: paths of separators
    // and letters at every length around the limit.
    for (unsigned limit : {13u, 20u, 35u}) {
        for (size_t n = limit + 1; n < limit + 40; n++) {
            for (const char *pattern : {"ab\\", "\\\\x", "C:..\\a", "//////", "abcdefg"}) {
                std::string path;
                while (path.size() < n) path += pattern;
                path.resize(n);
                std::string result = Shorten(path, limit);
                EXPECT_GE(result.size() + 5, limit) << path;
                EXPECT_EQ(path.substr(path.size() - 1), result.substr(result.size() - 1)) << path;
            }
        }
    }
}

// The code page a test sets holds until the test ends.
class InCodePage {
public:
    explicit InCodePage(unsigned codePage) { platform::SetCodePage(codePage); }
    ~InCodePage() { platform::SetCodePage(platform::kCodePageWindows1252); }
};

TEST(ShortenPath, NeverCutsAUtf8CharacterInHalf) {
    const InCodePage utf8(CP_UTF8);
    // Each path starts with a separator and is cut where `head` ends, so the
    // tail would be `tail` (the path's last 31 bytes at the limit 35, or its
    // last 12 below 13); a cut inside a character moves on to the next one.
    struct Case {
        const char *head;
        const char *tail;
        unsigned limit;
        const char *result;
    } cases[] = {
        // The cut after a character's first byte, or its second, or its third.
        {"/Buchungen/Archiv/\xc3", "\x9c" "berweisungen-Lastschriften.jnl", 35,
         "/...berweisungen-Lastschriften.jnl"},
        {"/Buchungen/Archiv/\xe2", "\x82\xac-Belege-Januar-bis-Juli-1.jnl", 35, "/...-Belege-Januar-bis-Juli-1.jnl"},
        {"/Buchungen/Archiv/\xe2\x82", "\xac-Belege-Januar-bis-Juli-01.jnl", 35,
         "/...-Belege-Januar-bis-Juli-01.jnl"},
        {"/Buchungen/Archiv/\xf0", "\x9f\x98\x80-Belege-Jan-bis-Mai-2026.jnl", 35, "/...-Belege-Jan-bis-Mai-2026.jnl"},
        // A character that begins at the cut is kept whole, as before.
        {"/Buchungen/Archiv/", "\xc3\x9c" "bertrag-und-Lastschriften.jnl", 35,
         "/...\xc3\x9c" "bertrag-und-Lastschriften.jnl"},
        // A separator close to the cut still begins the tail.
        {"/Buchungen/Archiv/\xc3", "\x9c" "ber/weisungen-Lastschrift1.jnl", 35, "/.../weisungen-Lastschrift1.jnl"},
        // Below the smallest limit: the last characters, whole.
        {"/Kasse/J\xc3", "\xa4" "nner-01.jnl", 12, "nner-01.jnl"},
        // A path that is not UTF-8 is cut by bytes: a Latin-1 letter, a
        // sequence the terminator breaks off, an encoded surrogate, an
        // overlong form.
        {"/B\xfc" "cher/Archiv/\xc3", "\x9c" "berweisungen-Lastschriften.jnl", 35,
         "/...\x9c" "berweisungen-Lastschriften.jnl"},
        {"/Buchungen/Archiv/\xc3", "\x9c" "berweisungen-Lastschriften.jn\xc3", 35,
         "/...\x9c" "berweisungen-Lastschriften.jn\xc3"},
        {"/\xed\xa0\x80/Archiv/\xc3", "\x9c" "berweisungen-Lastschriften.jnl", 35,
         "/...\x9c" "berweisungen-Lastschriften.jnl"},
        {"/\xc0\xaf/Archiv/\xc3", "\x9c" "berweisungen-Lastschriften.jnl", 35,
         "/...\x9c" "berweisungen-Lastschriften.jnl"},
    };
    for (const Case &c : cases) {
        std::string path = std::string(c.head) + c.tail;
        EXPECT_EQ(Shorten(path, c.limit), c.result) << testing::PrintToString(path);
    }
}

TEST(ShortenPath, UnderASingleByteCodePageCutsBytes) {
    // The same UTF-8 bytes are Windows-1252 characters there: the tail is
    // the last 31 bytes (or 12), whatever they are.
    const InCodePage single(1252);
    struct Case {
        const char *path;
        unsigned limit;
        const char *result;
    } cases[] = {
        {"/Buchungen/Archiv/\xc3\x9c" "berweisungen-Lastschriften.jnl", 35, "/...\x9c" "berweisungen-Lastschriften.jnl"},
        {"/Buchungen/Archiv/\xe2\x82\xac-Belege-Januar-bis-Juli-01.jnl", 35, "/...\xac-Belege-Januar-bis-Juli-01.jnl"},
        {"/Kasse/J\xc3\xa4" "nner-01.jnl", 12, "\xa4" "nner-01.jnl"},
    };
    for (const Case &c : cases) EXPECT_EQ(Shorten(c.path, c.limit), c.result) << testing::PrintToString(c.path);
}

TEST(ShortenPath, BelowTheSmallestLimitKeepsTheLastCharacters) {
    struct Case {
        const char *path;
        unsigned limit;
        const char *result;
    } cases[] = {
        {"C:\\Books\\Journals\\jan.jnl", 12, "nals\\jan.jnl"},
        {"C:\\Books\\Journals\\jan.jnl", 7, "jan.jnl"},
        {"C:\\Books", 1, "s"},
        {"C:\\Books", 0, ""},
        {"C:\\", 3, "C:\\"},  // fits: copied whole
        {"\\\\", 1, "\\"},
    };
    for (const Case &c : cases) EXPECT_EQ(Shorten(c.path, c.limit), c.result) << c.path << " " << c.limit;
}

}  // namespace
