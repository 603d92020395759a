// The engine's command line: whatever the two paths hold, the engine's
// start-up code must split back "VURN", the journal and the message file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/command_line.h"
#include "posting/posting.h"

namespace {

using Args = std::vector<std::string>;

std::string CommandLine(const std::string &journal, const std::string &messageFile) {
    // BuildCommandLine is given no size, so the buffer relies on both paths staying within
    // PATH_TEXT_MAX characters.
    char line[COMMAND_LINE_SIZE];
    BuildCommandLine(line, journal.c_str(), messageFile.c_str());
    return line;
}

TEST(BuildCommandLine, WritesPlainPathsBareAndBlanksInQuotes) {
    struct Case {
        const char *journal;
        const char *expected;
    } cases[] = {
        {"C:\\BOOKS\\JAN.JNL", "VURN C:\\BOOKS\\JAN.JNL C:\\TEMP\\qlf1A2B.TMP"},
        {"C:\\MY BOOKS\\JAN.JNL", "VURN \"C:\\MY BOOKS\\JAN.JNL\" C:\\TEMP\\qlf1A2B.TMP"},
        {"C:\\TAB\tBOOKS\\JAN.JNL", "VURN \"C:\\TAB\tBOOKS\\JAN.JNL\" C:\\TEMP\\qlf1A2B.TMP"},
        {"/home/anna/books/jan.jnl", "VURN /home/anna/books/jan.jnl C:\\TEMP\\qlf1A2B.TMP"},
        {"C:\\ACCOUNTS\\", "VURN C:\\ACCOUNTS\\ C:\\TEMP\\qlf1A2B.TMP"},
    };
    // The message file is the same plain path in each case, so only the journal decides where
    // quotes appear. A trailing backslash stays single when the path is written bare.
    for (const Case &c : cases)
        EXPECT_EQ(CommandLine(c.journal, "C:\\TEMP\\qlf1A2B.TMP"), c.expected) << c.journal;
}

TEST(BuildCommandLine, QuotesWhatPlainQuotesWouldNotCarryWhole) {
    struct Case {
        const char *journal;
        const char *written;
    } cases[] = {
        {"", "\"\""},                             // else the message file would be the journal
        {"a\"b", "\"a\\\"b\""},                    // a quote becomes \"
        {"a\\\"b", "\"a\\\\\\\"b\""},              // backslashes before a quote doubled plus one
        {"C:\\MY BOOKS\\", "\"C:\\MY BOOKS\\\\\""},  // a trailing backslash doubled at the close
        {"a b\\\\c", "\"a b\\\\c\""},              // other runs unchanged
    };
    for (const Case &c : cases) {
        std::string line = CommandLine(c.journal, "m");
        // The exact text is checked as well as the split below, since several spellings could
        // split back to the same arguments.
        EXPECT_EQ(line, std::string("VURN ") + c.written + " m") << c.journal;
        EXPECT_EQ(platform::SplitCommandLine(line), (Args{"VURN", c.journal, "m"})) << line;
    }
}

TEST(BuildCommandLine, FitsTwoLongestPathsOfTheWorstKind) {
    // Every character of each path costs two on the line.
    const std::string quotes(PATH_TEXT_MAX, '"');
    // Here the backslashes stand before a blank, not before a quote, so they are a long run that
    // must come back unchanged.
    const std::string backslashesThenBlank = std::string(PATH_TEXT_MAX - 1, '\\') + " ";
    std::string line = CommandLine(quotes, quotes);
    // Five characters for "VURN ", one blank between the paths, and each path at its full quoted
    // length: two characters for each quote in it, plus the enclosing pair.
    EXPECT_EQ(line.size(), 5u + 2 * QUOTED_PATH_MAX + 1);
    // Strictly less, because the terminating NUL needs a place too.
    EXPECT_LT(line.size(), (size_t)COMMAND_LINE_SIZE);
    EXPECT_EQ(platform::SplitCommandLine(line), (Args{"VURN", quotes, quotes}));
    // The leading blank forces quotes, and the backslashes then touch the closing quote, so each
    // of them is doubled.
    std::string trailing = std::string(" ") + std::string(PATH_TEXT_MAX - 1, '\\');
    line = CommandLine(trailing, backslashesThenBlank);
    EXPECT_LT(line.size(), (size_t)COMMAND_LINE_SIZE);
    EXPECT_EQ(platform::SplitCommandLine(line), (Args{"VURN", trailing, backslashesThenBlank}));
}

TEST(BuildCommandLine, EveryPathSplitsBackWhole) {
    // Paths of arbitrary bytes but NUL, weighted towards the bytes that
    // matter to the splitting rules.
    std::mt19937 random(20261222);
    // A blank, a tab, a quote and three backslashes. The repetition makes half of these picks a
    // backslash, so runs of them, some ending at a quote, come up often.
    const std::string special = " \t\"\\\\\\";
    auto randomPath = [&] {
        std::string path;
        size_t length = std::uniform_int_distribution<size_t>(0, PATH_TEXT_MAX)(random);
        // About a quarter of the paths are cut to 0 to 7 characters. Otherwise empty and very
        // short ones would hardly occur among lengths up to PATH_TEXT_MAX.
        if (random() % 4 == 0) length %= 8;
        for (size_t i = 0; i < length; i++) {
            // Half of the characters come from the special set. The others start at 1, because the
            // paths are passed as C strings and a NUL would end them early.
            if (random() % 2)
                path += special[random() % special.size()];
            else
                path += (char)std::uniform_int_distribution<int>(1, 255)(random);
        }
        return path;
    };
    for (int i = 0; i < 5000; i++) {
        std::string journal = randomPath(), messageFile = randomPath();
        std::string line = CommandLine(journal, messageFile);
        ASSERT_LT(line.size(), (size_t)COMMAND_LINE_SIZE);
        // Stops at the first failure and prints the line with its bytes escaped, as it may hold
        // control characters.
        ASSERT_EQ(platform::SplitCommandLine(line), (Args{"VURN", journal, messageFile}))
            << testing::PrintToString(line);
    }
}

TEST(SplitCommandLine, FollowsTheRuntimeRules) {
    struct Case {
        const char *line;
        Args args;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"VURN a b", {"VURN", "a", "b"}},
        {"VURN  a\t\tb  ", {"VURN", "a", "b"}},
        {"\"C:\\Program Files\\VURN.EXE\" a", {"C:\\Program Files\\VURN.EXE", "a"}},
        {"VURN \"a b\" c", {"VURN", "a b", "c"}},
        {"VURN a\"b c\"d", {"VURN", "ab cd"}},
        {"VURN \"\" x", {"VURN", "", "x"}},
        {"VURN a\\\\b", {"VURN", "a\\\\b"}},
        {"VURN a\\\\\"b c\"", {"VURN", "a\\b c"}},
        {"VURN a\\\\\\\"b", {"VURN", "a\\\"b"}},
        {"VURN \"unclosed quote", {"VURN", "unclosed quote"}},
    };
    // Backslashes count only in front of a quote. Two of them give one backslash and the quote
    // still opens or closes; three give one backslash and a literal quote. Quotes may start inside
    // an argument, and an unclosed one runs to the end of the line.
    for (const Case &c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
