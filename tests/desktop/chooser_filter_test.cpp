// The program's file types as the desktop's chooser gets them: each pattern
// must show the names the layer's own dialog shows for it, checked with the
// matcher the chooser uses.
#include <gtest/gtest.h>

#include "chooser_filter.h"

namespace display::fltk {
namespace {

TEST(ChooserFilter, PatternsShowTheNamesTheProgramAsksFor) {
    struct Case {
        const char *patterns;
        const char *pattern;
        std::vector<const char *> shown, hidden;
    } cases[] = {
        {"*.*", "*", {"a.jnl", "README", ".hidden"}, {}},
        {"*.jnl", "*.jnl", {"a.jnl", "B.JNL"}, {"a.txt", "jnl"}},
        {"*.jnl;*.txt", "*.{jnl,txt}", {"a.jnl", "b.txt"}, {"c.cfg"}},
        {" *.jnl ; *.txt ;", "*.{jnl,txt}", {"a.jnl", "b.txt"}, {"c.cfg"}},
        {"week?.jnl;*.txt", "*", {"week1.jnl", "other"}, {}},  // one pattern cannot say both
        {"*.jnl;*.*", "*", {"README"}, {}},
        {"a[1]{x},y.jnl", "a\\[1\\]\\{x\\}\\,y.jnl", {"a[1]{x},y.jnl"}, {"a1x.jnl"}},
        {"", "*", {"anything"}, {}},
    };
    for (const Case &c : cases) {
        const std::string pattern = ChooserPattern(c.patterns);
        EXPECT_EQ(pattern, c.pattern) << c.patterns;
        for (const char *name : c.shown) EXPECT_TRUE(ChooserShows(pattern, name)) << c.patterns << " " << name;
        for (const char *name : c.hidden) EXPECT_FALSE(ChooserShows(pattern, name)) << c.patterns << " " << name;
    }
}

TEST(ChooserFilter, LabelsLeaveTheBracketsToTheChooser) {
    EXPECT_EQ(ChooserLabel({"All files (*.*)", "*.*"}), "All files");
    EXPECT_EQ(ChooserLabel({"Journals [*.jnl]\tnew", "*.jnl"}), "Journals  new");
    EXPECT_EQ(ChooserLabel({"(*.jnl)", "*.jnl"}), "*.jnl");
    EXPECT_EQ(ChooserFilter({{"All files (*.*)", "*.*"}, {"Journals (*.jnl)", "*.jnl;*.txt"}}),
              "All files\t*\nJournals\t*.{jnl,txt}");
    EXPECT_EQ(ChooserFilter({}), "");
}

}  // namespace
}  // namespace display::fltk
