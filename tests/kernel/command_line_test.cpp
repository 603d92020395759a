// How a started program splits its command line: the C runtime's rules on
// their documented examples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/command_line.h"

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheRuntimesRules) {
    struct Case {
        const char *line;
        Args args;
    } cases[] = {
        {"P \"abc\" d e", {"P", "abc", "d", "e"}},
        {"P a\\\\\\b d\"e f\"g h", {"P", "a\\\\\\b", "de fg", "h"}},
        {"P a\\\\\\\"b c d", {"P", "a\\\"b", "c", "d"}},
        {"P a\\\\\\\\\"b c\" d e", {"P", "a\\\\b c", "d", "e"}},
        {"P \"\" x", {"P", "", "x"}},
        {"P\ta\t\tb", {"P", "a", "b"}},
        {"  P  a  ", {"P", "a"}},
        {"P \"a b", {"P", "a b"}},
        {"P a\\\\", {"P", "a\\\\"}},
        {"P \"\xe4\xf6 \xff\"", {"P", "\xe4\xf6 \xff"}},
        // Within quotes a doubled quote is one literal quote; outside, the
        // pair opens and closes an empty quoted part.
        {"VURN \"a\"\"b\" c", {"VURN", "a\"b", "c"}},
        {"P \"a\"\" b\" c", {"P", "a\" b", "c"}},
        {"P \"\"\"\"", {"P", "\""}},
        {"P a\"\"b", {"P", "ab"}},
        {"P \"a\\\\\"\" b\"", {"P", "a\\\" b"}},
        // The program's name: backslashes are plain, a leading quote runs to
        // the next one ...
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        // ... and a quote anywhere in it toggles quoting and is dropped.
        {"C:\\Pro\"gram Fi\"les\\v.exe x", {"C:\\Program Files\\v.exe", "x"}},
        {"\"a b\"c\" d\" e", {"a bc d", "e"}},
        {"\"a\\\" b", {"a\\", "b"}},
        {"C:\\tools\\x\\ \"a\"", {"C:\\tools\\x\\", "a"}},
        {"\"\" a", {"", "a"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
