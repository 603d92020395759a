// The main window as the user meets it: its first state, the journal list's
// commands, the keyboard, closing, and the start-up show command.
#include "harness.h"

#include "ui/resource.h"

namespace {

using zelvane_test::ProgramTest;

class ShellTest : public ProgramTest {};

TEST_F(ShellTest, FirstStateShowsAnEmptyListWithRemoveAndPostDisabled) {
    then([&] {
        EXPECT_TRUE(listEntries().empty());
        EXPECT_EQ(listSelection(), -1);
        EXPECT_EQ(text(IDC_MESSAGES_LABEL), "Error Messages");
        EXPECT_EQ(text(IDC_MESSAGES), "");
        EXPECT_TRUE(enabled(IDC_ADD));
        EXPECT_TRUE(enabled(IDC_CLOSE));
        EXPECT_FALSE(enabled(IDC_REMOVE));
        EXPECT_FALSE(enabled(IDC_RUN));
        EXPECT_EQ(focusedId(), IDC_JOURNAL_LIST);
    });
    clickControl(IDC_CLOSE);
    EXPECT_EQ(run(), 0);
}

}  // namespace
