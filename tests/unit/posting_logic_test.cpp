// The posting run's pure logic: the engine's working directory, the heading
// and the message text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "posting/posting.h"

namespace {

std::string WorkDirFor(const std::string &journal, char separator, int rootIndex) {
    char directory[PATH_TEXT_SIZE];
    BuildWorkDirFor(directory, journal.c_str(), separator, rootIndex);
    return directory;
}

TEST(BuildWorkDir, CutsAWindowsPathBeforeItsLastBackslash) {
    struct Case {
        const char *journal;
        const char *directory;
    } cases[] = {
        {"C:\\BOOKS\\MAIN\\JAN.JNL", "C:\\BOOKS\\MAIN"},
        {"C:\\JAN.JNL", "C:\\"},
        {"\\\\SERVER\\BOOKS\\JAN.JNL", "\\\\SERVER\\BOOKS"},
        {"AB\\JAN.JNL", "AB\\"},
        {"X\\JAN.JNL", "X"},
        {"C:\\ACCOUNTS\\", "C:\\ACCOUNTS"},
        {"\\JAN.JNL", ""},
        {"C:JAN.JNL", ""},
        {"JAN.JNL", ""},
        {"C:/ACCOUNTS/JAN.JNL", ""},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(WorkDirFor(c.journal, '\\', 2), c.directory) << c.journal;
}

TEST(BuildWorkDir, CutsAPosixPathBeforeItsLastSlash) {
    struct Case {
        const char *journal;
        const char *directory;
    } cases[] = {
        {"/home/anna/books/jan.jnl", "/home/anna/books"},
        {"/jan.jnl", "/"},
        {"/", "/"},
        {"/books/", "/books"},
        {"books/jan.jnl", "books"},
        {"ab/jan.jnl", "ab"},  // no drive roots here
        {"jan.jnl", ""},
        {"C:\\BOOKS\\JAN.JNL", ""},  // the backslash is an ordinary character
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(WorkDirFor(c.journal, '/', 0), c.directory) << c.journal;
}

TEST(BuildWorkDir, UsesThisPlatformsSeparator) {
    char directory[PATH_TEXT_SIZE];
    BuildWorkDir(directory, "/home/anna/books/jan.jnl");
    EXPECT_STREQ(directory, "/home/anna/books");
}

TEST(BuildHeading, ShowsUpTo35CharactersOfThePathWhole) {
    char heading[HEADING_SIZE];
    const char *whole = "D:\\Books\\FY24\\Journals\\generals.txt";
    ASSERT_EQ(strlen(whole), 35u);
    BuildHeading(heading, whole);
    EXPECT_EQ(std::string(heading), std::string("Error messages for ") + whole);

    BuildHeading(heading, "D:\\Books\\FY24\\Journals\\general-1.txt");
    EXPECT_STREQ(heading, "Error messages for D:\\...\\FY24\\Journals\\general-1.txt");

    // The longest heading fills 55 of the 56 bytes.
    const std::string longest(256, 'x');
    memset(heading, '#', sizeof heading);
    BuildHeading(heading, longest.c_str());
    EXPECT_EQ(strlen(heading), 54u);
    EXPECT_EQ(heading[55], '#');
}

// A source of bytes that counts how many were asked for.
struct Counted {
    std::string bytes;
    long long endless = 0;  // bytes beyond `bytes`, 'x' each; -1: never ends
    long long read = 0;
};

// One byte a call, so that `read` counts the bytes taken.
size_t ReadCounted(void *context, const unsigned char **span) {
    static const unsigned char filler = 'x';
    Counted *c = static_cast<Counted *>(context);
    long long i = c->read;
    if (i < (long long)c->bytes.size()) return c->read++, *span = (const unsigned char *)&c->bytes[i], 1;
    if (c->endless < 0 || i < (long long)c->bytes.size() + c->endless) return c->read++, *span = &filler, 1;
    return 0;
}

std::string Messages(Counted &source) {
    char block[MESSAGE_BLOCK_SIZE];
    memset(block, '#', sizeof block);
    ReadMessages(block, ReadCounted, &source);
    return block;
}

const std::string kNotice = "\r\nAdditional message(s) omitted\r\n";

TEST(ReadMessages, TakesTheWholeFileUpTo4096Bytes) {
    Counted empty;
    EXPECT_EQ(Messages(empty), "");

    Counted lines{"jan.jnl(3): does not balance\r\njan.jnl(9): no such account\r\n"};
    EXPECT_EQ(Messages(lines), lines.bytes);

    Counted full{std::string(4096, 'a')};
    EXPECT_EQ(Messages(full), full.bytes);

    // Bytes come as they are: 0xFF and 0x1A are ordinary.
    Counted raw{"a\xff\x1a" "b\r"};
    EXPECT_EQ(Messages(raw), raw.bytes);

    // A NUL ends the shown text.
    Counted nul{std::string("before\0after", 12)};
    EXPECT_EQ(Messages(nul), "before");
}

TEST(ReadMessages, CutsAfterTheLastCompleteLineAndAddsTheNotice) {
    // 4097 bytes: lines of 10 characters and CR LF, then filler.
    std::string lines;
    while (lines.size() + 12 <= 4096) lines += "0123456789\r\n";
    size_t kept = lines.size();
    Counted overLong{lines + std::string(4097 - lines.size(), 'z')};
    EXPECT_EQ(Messages(overLong), lines + kNotice);  // an empty line before the notice
    EXPECT_EQ(overLong.read, 4097);
    EXPECT_EQ(kept % 12, 0u);

    Counted crAtTheEnd{std::string(4095, 'a') + "\r" + "b"};
    EXPECT_EQ(Messages(crAtTheEnd), std::string(4095, 'a') + "\r" + kNotice);

    Counted noCr{"\r" + std::string(4096, 'a')};  // a CR at index 0 is not looked at
    EXPECT_EQ(Messages(noCr), "\ra" + kNotice);

    Counted nulInKept{std::string("a\0", 2) + std::string(4095, 'c')};
    EXPECT_EQ(Messages(nulInKept), "a");  // the NUL hides the notice too
}

TEST(ReadMessages, ReadsNoMoreThan4097BytesOfAnEndlessSource) {
    Counted endless{"", -1};
    std::string text = Messages(endless);
    EXPECT_EQ(endless.read, 4097);
    EXPECT_EQ(text, "xx" + kNotice);

    Counted gigabytes{"line\r\n", 4LL << 30};
    Messages(gigabytes);
    EXPECT_EQ(gigabytes.read, 4097);
}

}  // namespace
