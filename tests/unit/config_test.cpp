// The configuration file's pure logic: the path beside the executable, the
// reading rules, and the bytes written back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.h"

namespace {

using Entries = std::vector<std::string>;

// The array starts uninitialised and is read back up to its NUL, so DeriveConfigPath has to
// terminate it even when it derives nothing; the tests see that outcome as "".
std::string Derive(const std::string &executable) {
    char destination[PATH_TEXT_SIZE];
    DeriveConfigPath(destination, executable.c_str());
    return destination;
}

TEST(DeriveConfigPath, ReplacesAFinalExeSuffixWithUpperCaseCfg) {
    struct Case {
        const char *executable;
        const char *expected;
    } cases[] = {
        {"C:\\TOOLS\\ZELVANE.EXE", "C:\\TOOLS\\ZELVANE.CFG"},
        {"C:\\Tools\\zelvane.exe", "C:\\Tools\\zelvane.CFG"},
        {"C:\\Tools\\Zelvane.Exe", "C:\\Tools\\Zelvane.CFG"},
        {"C:\\OLD.EXE\\ZELVANE.COM", ""},
        {"C:\\Tools\\zelvane", ""},
        {"/opt/zelvane/ZELVANE.EXE", "/opt/zelvane/ZELVANE.CFG"},
        {".EXE", ".CFG"},
        {"EXE", ""},
        {"", ""},
        // Only letters fold: a byte that differs from '.' by 0x20 is no dot.
        {"C:\\Tools\\zelvane\x0e" "EXE", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(Derive(c.executable), c.expected) << c.executable;
}

// 252 letters plus the four of ".exe" make 256 characters. The new suffix is as long as the old
// one, so the result still fits the same buffer.
TEST(DeriveConfigPath, KeepsTheLengthOfTheLongestPathText) {
    std::string executable = std::string(252, 'a') + ".exe";
    EXPECT_EQ(Derive(executable), std::string(252, 'a') + ".CFG");
}

// The first line becomes lastPicked and each later one an entry. An LF ends a line and does not
// open another: "P\nA\n" has one entry, while the second LF of "P\nA\n\n" ends an empty line that
// is kept as "".
TEST(ParseConfig, CutsLinesAsTheReaderSeesThem) {
    // P and A are non-empty texts without LF; the content is after the
    // reading rules.
    struct Case {
        std::string bytes;
        std::string lastPicked;
        Entries entries;
    } cases[] = {
        {"", "", {}},
        {"\n", "", {}},
        {"P", "P", {}},
        {"P\n", "P", {}},
        {"P\nA", "P", {"A"}},
        {"P\nA\n", "P", {"A"}},
        {"P\n\n", "P", {""}},
        {"P\nA\n\n", "P", {"A", ""}},
        {"P\n\nA\n", "P", {"", "A"}},
        {"\nA\n", "", {"A"}},
    };
    for (const Case &c : cases) {
        CONFIGCONTENT content = ParseConfig(c.bytes);
        // PrintToString escapes the control bytes, so a failure shows which case it was.
        EXPECT_EQ(content.lastPicked, c.lastPicked) << testing::PrintToString(c.bytes);
        EXPECT_EQ(content.entries, c.entries) << testing::PrintToString(c.bytes);
    }
}

// The 0xFF case guards against mistaking that byte for the end mark -1. Literals are split after
// some hex escapes because a following B would otherwise be read as another hex digit.
TEST(ParseConfig, AppliesTheReadingRulesToTheBytes) {
    using namespace std::string_literals;
    struct Case {
        // One case holds a NUL; its s suffix keeps the bytes behind it, which a conversion from a
        // plain literal would drop.
        std::string bytes;
        std::string lastPicked;
        Entries entries;
    } cases[] = {
        {"P\r\nA\r\n", "P", {"A"}},
        {"P\nA\r\nB\n", "P", {"A", "B"}},  // mixed line ends
        {"X\rY\nA\r\r\n", "XY", {"A"}},    // a lone CR is dropped anywhere
        {"P\nA\x1A" "B\nC\n", "P", {"A"}},  // 0x1A ends the file mid-line
        {"P\n\x1A\nA\n", "P", {}},          // ...and after a line end
        {"P\nA\xff" "B\n", "P", {"A\xff" "B"}},
        {"P\nA\0B\nC\n"s, "P", {"A", "C"}},  // NUL ends the entry's text
        {"\r\n", "", {}},
        {"\x1A", "", {}},
    };
    for (const Case &c : cases) {
        CONFIGCONTENT content = ParseConfig(c.bytes);
        EXPECT_EQ(content.lastPicked, c.lastPicked) << testing::PrintToString(c.bytes);
        EXPECT_EQ(content.entries, c.entries) << testing::PrintToString(c.bytes);
    }
}

TEST(ParseConfig, ReadsTheThreeJournalExample) {
    const std::string file =
        "C:\\Data\\Journals\\week27.txt\r\n"
        "C:\\Data\\Journals\\week25.txt\r\n"
        "C:\\Data\\Journals\\week26.txt\r\n"
        "C:\\Data\\Journals\\week27.txt\r\n";
    // Four lines of 27 characters, each with CR LF: 4 * 29 = 116.
    ASSERT_EQ(file.size(), 116u);
    CONFIGCONTENT content = ParseConfig(file);
    EXPECT_EQ(content.lastPicked, "C:\\Data\\Journals\\week27.txt");
    EXPECT_EQ(content.entries, (Entries{"C:\\Data\\Journals\\week25.txt",
                                        "C:\\Data\\Journals\\week26.txt",
                                        "C:\\Data\\Journals\\week27.txt"}));
    // Byte equality holds because every line of this input already ends in CR LF; a file with bare
    // LFs would come back longer.
    EXPECT_EQ(FormatConfig(content.lastPicked.c_str(), content.entries), file);
}

TEST(ParseConfig, KeepsTheFirst256CharactersOfALongerLine) {
    const std::string longLine = std::string(256, 'x') + "overflow beyond the buffer";
    // The long line stands first, in the middle and last, ended by CR LF, by LF and by the end of
    // the file. Its excess is skipped up to the line end; otherwise it would show up as an extra
    // entry.
    CONFIGCONTENT content = ParseConfig(longLine + "\r\n" + longLine + "\nnext\n" + longLine);
    EXPECT_EQ(content.lastPicked, std::string(256, 'x'));
    EXPECT_EQ(content.entries, (Entries{std::string(256, 'x'), "next", std::string(256, 'x')}));
}

TEST(ParseConfig, CountsALineAsTheReaderSeesIt) {
    // 256 characters and CRs between them: the CRs do not count.
    std::string line;
    // This makes 512 bytes. If CRs used up room, only 128 letters would survive.
    for (int i = 0; i < 256; i++) line += "a\r";
    // The leading LF gives an empty first line, so the long one lands in entries.
    CONFIGCONTENT content = ParseConfig("\n" + line + "\n");
    ASSERT_EQ(content.entries.size(), 1u);
    EXPECT_EQ(content.entries[0], std::string(256, 'a'));
}

// ReadConfigLine begins with the character in the global nLookahead, so the caller must fetch the
// first one beforehand, and each call leaves the next line's first character there.
TEST(ReadConfigLine, LeavesTheLookaheadBehindTheLine) {
    struct Source {
        std::string bytes;
        size_t next = 0;
    } source{"ab\ncd"};
    // The source hands out a span of one byte per call and returns 0 at the end, so the reader has
    // to ask again for every character. The span points into source.bytes, which must outlive the
    // reader.
    BYTESOURCE read = [](void *context, const unsigned char **span) -> size_t {
        Source *s = static_cast<Source *>(context);
        if (s->next >= s->bytes.size()) return 0;
        *span = reinterpret_cast<const unsigned char *>(s->bytes.data()) + s->next++;
        return 1;
    };
    BYTEREADER reader;
    StartByteReader(&reader, read, &source);
    char line[PATH_TEXT_SIZE];
    nLookahead = FetchConfigChar(&reader);
    ReadConfigLine(line, &reader);
    EXPECT_STREQ(line, "ab");
    // The 'c' has already been taken from the reader; a caller that ignored nLookahead would lose
    // it.
    EXPECT_EQ(nLookahead, 'c');
    ReadConfigLine(line, &reader);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(nLookahead, -1);
}

// Even an empty configuration has its first line, hence "\r\n". Empty and repeated entries are
// written as they are.
TEST(FormatConfig, WritesCrLfAfterEveryLineAndNothingMore) {
    EXPECT_EQ(FormatConfig("", {}), "\r\n");
    EXPECT_EQ(FormatConfig("P", {}), "P\r\n");
    EXPECT_EQ(FormatConfig("", {"", "A"}), "\r\n\r\nA\r\n");
    EXPECT_EQ(FormatConfig("P", {"A", "A"}), "P\r\nA\r\nA\r\n");
}

TEST(FormatConfig, WhatIsWrittenReadsBackTheSame) {
    // None of these texts holds a CR, LF, NUL or 0x1A or exceeds 256 characters; reading would
    // alter such a text, and the round trip would fail.
    const Entries entries = {"", "C:\\a b\\jan.jnl", "/home/anna/\xe9t\xe9.jnl", "x"};
    CONFIGCONTENT content = ParseConfig(FormatConfig("last", entries));
    EXPECT_EQ(content.lastPicked, "last");
    EXPECT_EQ(content.entries, entries);
}

}  // namespace
