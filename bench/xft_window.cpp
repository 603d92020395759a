// xft_window: the floors the bench holds ZELVANE's frames against, the least
// any X program does with plain Xlib and Xft, no toolkit: a window of
// ZELVANE's size, painted into a pixmap that is copied to the window, as
// the desktop display does. It writes one byte to the descriptor named by
// ZELVANE_PLATFORM_FRAME_FD for each frame it puts on the screen, and runs
// until it is killed.
//
//   xft_window                        one string; a byte for the first frame only
//   xft_window list                   a list of lines; each Down or Up redraws
//                                     the one line it selects
//   xft_window post <engine> <journal>
//                                     Alt+P does a Post: clear the messages and
//                                     paint; make a message file, spawn the
//                                     engine in the journal's folder, wait,
//                                     read the file, paint it, delete it
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

extern char **environ;

namespace {

constexpr int kWidth = 371, kHeight = 410;
constexpr unsigned long kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kBlue = 0x000080;
constexpr int kLineHeight = 13;
constexpr int kListX = 10, kListY = 30, kListWidth = 351, kListLines = 20;
constexpr int kLabelY = 300, kMessagesY = 316, kMessagesHeight = 80;

struct Surface {
    Display *x = nullptr;
    Window window = 0;
    Pixmap frame = 0;
    GC gc = nullptr;
    XftFont *font = nullptr;
    XftDraw *draw = nullptr;
    XftColor ink{}, inkOnBlue{};
    int frameFd = -1;
};

XftColor Colour(Surface &s, unsigned short r, unsigned short g, unsigned short b) {
    XftColor colour;
    XRenderColor wanted{r, g, b, 0xFFFF};
    const int screen = DefaultScreen(s.x);
    XftColorAllocValue(s.x, DefaultVisual(s.x, screen), DefaultColormap(s.x, screen), &wanted, &colour);
    return colour;
}

bool Open(Surface &s) {
    if (const char *fd = std::getenv("ZELVANE_PLATFORM_FRAME_FD")) s.frameFd = std::atoi(fd);
    s.x = XOpenDisplay(nullptr);
    if (!s.x) return false;
    const int screen = DefaultScreen(s.x);
    // The dialog grey as the background, as FLTK gives its windows.
    s.window = XCreateSimpleWindow(s.x, RootWindow(s.x, screen), 89, 42, kWidth, kHeight, 0, 0, kGrey);
    XStoreName(s.x, s.window, "Xft Window");
    XSelectInput(s.x, s.window, ExposureMask | KeyPressMask);
    XMapWindow(s.x, s.window);
    s.frame = XCreatePixmap(s.x, s.window, kWidth, kHeight, DefaultDepth(s.x, screen));
    s.gc = XCreateGC(s.x, s.frame, 0, nullptr);
    s.font = XftFontOpen(s.x, screen, XFT_FAMILY, XftTypeString, "sans", XFT_PIXEL_SIZE, XftTypeDouble, 11.0,
                         nullptr);
    s.draw = XftDrawCreate(s.x, s.frame, DefaultVisual(s.x, screen), DefaultColormap(s.x, screen));
    s.ink = Colour(s, 0, 0, 0);
    s.inkOnBlue = Colour(s, 0xFFFF, 0xFFFF, 0xFFFF);
    return true;
}

void Fill(Surface &s, unsigned long colour, int x, int y, int w, int h) {
    XSetForeground(s.x, s.gc, colour);
    XFillRectangle(s.x, s.frame, s.gc, x, y, w, h);
}

void Text(Surface &s, const XftColor &ink, int x, int y, const char *text, std::size_t length) {
    if (s.font) XftDrawStringUtf8(s.draw, &ink, s.font, x, y, reinterpret_cast<const FcChar8 *>(text), length);
}

// A part of the pixmap on the screen, and the frame byte for it.
void Show(Surface &s, int x, int y, int w, int h, bool lastByte = false) {
    XCopyArea(s.x, s.frame, s.window, s.gc, x, y, w, h, x, y);
    XFlush(s.x);
    if (s.frameFd < 0) return;
    const char mark = 'F';
    if (write(s.frameFd, &mark, 1) < 0) { /* nobody listens: nothing to do */ }
    if (lastByte) {
        close(s.frameFd);
        s.frameFd = -1;
    }
}

// ---- The list ---------------------------------------------------------------------

void ListLine(Surface &s, int line, bool selected) {
    const int y = kListY + line * kLineHeight;
    Fill(s, selected ? kBlue : kWhite, kListX, y, kListWidth, kLineHeight);
    const std::string text = "/books/journals/journal-" + std::to_string(line) + ".jnl";
    Text(s, selected ? s.inkOnBlue : s.ink, kListX + 2, y + 10, text.data(), text.size());
}

void PaintList(Surface &s, int selected) {
    for (int line = 0; line < kListLines; ++line) ListLine(s, line, line == selected);
}

// Down or Up: the line it selects, redrawn and shown; nothing else.
void ListKey(Surface &s, KeySym key, int &selected) {
    selected = key == XK_Down ? (selected + 1) % kListLines : (selected + kListLines - 1) % kListLines;
    ListLine(s, selected, true);
    Show(s, kListX, kListY + selected * kLineHeight, kListWidth, kLineHeight);
}

// ---- The Post ---------------------------------------------------------------------

struct Post {
    std::string engine, journal, folder;
};

void ClearMessages(Surface &s) {
    Fill(s, kGrey, kListX, kLabelY, kListWidth, kLineHeight);
    Fill(s, kWhite, kListX, kMessagesY, kListWidth, kMessagesHeight);
}

bool RunEngine(const Post &p, const std::string &messageFile) {
    std::string engine = p.engine, journal = p.journal, messages = messageFile;
    char *argv[] = {engine.data(), journal.data(), messages.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, p.folder.c_str());
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, engine.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return !failed && waitpid(pid, &status, 0) == pid;
}

// The heading and at most 4096 bytes of messages, a line each up to its CR LF.
void PaintMessages(Surface &s, const Post &p, const std::string &messageFile) {
    const std::string heading = "Messages for " + p.journal;
    Text(s, s.ink, kListX, kLabelY + 10, heading.data(), heading.size());
    char bytes[4097];
    ssize_t n = 0;
    const int fd = open(messageFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        n = read(fd, bytes, sizeof bytes);
        close(fd);
    }
    int y = kMessagesY + 10;
    for (ssize_t at = 0; at < n && y < kMessagesY + kMessagesHeight;) {
        ssize_t end = at;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        Text(s, s.ink, kListX + 2, y, bytes + at, static_cast<std::size_t>(end - at));
        y += kLineHeight;
        at = end;
        while (at < n && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    }
}

void DoPost(Surface &s, const Post &p) {
    ClearMessages(s);
    Show(s, kListX, kLabelY, kListWidth, kMessagesY + kMessagesHeight - kLabelY);
    const char *tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qlfXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return;
    close(fd);
    if (RunEngine(p, name)) PaintMessages(s, p, name);
    Show(s, kListX, kLabelY, kListWidth, kMessagesY + kMessagesHeight - kLabelY);
    unlink(name.c_str());
}

}  // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(argc == 1 || (argc == 2 && mode == "list") || (argc == 4 && mode == "post"))) return 2;
    Surface s;
    if (!Open(s)) return 1;
    Fill(s, kGrey, 0, 0, kWidth, kHeight);
    const char title[] = "Journal Files";
    Text(s, s.ink, 152, 18, title, std::strlen(title));
    Post post;
    if (mode == "list") PaintList(s, 0);
    if (mode == "post") {
        post.engine = argv[2];
        post.journal = argv[3];
        post.folder = post.journal.substr(0, post.journal.rfind('/') + 1);
        ClearMessages(s);
    }
    int selected = 0;
    bool shown = false;
    for (;;) {
        XEvent event;
        XNextEvent(s.x, &event);
        if (event.type == Expose) {
            // The start's one string: a byte for the first frame only.
            Show(s, 0, 0, kWidth, kHeight, mode.empty());
            shown = true;
        } else if (event.type == KeyPress && shown) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (mode == "list" && (key == XK_Down || key == XK_Up)) ListKey(s, key, selected);
            if (mode == "post" && key == XK_p && (event.xkey.state & Mod1Mask)) DoPost(s, post);
        }
    }
}
