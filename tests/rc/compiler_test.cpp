// zelvane-rc on small scripts of its own: layout, default styles, texts,
// icons and errors.
#include "rc_compiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

/* Compiles `files["t.rc"]`, reading every file from the map. */
zelvane_rc::Result Compile(const std::map<std::string, std::string> &files) {
    // The reader below holds a reference to the map, which is enough because CompileScript runs
    // before this function returns.
    zelvane_rc::Options options;
    options.includeDirs = {"inc"};
    options.readFile = [&files](const std::string &path, std::string &contents) {
        // Keys are whole paths and nothing is normalised: a header for the "inc" folder must be
        // listed as "inc/ids.h". A path not in the map returns false, which is how the tests make
        // a file missing.
        auto found = files.find(path);
        if (found == files.end()) return false;
        contents = found->second;
        return true;
    };
    zelvane_rc::Result result;
    zelvane_rc::CompileScript("t.rc", options, result);
    return result;
}

// Returns null both when no resource has the type and when two or more do, so a caller's ASSERT_NE
// against null checks for exactly one. The pointer leads into result.resources, so the result must
// outlive it.
const zelvane_rc::Resource *Only(const zelvane_rc::Result &result, unsigned type) {
    const zelvane_rc::Resource *found = nullptr;
    for (const auto &r : result.resources) {
        if (r.type == type) {
            if (found) return nullptr;
            found = &r;
        }
    }
    return found;
}

// Low byte first: 0x1234 is appended as 34 12.
void W(Bytes &b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
// Low word first, so 0x80C80000 is appended as 00 00 C8 80.
void D(Bytes &b, std::uint32_t v) {
    W(b, std::uint16_t(v));
    W(b, std::uint16_t(v >> 16));
}
// Widens each byte to 16 bits and ends with a zero word, so "Odd" takes 8 bytes. That equals the
// compiler's conversion for ASCII; bytes from 0x80 to 0x9F can differ.
void S(Bytes &b, const char *text) {
    for (; *text; ++text) W(b, std::uint8_t(*text));
    W(b, 0);
}

// Does no bounds check: test the size first. The top byte is cast before its shift because a value
// of 0x80 or more would otherwise reach the sign bit of an int.
std::uint32_t Dword(const Bytes &b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Word(const Bytes &b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// Odd-length texts leave items off their DWORD boundary; the padding must
// be there, and only there.
TEST(ResourceCompiler, PadsEachItemToADwordAfterOddLengthTexts) {
    zelvane_rc::Result result = Compile({{"t.rc",
                                          "d dialog 1, 2, 3, 4\n"
                                          "CAPTION \"Odd\"\n"
                                          "{\n"
                                          "  LTEXT \"Ab\", 7, 5, 6, 7, 8\n"
                                          "  LTEXT \"Tw\", 8, 0, 0, 1, 1\n"
                                          "}\n"}});
    ASSERT_EQ(result.error, "");
    const zelvane_rc::Resource *dialog = Only(result, zelvane_rc::kTypeDialog);
    ASSERT_NE(dialog, nullptr);
    // The script says "d"; names are stored in upper case.
    EXPECT_EQ(dialog->name, "D");

    // Offsets here count from the start of the template. Style, extended style, item count and
    // four coordinates take 4 + 4 + 2 + 8 = 18 bytes; menu and class bring it to 22, and the
    // 8-byte title to 30.
    Bytes want;
    D(want, 0x80C80000);  // the default pop-up, bordered, with window menu, and a caption
    D(want, 0);
    W(want, 2);
    for (std::uint16_t v : {1, 2, 3, 4}) W(want, v);
    W(want, 0);       // menu
    W(want, 0);       // class
    S(want, "Odd");   // ends at 30
    W(want, 0);       // padding to 32
    D(want, 0x50020000);
    D(want, 0);
    // The statement gives the id first (7, then 5, 6, 7, 8), but the template stores it after the
    // position and size.
    for (std::uint16_t v : {5, 6, 7, 8, 7}) W(want, v);
    // 0xFFFF says that a predefined class number follows instead of a class name; 0x82 is the
    // static control.
    W(want, 0xFFFF);
    W(want, 0x82);
    S(want, "Ab");
    W(want, 0);       // creation data; ends at 62
    W(want, 0);       // padding to 64
    D(want, 0x50020000);
    D(want, 0);
    for (std::uint16_t v : {0, 0, 1, 1, 8}) W(want, v);
    W(want, 0xFFFF);
    W(want, 0x82);
    S(want, "Tw");
    // The second item runs from 64 to 94. That is no multiple of four, yet no padding follows,
    // since there is no further item to align.
    W(want, 0);
    EXPECT_EQ(dialog->data, want);
}

TEST(ResourceCompiler, GivesEachStatementItsDefaultStyleAndId) {
    struct Case {
        const char *statement;
        std::uint32_t style;
        std::uint16_t id;
        std::uint16_t atom;
    };
    // A style given in the statement is combined with the default, and NOT takes bits out of it.
    // For the disabled button, 0x50010000 loses WS_TABSTOP (0x00010000) and gains WS_DISABLED
    // (0x08000000), giving 0x58000000. An id of -1 is stored as 0xFFFF, the same as 65535.
    const Case kCases[] = {
        {"CTEXT \"x\", -1, 0, 0, 1, 1", 0x50020001, 0xFFFF, 0x82},
        {"LTEXT \"x\", 2, 0, 0, 1, 1", 0x50020000, 2, 0x82},
        {"LISTBOX 3, 0, 0, 1, 1", 0x50800001, 3, 0x83},
        {"EDITTEXT 4, 0, 0, 1, 1", 0x50810000, 4, 0x81},
        {"PUSHBUTTON \"x\", 5, 0, 0, 1, 1", 0x50010000, 5, 0x80},
        {"DEFPUSHBUTTON \"x\", 6, 0, 0, 1, 1", 0x50010001, 6, 0x80},
        {"PUSHBUTTON \"x\", 7, 0, 0, 1, 1, NOT WS_TABSTOP | WS_DISABLED", 0x58000000, 7, 0x80},
        {"EDITTEXT IDC_FROM_HEADER, 0, 0, 1, 1, ES_MULTILINE", 0x50810004, 0x1234, 0x81},
        {"LISTBOX 65535, 0, 0, 1, 1, 0x100 | LBS_SORT", 0x50800103, 0xFFFF, 0x83},
        {"COMBOBOX 8, 0, 0, 1, 1, CBS_DROPDOWNLIST | WS_VSCROLL", 0x50210003, 8, 0x85},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.statement);
        zelvane_rc::Result result =
            Compile({{"t.rc", std::string("#include \"ids.h\"\nD DIALOG 0, 0, 9, 9\nBEGIN\n") + c.statement + "\nEND\n"},
                     {"inc/ids.h", "#ifndef IDS_H\n#define IDS_H\n#define IDC_FROM_HEADER 0x1234 /* found via -I */\n#endif\n"}});
        ASSERT_EQ(result.error, "");
        const zelvane_rc::Resource *dialog = Only(result, zelvane_rc::kTypeDialog);
        ASSERT_NE(dialog, nullptr);
        // Header 18, menu, class and empty title 2 each: the item starts at 24.
        ASSERT_GE(dialog->data.size(), 24u + 22u);
        // Within the item the style is at 0, the id at 16 and the class number at 20, after its
        // 0xFFFF mark; hence 24, 40 and 44. The size check above keeps these reads inside the
        // data.
        EXPECT_EQ(Dword(dialog->data, 24), c.style);
        EXPECT_EQ(Word(dialog->data, 40), c.id);
        EXPECT_EQ(Word(dialog->data, 44), c.atom);
    }
}

TEST(ResourceCompiler, StoresTextsAsUtf16FromWindows1252) {
    // After C++ has read the literal, the script holds a doubled quote, the escapes \t, \x80 and
    // \\, and one raw byte 0x93. So 0x80 arrives as an escape and 0x93 as itself, and both must go
    // through the Windows-1252 table.
    zelvane_rc::Result result =
        Compile({{"t.rc", "D DIALOG 0, 0, 9, 9\nCAPTION \"a\"\"b\\t\\x80\\\\\x93\"\nBEGIN\nEND\n"}});
    ASSERT_EQ(result.error, "");
    const zelvane_rc::Resource *dialog = Only(result, zelvane_rc::kTypeDialog);
    ASSERT_NE(dialog, nullptr);
    const std::uint16_t want[] = {'a', '"', 'b', '\t', 0x20AC, '\\', 0x201C, 0};
    // The title starts at 22, after the 18-byte header and the empty menu and class. With no items
    // the template ends at the title's terminator: 22 + 16 = 38 bytes, unpadded.
    ASSERT_EQ(dialog->data.size(), 22u + sizeof want);
    for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(Word(dialog->data, 22 + 2 * i), want[i]) << i;
}

TEST(ResourceCompiler, SplitsAnIconFileIntoNumberedImagesAndAGroup) {
    // Two images: a bitmap whose header says 1 plane, 8 bits (the directory
    // says 0, 0), and a 5-byte opaque one that keeps the directory's values.
    Bytes ico;
    // The file header takes 6 bytes and each directory entry 16, so the first image starts at 6 +
    // 2 * 16 = 38 and the second at 38 + 40 = 78.
    W(ico, 0), W(ico, 1), W(ico, 2);
    ico.insert(ico.end(), {16, 16, 0, 0}), W(ico, 0), W(ico, 0), D(ico, 40), D(ico, 38);
    ico.insert(ico.end(), {48, 48, 0, 0}), W(ico, 1), W(ico, 32), D(ico, 5), D(ico, 78);
    Bytes bitmap(40, 0);
    // These are the low bytes of the bitmap header's size, plane count and bit count; the zero
    // fill supplies the high bytes.
    bitmap[0] = 40, bitmap[12] = 1, bitmap[14] = 8;
    ico.insert(ico.end(), bitmap.begin(), bitmap.end());
    ico.insert(ico.end(), {1, 2, 3, 4, 5});

    zelvane_rc::Result result = Compile({{"t.rc", "App ICON \"app.ico\"\n"},
                                         {"inc/app.ico", std::string(ico.begin(), ico.end())}});
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.resources.size(), 3u);
    const auto &first = result.resources[0];
    const auto &second = result.resources[1];
    EXPECT_EQ(first.type, zelvane_rc::kTypeIcon);
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.data, bitmap);
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(second.data, (Bytes{1, 2, 3, 4, 5}));

    Bytes group;
    W(group, 0), W(group, 1), W(group, 2);
    // A group entry ends in the image's 2-byte resource id where the file's entry had a 4-byte
    // offset. Planes and bits are 1 and 8 here, taken from the bitmap, not the directory's zeros.
    group.insert(group.end(), {16, 16, 0, 0}), W(group, 1), W(group, 8), D(group, 40), W(group, 1);
    group.insert(group.end(), {48, 48, 0, 0}), W(group, 1), W(group, 32), D(group, 5), W(group, 2);
    const zelvane_rc::Resource *groupIcon = Only(result, zelvane_rc::kTypeGroupIcon);
    ASSERT_NE(groupIcon, nullptr);
    EXPECT_EQ(groupIcon->name, "APP");
    EXPECT_EQ(groupIcon->data, group);
    // The icon is listed under the path where it was found, not as the script wrote it.
    EXPECT_EQ(result.dependencies, (std::vector<std::string>{"t.rc", "inc/app.ico"}));
}

// LANGUAGE marks every resource after it, up to the next one; before the
// first, resources carry the compiler's default language.
TEST(ResourceCompiler, LanguageStatementMarksTheResourcesThatFollowIt) {
    zelvane_rc::Result result = Compile({{"t.rc",
                                          "A DIALOG 0, 0, 9, 9 BEGIN END\n"
                                          "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n"
                                          "B DIALOG 0, 0, 9, 9 BEGIN END\n"
                                          "C DIALOG 0, 0, 9, 9 BEGIN END\n"
                                          "LANGUAGE 0x07, 2\n"
                                          "D DIALOG 0, 0, 9, 9 BEGIN END\n"}});
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.resources.size(), 4u);
    // The sublanguage sits above the 10 bits of the primary language: 2 << 10 | 7 is 0x0807. B and
    // C both expect 0, which shows that one statement covers more than the next resource.
    const std::uint16_t kExpected[] = {0x0409, 0x0000, 0x0000, 0x0807};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(result.resources[i].name);
        EXPECT_EQ(result.resources[i].language, kExpected[i]);
    }
    // The emitted arrays are numbered from 0, so kResource3 belongs to D, the fourth.
    EXPECT_NE(zelvane_rc::EmitCpp(result.resources, "t.rc").find("sizeof kResource3, 0x0807}"), std::string::npos);
}

// A0 stands for A1 twice, A1 for A2 twice, and so on: 2^n tokens in all.
std::string DoublingDefines(int n, const std::string &last = "0") {
    // For n = 2 this gives A0 as "A1 A1", A1 as "A2 A2" and A2 as the last value, so A0 expands to
    // four of them.
    std::string header;
    for (int i = 0; i < n; ++i)
        header += "#define A" + std::to_string(i) + " A" + std::to_string(i + 1) + " A" + std::to_string(i + 1) + "\n";
    return header + "#define A" + std::to_string(n) + " " + last + "\n";
}

TEST(ResourceCompiler, ReportsTheFileAndLineOfWhatItDoesNotUnderstand) {
    struct Case {
        std::string script;
        std::string header;  // inc/h.h
        const char *where;
        const char *says;
    };
    // The line is where the compiler notices the trouble, which may be later than its cause: a
    // missing FONT is reported at BEGIN, and a missing END after the last line. Names that expand
    // too far are reported where the script uses them, not in the header that defines them.
    const Case kCases[] = {
        {"D DIALOG 0, 0, 9, 9\nSTYLE WS_POPUP |\n   WS_FOO\nBEGIN\nEND\n", "", "t.rc:3:", "unknown name 'WS_FOO'"},
        {"D DIALOG 0, 0, 9, 9\nBEGIN\n  LTEXT \"a\" 1, 0, 0, 1, 1\nEND\n", "", "t.rc:3:", "expected ','"},
        {"D DIALOG 0, 0, 9, 9\nCAPTION \"open\nBEGIN\nEND\n", "", "t.rc:2:", "never closed"},
        {"D DIALOG 0, 0, 9, 9\nBEGIN\n\n  CHECKBOX \"a\", 1, 0, 0, 1, 1\nEND\n", "", "t.rc:4:", "control statement"},
        {"D DIALOG 0, 0, 9, 9\nSTYLE DS_SETFONT\nBEGIN\nEND\n", "", "t.rc:3:", "no FONT"},
        {"D DIALOG 0, 0, 9, 9\nBEGIN\n  LTEXT \"a\", 70000, 0, 0, 1, 1\nEND\n", "", "t.rc:3:", "16 bits"},
        {"#include \"h.h\"\n", "\n#define A 1\n#if A\n", "inc/h.h:3:", "#if is not understood"},
        {"#include \"missing.h\"\n", "", "t.rc:1:", "cannot find"},
        {"D DIALOG 0, 0, 9, 9\nBEGIN\n", "", "t.rc:3:", "never closed with END"},
        {"A ICON \"nowhere.ico\"\n", "", "t.rc:1:", "cannot find the icon file"},
        {"\nSTRINGTABLE\nBEGIN\nEND\n", "", "t.rc:2:", "STRINGTABLE statement is not understood"},
        {"\nLANGUAGE 0x400, 0\n", "", "t.rc:2:", "10 bits"},
        {"D DIALOG 0, 0, 9, 9 BEGIN END\nD DIALOG 0, 0, 9, 9 BEGIN END\n", "", "t.rc:2:", "already defined at t.rc:1"},
        {"#include \"h.h\"\nD DIALOG 0, 0, 9, 9\nSTYLE A0\nBEGIN\nEND\n", DoublingDefines(40), "t.rc:3:",
         "grows beyond 100000 tokens"},
        // Ending in an empty value, the chain adds no token, only work.
        {"#include \"h.h\"\nD DIALOG 0, 0, 9, 9\nSTYLE A0 WS_POPUP\nBEGIN\nEND\n", DoublingDefines(40, ""),
         "t.rc:3:", "put in for names more than 1000000 times"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.script);
        zelvane_rc::Result result = Compile({{"t.rc", c.script}, {"inc/h.h", c.header}});
        // rfind from position 0 matches only at the start, so the message must open with the
        // place; the explanation may stand anywhere after it.
        EXPECT_EQ(result.error.rfind(std::string(c.where) + " error: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        // An error drops the resources compiled before it too: in the duplicate case the first D
        // was complete.
        EXPECT_TRUE(result.resources.empty());
    }
}

/* The tool itself: a failed compile exits non-zero, says where, and leaves
   no output behind for the build to mistake for a good one. */
TEST(ResourceCompilerTool, FailsWithoutLeavingAnOutput) {
    // mkdtemp writes the real name over the X's, so this must be a writable array.
    char folder[] = "/tmp/zelvane-rc-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string dir = folder;
    std::string script = dir + "/bad.rc", output = dir + "/out.cpp", log = dir + "/log";
    std::ofstream(script) << "/* fine */\nX DIALOG 0, 0, 1, 1\nBEGIN\n  BOGUS\nEND\n";
    // An output from an earlier build must be removed, not just left unwritten.
    std::ofstream(output) << "stale";
    std::string command = std::string("timeout 30 ") + ZELVANE_RC_TOOL + " -o " + output + " " + script +
                          " 2>" + log;
    int status = std::system(command.c_str());
    // A tool stopped by timeout would also give a non-zero status; the message checked below tells
    // a real refusal from a hang.
    EXPECT_NE(status, 0);
    std::ifstream in(log);
    std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find(script + ":4: error:"), std::string::npos) << message;
    struct stat info;
    EXPECT_NE(stat(output.c_str(), &info), 0) << "the stale output is still there";

    // Opening the script again empties it, so the same paths now hold a good script and the output
    // must come back.
    std::ofstream(script) << "X DIALOG 0, 0, 1, 1\nBEGIN\nEND\n";
    command = std::string("timeout 30 ") + ZELVANE_RC_TOOL + " -o " + output + " " + script + " 2>" + log;
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(stat(output.c_str(), &info), 0);

    // rmdir removes only an empty folder, so the files go first. The checks since mkdtemp are
    // EXPECTs, so a failed one still reaches this clean-up.
    for (const std::string &file : {script, output, log}) std::remove(file.c_str());
    rmdir(folder);
}

}  // namespace
