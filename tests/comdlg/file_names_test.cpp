// What the open dialog makes of a typed name, a pattern and a filter list.
#include <gtest/gtest.h>

#include <string>

#include "comdlg/file_names.h"
#include "kernel/code_page.h"

namespace {

using comdlg::TypedKind;

TEST(ResolveTypedName, NamesAreTakenInTheShownFolder) {
    struct Case {
        const char *typed;
        TypedKind kind;
        const char *path;
        const char *pattern;
        bool folderOnly;
    } cases[] = {
        {"feb.jnl", TypedKind::Path, "/books/2024/feb.jnl", "", false},
        {"  feb.jnl\t", TypedKind::Path, "/books/2024/feb.jnl", "", false},  // blanks around are dropped
        {"/tmp/x/feb.jnl", TypedKind::Path, "/tmp/x/feb.jnl", "", false},
        {"//tmp///x/./feb.jnl", TypedKind::Path, "/tmp/x/feb.jnl", "", false},
        {"..", TypedKind::Path, "/books", "", false},
        {"../2023/jan.jnl", TypedKind::Path, "/books/2023/jan.jnl", "", false},
        {"../../../..", TypedKind::Path, "/", "", false},  // nothing is above "/"
        {"archive/", TypedKind::Path, "/books/2024/archive", "", true},
        {"/", TypedKind::Path, "/", "", true},
        {".", TypedKind::Path, "/books/2024", "", false},
        {"back\\slash.jnl", TypedKind::Path, "/books/2024/back\\slash.jnl", "", false},
        {"a b.jnl", TypedKind::Path, "/books/2024/a b.jnl", "", false},
        {"*.jnl", TypedKind::Pattern, "/books/2024", "*.jnl", false},
        {"feb?.j*", TypedKind::Pattern, "/books/2024", "feb?.j*", false},
        {"../2023/*.txt", TypedKind::Pattern, "/books/2023", "*.txt", false},
        {"/etc/*", TypedKind::Pattern, "/etc", "*", false},
        {"", TypedKind::Nothing, "", "", false},
        {"   ", TypedKind::Nothing, "", "", false},
        // "~" is the home folder, as in the desktop's file choosers.
        {"~", TypedKind::Path, "/home/clerk", "", false},
        {"~/", TypedKind::Path, "/home/clerk", "", true},
        {" ~/x.jnl ", TypedKind::Path, "/home/clerk/x.jnl", "", false},
        {"~/../other", TypedKind::Path, "/home/other", "", false},
        {"~/*.jnl", TypedKind::Pattern, "/home/clerk", "*.jnl", false},
        {"~clerk/x.jnl", TypedKind::Path, "/books/2024/~clerk/x.jnl", "", false},  // no user's home
        {"a~/x.jnl", TypedKind::Path, "/books/2024/a~/x.jnl", "", false},
        {"/~/x.jnl", TypedKind::Path, "/~/x.jnl", "", false},
        // A name that exists as it stands is that name: its blanks, its
        // wildcards, its '~'. Only where none does are blanks trimmed,
        // wildcards a pattern and "~" the home folder.
        {" lead.jnl", TypedKind::Path, "/books/2024/ lead.jnl", "", false},
        {" feb.jnl ", TypedKind::Path, "/books/2024/feb.jnl", "", false},
        {"star*.jnl", TypedKind::Path, "/books/2024/star*.jnl", "", false},
        {"star?.jnl", TypedKind::Pattern, "/books/2024", "star?.jnl", false},
        {"/tmp/odd/ *", TypedKind::Path, "/tmp/odd/ *", "", false},
        {"tilde/~", TypedKind::Path, "/books/2024/tilde/~", "", false},
    };
    // What the folders hold, for the names that exist as typed.
    auto exists = [](const std::string &path) {
        return path == "/books/2024/ lead.jnl" || path == "/books/2024/star*.jnl" || path == "/tmp/odd/ *";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        comdlg::TypedName got = comdlg::ResolveTypedName("/books/2024", c.typed, "/home/clerk", exists);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.pattern, c.pattern);
        EXPECT_EQ(got.folderOnly, c.folderOnly);
    }
    // At the top, ".." stays there, and a name lies right under "/".
    EXPECT_EQ(comdlg::ResolveTypedName("/", "..").path, "/");
    EXPECT_EQ(comdlg::ResolveTypedName("/", "etc").path, "/etc");
    // A file or folder named "~" in the shown folder is what "~" names
    // there; without a home folder, "~" is a name like any other.
    auto tildeHere = [](const std::string &path) { return path == "/books/2024/~"; };
    EXPECT_EQ(comdlg::ResolveTypedName("/books/2024", "~", "/home/clerk", tildeHere).path, "/books/2024/~");
    EXPECT_EQ(comdlg::ResolveTypedName("/books/2024", "~/x", "/home/clerk", tildeHere).path, "/home/clerk/x");
    EXPECT_EQ(comdlg::ResolveTypedName("/books/2024", "~/x", "").path, "/books/2024/~/x");
    EXPECT_EQ(comdlg::ResolveTypedName("/books/2024", "~", "relative").path, "/books/2024/~");
    // A home folder whose name holds a wildcard is still the folder.
    EXPECT_EQ(comdlg::ResolveTypedName("/books", "~", "/home/st*r").kind, TypedKind::Path);
}

// A semicolon separates patterns, blanks around each are ignored, and an empty list matches
// nothing. "?" stands for exactly one character, so "f?b.*" refuses fb.jnl. The long row of a's
// nearly matches in a great many ways, which is costly for a matcher that tries every split.
TEST(MatchesAnyPattern, StarsQuestionMarksAndTheDotStar) {
    struct Case {
        const char *name;
        const char *patterns;
        bool matches;
    } cases[] = {
        {"feb.jnl", "*.*", true},
        {"README", "*.*", true},  // "*.*" takes names without a dot too
        {".profile", "*.*", true},
        {"feb.jnl", "*.JNL", true},  // letters in either case
        {"feb.jnl", "*.txt", false},
        {"feb.jnl", "*.txt;*.jnl", true},
        {"feb.jnl", " *.txt ; *.jnl ", true},
        {"feb.jnl", "f?b.*", true},
        {"fb.jnl", "f?b.*", false},
        {"feb", "feb.*", true},
        {"feb.jnl.bak", "*.jnl", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
        {"anything", "", false},
        {"anything", "*", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " against " + c.patterns);
        EXPECT_EQ(comdlg::MatchesAnyPattern(c.name, c.patterns), c.matches);
    }
}

TEST(ParseFilterList, PairsUpToTheEmptyText) {
    // The array decays to a bare pointer, so the parser gets no length: the empty text made by the
    // two NULs in a row is what ends the list.
    const char filters[] = "All files (*.*)\0*.*\0Journals\0*.jnl;*.txt\0\0Never read\0*\0";
    auto pairs = comdlg::ParseFilterList(filters);
    // An assertion, because pairs[1] below would be read out of bounds if fewer pairs came back.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "All files (*.*)");
    EXPECT_EQ(pairs[0].second, "*.*");
    EXPECT_EQ(pairs[1].second, "*.jnl;*.txt");
    EXPECT_TRUE(comdlg::ParseFilterList(nullptr).empty());
}

TEST(ListsBefore, FoldsAsciiLettersAndKeepsOtherBytesInTheirOrder) {
    EXPECT_TRUE(comdlg::ListsBefore("apple", "Banana"));
    EXPECT_TRUE(comdlg::ListsBefore("Apple", "apple"));  // equal but for case: by bytes
    EXPECT_FALSE(comdlg::ListsBefore("apple", "Apple"));
    // Bytes must compare as unsigned: 0xE9 in a signed char is negative and would sort before 'z'
    // (0x7A).
    EXPECT_TRUE(comdlg::ListsBefore("z", "\xe9t\xe9"));   // a byte above 0x7F after the letters
    EXPECT_TRUE(comdlg::ListsBefore("feb", "feb.jnl"));
    // As the list box sorts: letters fold to small ones, so '_' goes first.
    EXPECT_TRUE(comdlg::ListsBefore("_old", "b"));
    // This row tells the direction of folding: '_' is 0x5F, after 'B' (0x42) but before 'b'
    // (0x62), so folding to capitals would fail it.
    EXPECT_TRUE(comdlg::ListsBefore("_old", "B"));
}

TEST(FileNames, UnderUtf8EveryLetterFoldsAndAQuestionMarkIsACharacter) {
    struct Case {
        const char *name, *pattern;
        bool utf8, windows1252;
    } cases[] = {
        {"b\xC3\xBC" "cher.jnl", "B\xC3\x9C" "CHER.*", true, false},
        {"b\xC3\xBC" "cher.jnl", "b?cher.jnl", true, false},
        {"b\xC3\xBC" "cher.jnl", "b??cher.jnl", false, true},
        {"\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.txt", "\xD0\x96*.TXT", true, false},  // журнал, Ж*
        {"\xD0\xB6.txt", "?.txt", true, false},
        {"b\xFC" "cher.jnl", "b?cher.jnl", true, true},  // a byte that is no UTF-8 is a character of its own
    };
    for (unsigned codePage : {platform::kCodePageUtf8, 1252u}) {
        platform::SetCodePage(codePage);
        for (const Case &c : cases)
            EXPECT_EQ(comdlg::MatchesPattern(c.name, c.pattern), codePage == platform::kCodePageUtf8 ? c.utf8 : c.windows1252)
                << c.name << " " << c.pattern << " in " << codePage;
    }
    platform::SetCodePage(platform::kCodePageUtf8);
    EXPECT_FALSE(comdlg::ListsBefore("\xC3\x9C" "bersicht", "\xC3\xBC" "ber"));  // Übersicht after über
    EXPECT_TRUE(comdlg::ListsBefore("zebra", "\xC3\x84rger"));                     // ASCII first
    EXPECT_TRUE(comdlg::ListsBefore("\xD0\x96\xD0\xB0\xD0\xBD\xD1\x80", "\xD0\xB6\xD1\x83"));  // Жанр, жу
    platform::SetCodePage(1252);
    EXPECT_TRUE(comdlg::ListsBefore("\xC3\x9C" "bersicht", "\xC3\xBC" "ber"));   // bytes: 0x9C before 0xBC
}

TEST(FitPathToWidth, KeepsTheLastPartsThatFit) {
    // One unit per byte, so the widths below are plain string lengths.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()); };
    EXPECT_EQ(comdlg::FitPathToWidth("/books/2024", 20, measure), "/books/2024");
    // An exact fit: 3 for the dots and 11 for "/books/2024" make 14. Keeping "/clerk" too would
    // need 20.
    EXPECT_EQ(comdlg::FitPathToWidth("/home/clerk/books/2024", 14, measure), ".../books/2024");
    EXPECT_EQ(comdlg::FitPathToWidth("/home/clerk/books/2024", 8, measure), ".../2024");
    // Even the last part is too wide, so it is cut inside: three dots and its last five characters
    // fill the 8.
    EXPECT_EQ(comdlg::FitPathToWidth("/averyveryverylongname", 8, measure), "...gname");
}

TEST(UserDirFromConfig, TheDesktopsUserFoldersAsItsFileNamesThem) {
    const std::string config =
        "# written by the desktop\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"/srv/papers//2026/\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
        "XDG_MUSIC_DIR=Music\n"
        "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n"
        "  XDG_VIDEOS_DIR = \"$HOME/Videos\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Old\"\nXDG_TEMPLATES_DIR=\"$HOME/New\"\n";
    struct Case {
        const char *key;
        const char *folder;
    } cases[] = {
        {"DESKTOP", "/home/clerk/Desktop"},
        {"DOCUMENTS", "/srv/papers/2026"},  // an absolute path, normalised
        {"DOWNLOAD", ""},                   // the home folder itself: none
        {"MUSIC", ""},                      // not quoted: not taken
        {"PICTURES", ""},                   // $HOMEWORK is not $HOME
        {"VIDEOS", "/home/clerk/Videos"},   // blanks around '='
        {"TEMPLATES", "/home/clerk/New"},   // the last line holds
        {"PUBLICSHARE", ""},                // not named
    };
    for (const Case &c : cases)
        EXPECT_EQ(comdlg::UserDirFromConfig(config, c.key, "/home/clerk"), c.folder) << c.key;
}

TEST(RemovableMounts, VolumesUnderTheUsersMediaFoldersAndMnt) {
    const std::string mounts =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/clerk/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /run/media/clerk/CARD exfat rw 0 0\n"
        "/dev/sdd1 /media/other/THEIRS vfat rw 0 0\n"
        "/dev/sde1 /mnt ext4 rw 0 0\n"
        "/dev/sdf1 /mnt/backup ext4 rw 0 0\n"
        "/dev/sdg1 /mnt/backup/deeper ext4 rw 0 0\n"
        "/dev/sdb1 /media/clerk/USB\\040STICK vfat rw 0 0\n"
        "broken-line-without-fields\n";
    EXPECT_EQ(comdlg::RemovableMounts(mounts, "clerk"),
              (std::vector<std::string>{"/media/clerk/USB STICK", "/run/media/clerk/CARD", "/mnt", "/mnt/backup"}));
}

}  // namespace
