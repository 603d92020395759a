// ZELVANE.EXE on a real X server: a copy of the executable in a fresh folder,
// with HOME and TMPDIR there too, driven with xdotool and watched through the
// desktop display's debug dump and the files it leaves.
#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

#include "desktop_fixture.h"

namespace desk {
namespace {

const std::string kTitle = "Quillfen Program 3.0";
const std::string kBlack = "000000", kWhite = "FFFFFF", kGray = "808080";

int MulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

class ProgramTest : public DesktopTest {
protected:
    enum class Engine { None, Test, Sample };

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        app = folder.path() / "app";
        home = folder.path() / "home";
        tmp = folder.path() / "tmp";
        dumpFolder = folder.path() / "dump";
        books = folder.path() / "books";
        for (const fs::path &p : {app, home, tmp, dumpFolder, books, folder.path() / "empty"}) fs::create_directory(p);
        fs::copy_file(ZELVANE_EXE, app / "ZELVANE.EXE");
    }

    void TearDown() override { program.kill(); }

    void installEngine(Engine engine) {
        if (engine == Engine::Test) fs::copy_file(TEST_ENGINE, app / "VURN.EXE");
        if (engine == Engine::Sample) {
            fs::copy_file(SAMPLE_ENGINE, app / "VURN.EXE");
            for (const auto &entry : fs::directory_iterator(SAMPLES_DIR)) fs::copy_file(entry.path(), books / entry.path().filename());
        }
    }

    // Line 1 is the last picked path, the rest the journal list. LF endings,
    // so that a rewrite (CR LF) can be told from the file we wrote.
    void writeConfig(const std::vector<std::string> &lines) {
        std::string bytes;
        for (const std::string &line : lines) bytes += line + "\n";
        WriteFile(app / "ZELVANE.CFG", bytes);
    }
    std::string config() { return ReadFile(app / "ZELVANE.CFG"); }

    fs::path journal(const std::string &name, const std::string &script) {
        WriteFile(books / name, script);
        return books / name;
    }

    void start(const Env &extra = {}) {
        Env env = displayEnv();
        for (const auto &[name, value] : extra) env[name] = value;
        env["HOME"] = home.string();
        env["TMPDIR"] = tmp.string();
        env["ZELVANE_PLATFORM_DUMP"] = dumpFolder.string();
        // The layer's own open dialog, whatever the caller's environment asks for.
        env["ZELVANE_PLATFORM_FILE_CHOOSER"] = "";
        // No other engine anywhere: only the one beside the program counts.
        env["PATH"] = (folder.path() / "empty").string();
        ASSERT_TRUE(program.start({(app / "ZELVANE.EXE").string()}, env, (folder.path() / "stdout.txt").string(),
                                  folder.path().string()));
        window = waitForWindow(kTitle);
        ASSERT_FALSE(window.empty()) << ReadFile(folder.path() / "stdout.txt");
        ASSERT_TRUE(waitMain([](const Surface &s) { return s.text("Close") != nullptr; }));
    }

    // Waits until the main window's dump satisfies `holds`.
    bool waitMain(const std::function<bool(const Surface &)> &holds, int seconds = 10) {
        return WaitFor(
            [&] {
                const auto dump = ReadDump(dumpFolder);
                if (!dump) return false;
                last = *dump;
                const Surface *main = last.byTitle(kTitle);
                return main && holds(*main);
            },
            std::chrono::seconds(seconds));
    }
    std::string mainTexts() {
        const Surface *main = last.byTitle(kTitle);
        return main ? main->allTexts() : "(no main window)";
    }
    static std::string colorOf(const Surface &s, const std::string &bytes) {
        const Text *t = s.text(bytes);
        return t ? t->color : "";
    }
    // The heading names the journal by a path shortened to 35 characters.
    static bool hasHeading(const Surface &s) {
        for (const Text &t : s.texts) {
            if (t.bytes.rfind("Error messages for ", 0) == 0) return true;
        }
        return false;
    }
    bool tmpIsEmpty() { return fs::is_empty(tmp); }

    // Stops the program the way the test says and returns its exit code.
    std::optional<int> exitCode() { return program.wait(std::chrono::seconds(10)); }

    TempFolder folder;
    fs::path app, home, tmp, dumpFolder, books;
    Process program;
    std::string window;
    Dump last;
};

// What openbox takes part in: the keyboard's way to a modal box or the Add
// dialog and back, activation, Alt+F4 (openbox's own close), the title bars.
using ProgramUnderOpenbox = UnderWindowManager<ProgramTest>;

TEST_F(ProgramTest, WindowShowsTheTemplateInTheDesktopFont) {
    writeConfig({""});
    start();
    const auto dump = ReadDump(dumpFolder);
    ASSERT_TRUE(dump);
    const Surface *main = dump->byTitle(kTitle);
    ASSERT_TRUE(main);
    const int bx = dump->baseX(), by = dump->baseY();
    // Position and client size from the template's dialog units; there is no
    // window manager to move it.
    EXPECT_EQ(main->x, MulDiv(51, bx, 4));
    EXPECT_EQ(main->y, MulDiv(24, by, 8));
    EXPECT_EQ(main->width, MulDiv(212, bx, 4));
    EXPECT_EQ(main->height, MulDiv(234, by, 8));
    EXPECT_EQ(xdo({"getwindowname", window}), kTitle);

    // The two labels and four buttons by their texts, in their template
    // places; Remove and Post start disabled.
    struct Control {
        const char *text;
        int x, y, cx, cy;
        const char *color;
    } controls[] = {
        {"Journal Files", 10, 4, 192, 10, "000000"},  {"Error Messages", 10, 122, 192, 10, "000000"},
        {"Add", 20, 203, 40, 20, "000000"},            {"Remove", 64, 203, 40, 20, "808080"},
        {"Post", 108, 203, 40, 20, "808080"},          {"Close", 152, 203, 40, 20, "000000"},
    };
    for (const Control &c : controls) {
        const Text *t = main->text(c.text);
        ASSERT_TRUE(t) << c.text << "\n" << main->allTexts();
        EXPECT_GE(t->x, MulDiv(c.x, bx, 4)) << c.text;
        EXPECT_LE(t->x + t->width, MulDiv(c.x + c.cx, bx, 4)) << c.text;
        EXPECT_GE(t->y, MulDiv(c.y, by, 8)) << c.text;
        EXPECT_LE(t->y, MulDiv(c.y + c.cy, by, 8)) << c.text;
        EXPECT_EQ(t->color, c.color) << c.text;
    }
    // The list and the message box: white fields inside their borders.
    Picture picture;
    ASSERT_TRUE(picture.read(dumpFolder / ("surface-" + std::to_string(main->id) + ".ppm")));
    for (const auto &[x, y] : {std::pair{20, 60}, std::pair{20, 160}}) {
        EXPECT_EQ(picture.at(MulDiv(x, bx, 4), MulDiv(y, by, 8)), kWhite) << x << "," << y;
    }
    EXPECT_EQ(picture.at(MulDiv(5, bx, 4), MulDiv(60, by, 8)), "C0C0C0");
    EXPECT_EQ(picture.at(MulDiv(10, bx, 4), MulDiv(60, by, 8)), kGray) << "the list's sunken border";
}

// The usual HiDPI set-up: the server says 96 DPI and the desktop's Xft.dpi
// says 192. The window, its font and its dialog units follow the setting.
TEST_F(ProgramTest, TheDesktopsXftDpiSettingSizesTheWindow) {
    if (FindOnPath("xrdb").empty()) GTEST_SKIP() << "xrdb is not installed";
    XServer own;
    std::string why;
    ASSERT_TRUE(own.start(why, {"-dpi", "96"})) << why;
    ownDisplay = own.display();
    const auto runOnce = [&] {
        fs::remove_all(dumpFolder);
        fs::create_directory(dumpFolder);
        writeConfig({""});
        start();
        const Surface main = *last.byTitle(kTitle);
        const int fontHeight = last.fontHeight;
        keys(window, {"alt+c"});
        EXPECT_EQ(exitCode(), 0);
        return std::pair{main, fontHeight};
    };
    const auto [at96, font96] = runOnce();

    WriteFile(folder.path() / "resources", "Xft.dpi: 192\n");
    int code = -1;
    Capture({"xrdb", "-nocpp", "-merge", (folder.path() / "resources").string()}, displayEnv(), &code);
    ASSERT_EQ(code, 0);
    const std::string resolution = Capture({"xdpyinfo"}, displayEnv());
    ASSERT_NE(resolution.find("96x96 dots per inch"), std::string::npos) << "the server's own figure stays";
    const auto [at192, font192] = runOnce();

    // 8 points: 11 pixels at 96 DPI, 21 at 192; the line box and the dialog
    // units grow with them, about twice (the font's rounding makes it less).
    EXPECT_GE(font192, 2 * font96 - 3) << font96 << " " << font192;
    EXPECT_LE(font192, 2 * font96 + 1) << font96 << " " << font192;
    for (const auto &[small, large] : {std::pair{at96.width, at192.width}, std::pair{at96.height, at192.height}}) {
        EXPECT_GE(large * 10, small * 17) << small << " " << large;
        EXPECT_LE(large * 10, small * 23) << small << " " << large;
    }
    const auto dump = ReadDump(dumpFolder);
    ASSERT_TRUE(dump);
    EXPECT_EQ(at192.width, MulDiv(212, dump->baseX(), 4));
    EXPECT_EQ(at192.height, MulDiv(234, dump->baseY(), 8));
}

// _NET_WM_ICON holds every size offered, each as width, height and that
// many pixels; the window manager picks the nearest to what it shows.
TEST_F(ProgramTest, TheWindowOffersItsIconAt16_32And48Pixels) {
    if (FindOnPath("xprop").empty()) GTEST_SKIP() << "xprop is not installed";
    writeConfig({""});
    start();
    // Numbers, not xprop's picture of each icon.
    const std::string out = Capture({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}, displayEnv());
    const std::size_t equals = out.find(" = ");
    ASSERT_NE(equals, std::string::npos) << out;
    std::vector<unsigned long> numbers;
    std::istringstream items(out.substr(equals + 3));
    for (std::string item; std::getline(items, item, ',');) numbers.push_back(std::strtoul(item.c_str(), nullptr, 0));
    std::vector<int> sides;
    bool opaqueInEach = true;
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        const auto width = numbers[at], height = numbers[at + 1];
        ASSERT_EQ(width, height) << "at " << at;
        ASSERT_LE(at + 2 + width * height, numbers.size());
        sides.push_back(static_cast<int>(width));
        bool opaque = false;
        for (std::size_t i = 0; i < width * height; ++i) opaque = opaque || (numbers[at + 2 + i] >> 24) == 0xFF;
        opaqueInEach = opaqueInEach && opaque;
        at += 2 + width * height;
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 32, 48}));
    EXPECT_TRUE(opaqueInEach) << "a size with nothing drawn";
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramTest, KeyboardAloneSelectsPostsRemovesAndCloses) {
    installEngine(Engine::Test);
    const fs::path first = journal("a.jnl", "write-text posted a\n");
    const fs::path second = journal("b.jnl", "write-text posted b\n");
    writeConfig({"", first.string(), second.string()});
    start();

    // The list has the focus: Home selects the first entry, Down the next;
    // each selection enables Remove and Post.
    keys(window, {"Home"});
    ASSERT_TRUE(waitMain([&](const Surface &s) { return colorOf(s, first.string()) == kWhite; })) << mainTexts();
    EXPECT_TRUE(waitMain([&](const Surface &s) { return colorOf(s, "Post") == kBlack && colorOf(s, "Remove") == kBlack; }));
    keys(window, {"Down"});
    ASSERT_TRUE(waitMain([&](const Surface &s) {
        return colorOf(s, second.string()) == kWhite && colorOf(s, first.string()) == kBlack;
    })) << mainTexts();

    // Esc and Enter do nothing: the window stays, the selection too.
    keys(window, {"Escape", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(waitMain([&](const Surface &s) { return colorOf(s, second.string()) == kWhite; }));

    // Tab order: list, message box, Add, Remove, Post; Space presses Post.
    keys(window, {"Tab", "Tab", "Tab", "Tab", "space"});
    EXPECT_TRUE(waitMain([&](const Surface &s) {
        return hasHeading(s) && s.text("posted b");
    })) << mainTexts();

    // Alt+R removes the selected entry, which leaves nothing selected.
    keys(window, {"alt+r"});
    EXPECT_TRUE(waitMain([&](const Surface &s) {
        return !s.text(second.string()) && s.text(first.string()) && colorOf(s, "Post") == kGray;
    })) << mainTexts();

    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(config(), "\r\n" + first.string() + "\r\n");
    EXPECT_TRUE(tmpIsEmpty());
}

// xdotool's names for the keys that type `text` (letters, digits, '.').
std::vector<std::string> KeysOf(const std::string &text) {
    std::vector<std::string> names;
    for (char c : text) names.push_back(c == '.' ? "period" : std::string(1, c));
    return names;
}

TEST_F(ProgramUnderOpenbox, AddTakesANameTypedIntoTheOpenDialogAndAltF4Saves) {
    const fs::path last = journal("a.jnl", "");
    const fs::path added = journal("march.jnl", "");
    // The dialog starts at the path picked last, in its folder.
    writeConfig({last.string()});
    start();
    keys(window, {"alt+a"});
    const std::string dialog = waitForWindow("Journal File");
    ASSERT_FALSE(dialog.empty());
    Surface shown, owner;
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto dump = ReadDump(dumpFolder);
            const Surface *s = dump ? dump->byTitle("Journal File") : nullptr;
            const Surface *m = dump ? dump->byTitle(kTitle) : nullptr;
            if (!s || !m || !s->text("All files (*.*)") || !s->text("march.jnl")) return false;
            shown = *s;
            owner = *m;
            return true;
        },
        std::chrono::seconds(10)));
    for (const char *label : {"File name:", "Folders:", "Files of type:", "OK", "Cancel", "a.jnl", ".."})
        EXPECT_TRUE(shown.text(label)) << label << "\n" << shown.allTexts();
    // Centred over the main window.
    EXPECT_NEAR(2 * shown.x + shown.width, 2 * owner.x + owner.width, 4);

    // Enter presses OK, which wears the default button's black frame, until
    // the focus is on Cancel, which takes the frame then.
    const int bx = ReadDump(dumpFolder)->baseX(), by = ReadDump(dumpFolder)->baseY();
    auto frameColours = [&] {
        Picture picture;
        if (!picture.read(dumpFolder / ("surface-" + std::to_string(shown.id) + ".ppm"))) return std::string();
        // The left edges of OK (208, 16, 50 x 14) and Cancel (208, 34), half-way down.
        return picture.at(MulDiv(208, bx, 4), MulDiv(23, by, 8)) + " " +
               picture.at(MulDiv(208, bx, 4), MulDiv(41, by, 8));
    };
    EXPECT_EQ(frameColours(), kBlack + " " + kWhite);
    keys(dialog, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});  // files, folders, type, places, OK, Cancel
    EXPECT_TRUE(WaitFor([&] { return frameColours() == kWhite + " " + kBlack; }, std::chrono::seconds(10)))
        << frameColours();
    // On to the edit, where Enter presses OK again: the frame goes back to it.
    keys(dialog, {"Tab"});
    EXPECT_TRUE(WaitFor([&] { return frameColours() == kBlack + " " + kWhite; }, std::chrono::seconds(10)))
        << frameColours();

    // The name in the edit is selected (again, after Tab): typing replaces it.
    keys(dialog, KeysOf("march.jnl"));
    keys(dialog, {"Return"});
    EXPECT_TRUE(waitMain([&](const Surface &s) { return s.text(added.string()) != nullptr; })) << mainTexts();
    EXPECT_TRUE(windowGone("Journal File"));

    keys(window, {"alt+F4"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(config(), added.string() + "\r\n" + added.string() + "\r\n");
    // The dialog keeps nothing of its own in the user's home.
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(ProgramTest, UnderAUtf8LocaleAccentedNamesTypedOnTheKeyboardAddTheirFiles) {
    const fs::path last = journal("a.jnl", "");
    const fs::path books = journal("b\xC3\xBC" "cher.jnl", "");
    const fs::path miller = journal("m\xC3\xBC" "ller.jnl", "");
    writeConfig({last.string()});
    start({{"LC_ALL", "C.UTF-8"}});
    // Each way of typing "ü": a key that types it, and a dead key before "u".
    const std::function<void(const std::string &)> ways[] = {
        [&](const std::string &dialog) { typeText(dialog, "b\xC3\xBC" "cher.jnl"); },
        [&](const std::string &dialog) {
            keys(dialog, {"m", "dead_diaeresis", "u", "l", "l", "e", "r", "period", "j", "n", "l"});
        },
    };
    for (const fs::path &added : {books, miller}) {
        keys(window, {"alt+a"});
        const std::string dialog = waitForWindow("Journal File");
        ASSERT_FALSE(dialog.empty());
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto dump = ReadDump(dumpFolder);
                const Surface *s = dump ? dump->byTitle("Journal File") : nullptr;
                return s && s->text(added.filename().string());
            },
            std::chrono::seconds(10)));
        ways[added == books ? 0 : 1](dialog);
        keys(dialog, {"Return"});
        EXPECT_TRUE(waitMain([&](const Surface &s) { return s.text(added.string()) != nullptr; })) << mainTexts();
        EXPECT_TRUE(windowGone("Journal File"));
    }
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(config(), miller.string() + "\r\n" + books.string() + "\r\n" + miller.string() + "\r\n");
}

TEST_F(ProgramTest, CharactersTheDialogFontLacksShowInAFontThatHasThem) {
    // "一", one horizontal stroke, which the dialog font lacks: drawn by a
    // font that has it, its ink lies in a few rows; the box of a missing
    // glyph would have ink in most rows of the line.
    const std::string one = "\xE4\xB8\x80";
    writeConfig({"", one});
    start({{"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(waitMain([&](const Surface &s) { return s.text(one); })) << mainTexts();
    const Surface *main = last.byTitle(kTitle);
    const Text *shown = main->text(one);
    Picture picture;
    ASSERT_TRUE(picture.read(dumpFolder / ("surface-" + std::to_string(main->id) + ".ppm")));
    EXPECT_GT(shown->width, 4);
    int inkedRows = 0;
    for (int y = 0; y < last.fontHeight; ++y) {
        bool ink = false;
        for (int x = 0; x < shown->width; ++x) ink = ink || picture.at(shown->x + x, shown->y + y) != kWhite;
        inkedRows += ink;
    }
    EXPECT_GE(inkedRows, 1);
    EXPECT_LE(inkedRows, 3);
}

TEST_F(ProgramTest, PostShowsTheEnginesMessagesAndTheCloseBoxSaves) {
    installEngine(Engine::Test);
    const fs::path books1 = journal("c.jnl", "write-text first line\\r\\nsecond line\\r\\n\n");
    writeConfig({"", books1.string()});
    start();
    keys(window, {"Home", "alt+p"});
    EXPECT_TRUE(waitMain([&](const Surface &s) {
        return hasHeading(s) && s.text("first line") && s.text("second line");
    })) << mainTexts();
    // The message file is gone once its run is over: the messages are on the
    // screen a moment before it is deleted.
    EXPECT_TRUE(WaitFor([&] { return tmpIsEmpty(); }, std::chrono::seconds(5)));

    ASSERT_EQ(Capture({WM_CLOSE_TOOL, window}, displayEnv()), "");
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(config(), "\r\n" + books1.string() + "\r\n");
}

// A Post repaints only the two texts; the screen then shows the very pixels
// the program painted, also where an earlier frame left the old texts.
TEST_F(ProgramTest, AfterPostsTheScreenShowsWhatTheProgramPainted) {
    installEngine(Engine::Test);
    const fs::path a = journal("a.jnl", "write-text a longer first message line\\r\\nand a second\\r\\n\n");
    const fs::path b = journal("b.jnl", "write-text b\\r\\n\n");
    writeConfig({"", a.string(), b.string()});
    start();
    keys(window, {"Home", "alt+p"});
    ASSERT_TRUE(waitMain([](const Surface &s) { return hasHeading(s) && s.text("and a second"); })) << mainTexts();
    keys(window, {"Down", "alt+p"});
    ASSERT_TRUE(waitMain([](const Surface &s) { return hasHeading(s) && s.text("b") && !s.text("and a second"); }))
        << mainTexts();
    const Surface *main = last.byTitle(kTitle);
    ASSERT_NE(main, nullptr);
    const fs::path painted = dumpFolder / ("surface-" + std::to_string(main->id) + ".png");
    const fs::path shown = folder.path() / "shown.png";
    // Both pictures go through the same PNG writer: the same pixels give the same bytes.
    EXPECT_TRUE(WaitFor(
        [&] {
            if (Capture({SNAPSHOT_TOOL, shown.string(), window}, displayEnv()) != "") return false;
            return ReadFile(shown) == ReadFile(painted);
        },
        std::chrono::seconds(5)));
}

// The end of a session (SIGTERM, or the X server going away) ends the
// program as Close does, the list saved; a run under way ends first.
TEST_F(ProgramTest, SigtermDuringARunShowsTheClearedTextsThenSavesOnceTheEngineHasEnded) {
    installEngine(Engine::Test);
    const fs::path side = folder.path() / "side";
    const fs::path a = journal("a.jnl", "write-text first run\\r\\n\n");
    const fs::path b = journal("b.jnl", "sleep 1500\nrecord " + side.string() + "\n");
    writeConfig({"", a.string(), b.string()});
    start();
    keys(window, {"Home", "alt+p"});
    ASSERT_TRUE(waitMain([](const Surface &s) { return hasHeading(s) && s.text("first run"); })) << mainTexts();
    keys(window, {"Down", "alt+p"});
    ASSERT_TRUE(WaitFor([&] { return !tmpIsEmpty(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(waitMain([](const Surface &s) { return !hasHeading(s) && !s.text("first run"); })) << mainTexts();
    ::kill(program.pid(), SIGTERM);
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(fs::exists(side));
    EXPECT_TRUE(tmpIsEmpty());
    EXPECT_EQ(config(), "\r\n" + a.string() + "\r\n" + b.string() + "\r\n");
}

TEST_F(ProgramTest, KeysPressedWhileTheEngineRunsAreDropped) {
    installEngine(Engine::Test);
    const fs::path tally = folder.path() / "tally";
    const fs::path a = journal("a.jnl", "tally " + tally.string() + "\nsleep 800\nwrite-text posted\\r\\n\n");
    writeConfig({"", a.string()});
    start();
    keys(window, {"Home", "alt+p"});
    ASSERT_TRUE(WaitFor([&] { return !tmpIsEmpty(); }, std::chrono::seconds(5)));
    keys(window, {"alt+p", "alt+p"});
    ASSERT_TRUE(waitMain([](const Surface &s) { return hasHeading(s) && s.text("posted"); })) << mainTexts();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReadFile(tally), "run\n");
    EXPECT_TRUE(tmpIsEmpty());
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramTest, LosingTheDisplayEndsTheProgramWithTheListSaved) {
    installEngine(Engine::Test);
    const fs::path side = folder.path() / "side";
    const fs::path a = journal("a.jnl", "sleep 1000\nrecord " + side.string() + "\n");
    for (bool duringRun : {false, true}) {
        SCOPED_TRACE(duringRun ? "during a run" : "between runs");
        fs::remove(side);
        auto own = std::make_unique<XServer>();
        std::string why;
        ASSERT_TRUE(own->start(why)) << why;
        ownDisplay = own->display();
        writeConfig({"", a.string()});
        start();
        if (duringRun) {
            keys(window, {"Home", "alt+p"});
            ASSERT_TRUE(WaitFor([&] { return !tmpIsEmpty(); }, std::chrono::seconds(5)));
        }
        own.reset();  // the server goes, and the connection with it
        ownDisplay.clear();
        EXPECT_EQ(exitCode(), 0);
        EXPECT_EQ(fs::exists(side), duringRun);
        EXPECT_TRUE(tmpIsEmpty());
        EXPECT_EQ(config(), "\r\n" + a.string() + "\r\n");
    }
}

TEST_F(ProgramUnderOpenbox, MissingEngineShowsTheErrorBoxWhichEnterCloses) {
    const fs::path books1 = journal("d.jnl", "");
    writeConfig({"", books1.string()});
    start();
    keys(window, {"Home", "alt+p"});
    std::string box = waitForWindow("Quillfen 3.0");
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto dump = ReadDump(dumpFolder);
            const Surface *s = dump ? dump->byTitle("Quillfen 3.0") : nullptr;
            return s && s->text("Error in calling VURN.EXE");
        },
        std::chrono::seconds(10)));
    keys(box, {"Return"});
    EXPECT_TRUE(WaitFor([&] { return windowGone("Quillfen 3.0"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitFor([&] { return tmpIsEmpty(); }, std::chrono::seconds(5)));

    // The program goes on, and ends normally.
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramUnderOpenbox, AClickOnTheMainWindowHandsTheKeyboardToTheBox) {
    const fs::path books1 = journal("e.jnl", "");
    writeConfig({"", books1.string()});
    start();
    keys(window, {"Home", "alt+p"});
    const std::string box = waitForWindow("Quillfen 3.0");
    ASSERT_FALSE(box.empty());
    // The keyboard goes to the main window, as the window manager hands it
    // on a click there; the click in its list then brings the box forward
    // with the keyboard.
    xdo({"windowfocus", "--sync", window});
    xdo({"mousemove", "--window", window, "60", "60", "click", "1"});
    EXPECT_TRUE(WaitFor([&] { return xdo({"getwindowfocus"}) == box; }, std::chrono::seconds(10)))
        << "focus is on " << xdo({"getwindowfocus"});
    // Enter answers the box, even when the desktop sends it to the main window.
    xdo({"windowfocus", "--sync", window});
    xdo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return windowGone("Quillfen 3.0"); }, std::chrono::seconds(10)));
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramUnderOpenbox, TitleBarsOfferOnlyMovingTheWindowMenuAndClosing) {
    if (FindOnPath("xprop").empty()) GTEST_SKIP() << "xprop is not installed";
    // The window manager's Motif hints: flags (functions 1, decorations 2),
    // then functions (move 4, close 32) and decorations (border 2, title 8,
    // window menu 16), each a list of what is offered. No window may offer
    // minimising (8; box 32), maximising (16; box 64) or resizing (2;
    // handles 4), nor use the "all but" form (1) that offers whatever it
    // does not name.
    const std::vector<long> expected = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};
    const auto expectHints = [&](const std::string &name, const std::string &id) {
        std::vector<long> hints;
        EXPECT_TRUE(WaitFor(
            [&] {
                hints = propertyNumbers(id, "_MOTIF_WM_HINTS");
                return hints == expected;
            },
            std::chrono::seconds(5)))
            << name << ": " << ::testing::PrintToString(hints);
    };
    const fs::path books1 = journal("f.jnl", "");
    writeConfig({"", books1.string()});
    start();
    // openbox framed the window: it has a title bar to offer these in.
    EXPECT_TRUE(WaitFor([&] { return propertyNumbers(window, "_NET_FRAME_EXTENTS").size() == 4; },
                        std::chrono::seconds(5)));
    expectHints("main window", window);

    keys(window, {"Home", "alt+p"});
    const std::string box = waitForWindow("Quillfen 3.0");
    ASSERT_FALSE(box.empty());
    expectHints("message box", box);
    keys(box, {"Return"});
    EXPECT_TRUE(WaitFor([&] { return windowGone("Quillfen 3.0"); }, std::chrono::seconds(10)));

    keys(window, {"alt+a"});
    const std::string dialog = waitForWindow("Journal File");
    ASSERT_FALSE(dialog.empty());
    expectHints("Open dialog", dialog);
    keys(dialog, {"Escape"});
    EXPECT_TRUE(WaitFor([&] { return windowGone("Journal File"); }, std::chrono::seconds(10)));
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(ProgramTest, SampleEngineReportsTheFebruaryProblems) {
    installEngine(Engine::Sample);
    const fs::path february = books / "february.jnl";
    writeConfig({"", february.string()});
    start();
    keys(window, {"Home", "alt+p"});
    EXPECT_TRUE(waitMain([&](const Surface &s) {
        return hasHeading(s) &&
               s.allTexts().find("does not balance") != std::string::npos;
    })) << mainTexts();
    EXPECT_TRUE(fs::exists(books / "ledger.txt"));
    EXPECT_TRUE(WaitFor([&] { return tmpIsEmpty(); }, std::chrono::seconds(5)));
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

// The messages box's context menu on the real display: a popup window over
// the main one, by the right button and by Shift+F10; what it copies reaches
// the desktop's clipboard with LF line ends, and a mouse selection the
// primary selection. Read back with xclip, as another program would.
TEST_F(ProgramTest, BytesThatAreNoUtf8PasteBackAsTheyWereCopied) {
    if (FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is missing";
    installEngine(Engine::Test);
    // A Windows-1252 byte: the desktop gets the character it shows, and the
    // program gets the byte back.
    const std::string name = "B\xFC" "cher";
    const fs::path books1 = journal("e.jnl", "write-text " + name + "\\r\\n\n");
    writeConfig({"", books1.string()});
    start();
    keys(window, {"Home", "alt+p"});
    ASSERT_TRUE(waitMain([&](const Surface &s) { return s.text(name); })) << mainTexts();
    const Text shown = *last.byTitle(kTitle)->text(name);
    xdo({"mousemove", "--window", window, std::to_string(shown.x + 3), std::to_string(shown.y + 4)});
    xdo({"click", "1"});
    keys(window, {"ctrl+a", "ctrl+c"});
    EXPECT_TRUE(WaitFor([&] { return Capture({"xclip", "-o", "-selection", "clipboard"}, displayEnv()) ==
                                     "B\xC3\xBC" "cher\n"; },
                        std::chrono::seconds(10)));
    keys(window, {"alt+a"});
    const std::string dialog = waitForWindow("Journal File");
    ASSERT_FALSE(dialog.empty());
    keys(dialog, {"alt+n", "ctrl+v", "Return"});
    // The file is refused by the name pasted, which is the byte copied.
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto dump = ReadDump(dumpFolder);
            if (!dump) return false;
            for (const Surface &s : dump->surfaces)
                if (s.text("This file does not exist.")) return s.allTexts().find("/" + name) != std::string::npos;
            return false;
        },
        std::chrono::seconds(10)));
}

TEST_F(ProgramTest, MessageBoxMenuCopiesToTheDesktopWithLfLineEnds) {
    if (FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is missing";
    installEngine(Engine::Test);
    const fs::path books1 = journal("e.jnl", "write-text first line\\r\\nsecond line\\r\\n\n");
    writeConfig({"", books1.string()});
    start();
    keys(window, {"Home", "alt+p"});
    ASSERT_TRUE(waitMain([&](const Surface &s) { return s.text("first line") && s.text("second line"); }))
        << mainTexts();
    const Text first = *last.byTitle(kTitle)->text("first line");
    auto menuOpen = [&] {
        const auto dump = ReadDump(dumpFolder);
        if (!dump) return false;
        for (const Surface &s : dump->surfaces)
            if (s.title.empty() && s.state == "normal" && s.text("Select All")) return true;
        return false;
    };
    auto clipboard = [&](const char *selection) {
        return Capture({"xclip", "-o", "-selection", selection}, displayEnv());
    };

    xdo({"mousemove", "--window", window, std::to_string(first.x + 3), std::to_string(first.y + 4)});
    xdo({"click", "3"});
    ASSERT_TRUE(WaitFor(menuOpen, std::chrono::seconds(10)));
    xdo({"key", "a"});  // Select All
    ASSERT_TRUE(WaitFor([&] { return !menuOpen(); }, std::chrono::seconds(10)));
    xdo({"key", "shift+F10"});
    ASSERT_TRUE(WaitFor(menuOpen, std::chrono::seconds(10)));
    xdo({"key", "c"});  // Copy
    EXPECT_TRUE(WaitFor([&] { return clipboard("clipboard") == "first line\nsecond line\n"; },
                        std::chrono::seconds(10)))
        << clipboard("clipboard");

    // "first" dragged over with the left button.
    const int y = first.y + 4;
    xdo({"mousemove", "--window", window, std::to_string(first.x), std::to_string(y)});
    xdo({"mousedown", "1"});
    xdo({"mousemove", "--window", window, std::to_string(first.x + first.width / 2), std::to_string(y)});
    xdo({"mousemove", "--window", window, std::to_string(first.x + first.width + 2), std::to_string(y)});
    xdo({"mouseup", "1"});
    EXPECT_TRUE(WaitFor([&] { return clipboard("primary") == "first line"; }, std::chrono::seconds(10)))
        << clipboard("primary");
    EXPECT_EQ(clipboard("clipboard"), "first line\nsecond line\n");

    // A click beside every window of ours dismisses the menu.
    xdo({"mousemove", "--window", window, std::to_string(first.x + 3), std::to_string(y)});
    xdo({"click", "3"});
    ASSERT_TRUE(WaitFor(menuOpen, std::chrono::seconds(10)));
    xdo({"mousemove", "1000", "700"});
    xdo({"click", "1"});
    EXPECT_TRUE(WaitFor([&] { return !menuOpen(); }, std::chrono::seconds(10)));

    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

// Text another program holds on the desktop's clipboard (a path a file
// manager copied, ending with LF) pastes into the Add dialog's file name, as
// its first line.
TEST_F(ProgramUnderOpenbox, APathOnTheDesktopsClipboardPastesIntoTheAddDialog) {
    if (FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is missing";
    const fs::path added = journal("pasted books.jnl", "");
    WriteFile(folder.path() / "copied.txt", added.string() + "\n");
    writeConfig({""});
    start();
    // xclip holds the clipboard until it is ended.
    Process holder;
    ASSERT_TRUE(holder.start({"xclip", "-quiet", "-selection", "clipboard", (folder.path() / "copied.txt").string()},
                             displayEnv()));
    ASSERT_TRUE(WaitFor([&] { return Capture({"xclip", "-o", "-selection", "clipboard"}, displayEnv()) ==
                                     added.string() + "\n"; },
                        std::chrono::seconds(10)));
    keys(window, {"alt+a"});
    const std::string dialog = waitForWindow("Journal File");
    ASSERT_FALSE(dialog.empty());
    keys(dialog, {"alt+n", "ctrl+v", "Return"});
    EXPECT_TRUE(waitMain([&](const Surface &s) { return s.text(added.string()) != nullptr; })) << mainTexts();
    holder.kill();
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(config(), added.string() + "\r\n" + added.string() + "\r\n");
}

// A middle click in the Add dialog's file name pastes what another program
// selected (the primary selection), as in every X program.
TEST_F(ProgramUnderOpenbox, AMiddleClickPastesThePrimarySelectionIntoTheAddDialog) {
    if (FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is missing";
    const fs::path added = journal("selected books.jnl", "");
    WriteFile(folder.path() / "selected.txt", added.string());
    writeConfig({""});
    start();
    Process holder;  // xclip holds the selection until it is ended
    ASSERT_TRUE(holder.start({"xclip", "-quiet", "-selection", "primary", (folder.path() / "selected.txt").string()},
                             displayEnv()));
    ASSERT_TRUE(WaitFor(
        [&] { return Capture({"xclip", "-o", "-selection", "primary"}, displayEnv()) == added.string(); },
        std::chrono::seconds(10)));
    keys(window, {"alt+a"});
    const std::string dialog = waitForWindow("Journal File");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(WaitFor([&] { return ReadDump(dumpFolder) && ReadDump(dumpFolder)->byTitle("Journal File"); },
                        std::chrono::seconds(10)));
    // The file name's field: 6, 16, 94 x 12 in dialog units.
    const int bx = ReadDump(dumpFolder)->baseX(), by = ReadDump(dumpFolder)->baseY();
    xdo({"mousemove", "--window", dialog, std::to_string(MulDiv(20, bx, 4)), std::to_string(MulDiv(22, by, 8))});
    xdo({"click", "2"});
    keys(dialog, {"Return"});
    EXPECT_TRUE(waitMain([&](const Surface &s) { return s.text(added.string()) != nullptr; })) << mainTexts();
    holder.kill();
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

// A journal whose path the list cuts shows whole in a tooltip, a window of
// its own, once the pointer rests on it.
TEST_F(ProgramTest, ACutPathShowsWholeInATooltipWhereThePointerRests) {
    const fs::path deep = journal("a-journal-in-a-folder-deep-enough-that-the-list-cuts-its-name.jnl", "");
    writeConfig({"", deep.string()});
    start();
    ASSERT_TRUE(waitMain([&](const Surface &s) { return s.text(deep.string()) != nullptr; })) << mainTexts();
    const Text entry = *last.byTitle(kTitle)->text(deep.string());
    auto tooltip = [&] {
        const auto dump = ReadDump(dumpFolder);
        if (!dump) return false;
        for (const Surface &s : dump->surfaces)
            if (s.title.empty() && s.state == "normal" && s.text(deep.string())) return true;
        return false;
    };
    xdo({"mousemove", "--window", window, std::to_string(entry.x + 20), std::to_string(entry.y + 4)});
    xdo({"mousemove", "--window", window, std::to_string(entry.x + 24), std::to_string(entry.y + 5)});
    EXPECT_TRUE(WaitFor(tooltip, std::chrono::seconds(10)));
    xdo({"click", "1"});
    EXPECT_TRUE(WaitFor([&] { return !tooltip(); }, std::chrono::seconds(10)));
    keys(window, {"alt+c"});
    EXPECT_EQ(exitCode(), 0);
}

// Needs no X server: the point is that there is none.
TEST(ProgramStart, WithoutAnXDisplaySaysHowToGetOneAndExits1) {
    TempFolder folder;
    const fs::path output = folder.path() / "output.txt";
    Process program;
    ASSERT_TRUE(program.start({ZELVANE_EXE}, {{"DISPLAY", ""}}, output.string()));
    EXPECT_EQ(program.wait(std::chrono::seconds(10)), 1);
    const std::string said = ReadFile(output);
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;
    EXPECT_NE(said.find("xvfb-run"), std::string::npos) << said;
}

}  // namespace
}  // namespace desk
