// The edit control, as the main window's message box uses it (multi-line,
// read-only, wrapping long lines at the box's width, scrolled vertically)
// and as the open dialog's file name (one line, typed into).
//
// Text is held as bytes up to the first NUL. With ES_MULTILINE a line ends at
// each CR LF pair; a CR or an LF on its own is no line break and is drawn like
// any other byte, as one character cell of whatever the display shows for it
// (the classic control does the same with bytes it does not treat as breaks).
// Lines longer than the box wraps at the last blank that fits; the blanks at a
// wrap stay at the end of the line they follow; a word wider than the box is
// cut where it reaches the edge. Tabs advance to stops every 32 dialog units.
//
// Positions (EM_GETSEL, EM_SETSEL) count bytes from the start of the text;
// a position never falls between the CR and the LF of a line break. Without
// ES_READONLY the user can type, and Backspace and Delete work; the text is
// never changed by typing while read-only. Typing scrolls the caret into view
// with ES_AUTOVSCROLL; without it, typing that would run past the last
// visible line is refused. Without ES_MULTILINE the text is one line, never
// wrapped; with ES_AUTOHSCROLL it slides sideways to keep the caret in view.
//
// Editing: Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V
// and Shift+Insert paste, Ctrl+Z undoes; WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR
// and WM_UNDO do the same. Undo keeps one step, as the classic control does:
// the last change (a run of typed characters counts as one), and undoing
// again brings it back. Setting the text forgets it. A right click, Shift+F10
// or the Menu key opens the context menu (Undo, Cut, Copy, Paste, Delete,
// Select All), each item greyed where it would do nothing; a read-only box
// greys all but Copy and Select All. Text selected with the mouse is also
// the desktop's primary selection, and a middle click pastes that selection
// at the character clicked.
//
// Geometry: a WS_BORDER box draws the sunken two-pixel edge a dialog gives
// its bordered fields; the text sits two pixels in from the sides; with
// WS_VSCROLL the scroll bar is always shown, its thumb only while there is
// something to scroll.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "user/controls/control.h"
#include "user/controls/scrollbar.h"

namespace user {

namespace {

using display::Rect;

constexpr int kMargin = 2;      // text's distance from the left and right of the field, at 96 DPI
constexpr int kTabStopDlu = 32;  // the default tab stop spacing, in horizontal dialog units

// ---- State --------------------------------------------------------------------------

// One line as shown: bytes [start, end) of the text. `hard` when a CR LF
// follows it; a wrapped line's successor starts right at its end.
struct Line {
    size_t start = 0, end = 0;
    bool hard = false;
};

// The state before the last change, which undo puts back.
struct UndoStep {
    std::string text;
    size_t anchor = 0, caret = 0;
    // The change was typing, which ended at `typedEnd`: a character typed
    // right there joins the same step.
    bool typing = false;
    size_t typedEnd = 0;
};

struct Edit {
    std::string text;
    std::optional<UndoStep> undo;
    std::vector<Line> lines{Line{}};
    bool wrapped = false;  // lines match the text and `wrapWidth`
    int wrapWidth = -1;
    size_t anchor = 0, caret = 0;  // the selection runs between them
    // A caret at the wrap point of a wrapped line shows at that line's end
    // (after End, or a click past its end) rather than at the next one's start.
    bool caretAtLineEnd = false;
    int goalX = -1;  // the caret's column kept while Up/Down/Page keys move it
    int top = 0;     // first visible line
    int scrollX = 0;  // pixels of a single ES_AUTOHSCROLL line scrolled out at the left
    bool focused = false;
    bool readOnly = false;
    bool selecting = false;  // the left button went down in the text and is still held
    int wheelRest = 0;
    std::string typing;  // the bytes so far of a character typed, as characterEndingWith keeps them
    VScrollBar bar;
};

struct Layout {
    Rect field;  // inside the border, the scroll bar excluded
    Rect text;   // where text is drawn: the field less the margins
    int lineHeight = 1;
    int page = 1;  // whole lines that fit
};

bool isMultiline(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }

int lineCount(const Edit &ed) { return static_cast<int>(ed.lines.size()); }
int maxTop(const Edit &ed, const Layout &l) { return std::max(lineCount(ed) - l.page, 0); }

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

Edit &state(HWND hwnd) {
    auto *ed = static_cast<Edit *>(controlData(hwnd));
    if (!ed) {
        ed = new Edit;
        ed->readOnly = (styleOf(hwnd) & ES_READONLY) != 0;
        setControlData(hwnd, ed);
        // The text given at creation, as the window manager holds it.
        ed->text = ownText(hwnd);
    }
    return *ed;
}

// ---- Measuring and wrapping ------------------------------------------------------------

int tabWidth() {
    // The dialog's average character width, as dialog base units define it.
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int average = (textWidth(kAlphabet) / 26 + 1) / 2;
    return std::max(average * kTabStopDlu / 4, 1);
}

// Width of the first `length` bytes of a line, tabs expanded.
int measure(std::string_view line, size_t length, int tab) {
    int x = 0;
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] != '\t') continue;
        x += textWidth(line.substr(run, i - run));
        x = (x / tab + 1) * tab;
        run = i + 1;
    }
    return x + textWidth(line.substr(run, length - run));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The end of the longest piece from `start` that fits `width`; at least one byte.
// A longer piece is never narrower, so the first length that does not fit is
// found by doubling and then halving: each line costs a few measures of about
// its own length, not one of every prefix.
size_t fitEnd(std::string_view text, size_t start, size_t end, int width, int tab) {
    std::string_view rest = text.substr(start, end - start);
    size_t fits = 0, over = 1;  // the longest length known to fit, a length to try
    while (over <= rest.size() && measure(rest, over, tab) <= width) {
        fits = over;
        over *= 2;
    }
    if (over > rest.size()) {
        if (measure(rest, rest.size(), tab) <= width) return end;
        over = rest.size();
    }
    // Now `fits` fits and `over` does not: narrow them down to neighbours.
    while (over - fits > 1) {
        size_t mid = fits + (over - fits) / 2;
        if (measure(rest, mid, tab) <= width) fits = mid;
        else over = mid;
    }
    // Never inside a character: a piece is whole characters, at least one.
    const size_t cut = platform::BoundaryAtOrBefore(text, start + std::max<size_t>(over - 1, 1));
    return cut > start ? cut : start + platform::CharacterLength(text, start);
}

// Lays out one paragraph, [start, end) with no CR LF inside, as lines of `width`.
void wrapParagraph(Edit &ed, size_t start, size_t end, bool hard, int width, int tab) {
    std::string_view text = ed.text;
    size_t s = start;
    while (true) {
        size_t fit = width > 0 ? fitEnd(text, s, end, width, tab) : end;
        if (fit >= end) break;
        size_t cut;
        if (isBlank(text[fit])) {
            cut = fit;  // the blanks at the edge hang past it on this line
            while (cut < end && isBlank(text[cut])) ++cut;
        } else {
            cut = fit;  // a word wider than the box is cut at the edge
            for (size_t j = fit; j > s; --j)
                if (isBlank(text[j - 1])) {
                    cut = j;
                    break;
                }
        }
        if (cut >= end) break;
        ed.lines.push_back({s, cut, false});
        s = cut;
    }
    ed.lines.push_back({s, end, hard});
}

void wrap(Edit &ed, int width, bool multiline) {
    ed.lines.clear();
    int tab = tabWidth();
    size_t start = 0;
    while (true) {
        size_t brk = multiline ? ed.text.find("\r\n", start) : std::string::npos;
        size_t end = brk == std::string::npos ? ed.text.size() : brk;
        wrapParagraph(ed, start, end, brk != std::string::npos, multiline ? width : 0, tab);
        if (brk == std::string::npos) break;
        start = brk + 2;
    }
    ed.wrapped = true;
    ed.wrapWidth = width;
}

Layout layout(HWND hwnd, Edit &ed) {
    Layout l;
    RECT client{};
    GetClientRect(hwnd, &client);
    DWORD style = styleOf(hwnd);
    // The sunken edge of a bordered field, and the text's margin, grow with the DPI.
    int edge = (style & WS_BORDER) ? GetSystemMetrics(SM_CXEDGE) : 0;
    const int margin = scaledPixels(kMargin);
    l.field = {client.left + edge, client.top + edge, client.right - edge, client.bottom - edge};
    if (style & WS_VSCROLL)
        ed.bar.dockRight(l.field);
    else
        ed.bar.setArea({});
    l.text = {l.field.left + margin, l.field.top, std::max(l.field.right - margin, l.field.left + margin),
              l.field.bottom};
    l.lineHeight = std::max(fontMetrics().height, 1);
    l.page = std::max(l.text.height() / l.lineHeight, 1);
    if (!ed.wrapped || ed.wrapWidth != l.text.width()) wrap(ed, l.text.width(), isMultiline(hwnd));
    ed.top = std::clamp(ed.top, 0, maxTop(ed, l));
    ed.bar.setRange(lineCount(ed), l.page, ed.top);
    return l;
}

// ---- Positions ------------------------------------------------------------------------

bool breakAt(const Edit &ed, size_t pos) {
    return pos < ed.text.size() && ed.text.compare(pos, 2, "\r\n") == 0;
}

// A position on a character boundary: inside the text, never inside a CR LF
// or a character of several bytes.
size_t clampPos(HWND hwnd, const Edit &ed, size_t pos) {
    pos = platform::BoundaryAtOrBefore(ed.text, std::min(pos, ed.text.size()));
    if (isMultiline(hwnd) && pos > 0 && breakAt(ed, pos - 1)) --pos;
    return pos;
}

int lineOf(const Edit &ed, size_t pos, bool atLineEnd) {
    auto after = std::upper_bound(ed.lines.begin(), ed.lines.end(), pos,
                                  [](size_t p, const Line &line) { return p < line.start; });
    int index = std::max(static_cast<int>(after - ed.lines.begin()) - 1, 0);
    if (atLineEnd && index > 0 && !ed.lines[index - 1].hard && ed.lines[index].start == pos)
        --index;
    return index;
}

int caretLine(const Edit &ed) { return lineOf(ed, ed.caret, ed.caretAtLineEnd); }

std::string_view lineText(const Edit &ed, int index) {
    const Line &line = ed.lines[index];
    return std::string_view(ed.text).substr(line.start, line.end - line.start);
}

int xOf(const Edit &ed, int index, size_t pos) {
    return measure(lineText(ed, index), pos - ed.lines[index].start, tabWidth());
}

// The boundary of line `index` nearest to `x`; `atLineEnd` tells whether it
// is the wrap point at the line's end.
size_t posInLine(const Edit &ed, int index, int x, bool &atLineEnd) {
    const Line &line = ed.lines[index];
    std::string_view bytes = lineText(ed, index);
    int tab = tabWidth();
    atLineEnd = false;
    int left = 0;
    for (size_t k = 0; k < bytes.size();) {
        const size_t next = k + platform::CharacterLength(bytes, k);
        int right = measure(bytes, next, tab);
        if (x < (left + right) / 2) return line.start + k;
        left = right;
        k = next;
    }
    atLineEnd = !line.hard && index + 1 < lineCount(ed);
    return line.end;
}

size_t hitTest(const Edit &ed, const Layout &l, int x, int y, bool &atLineEnd) {
    int row = y >= l.text.top ? (y - l.text.top) / l.lineHeight : -1 - (l.text.top - y - 1) / l.lineHeight;
    int index = std::clamp(ed.top + row, 0, lineCount(ed) - 1);
    return posInLine(ed, index, x - l.text.left + ed.scrollX, atLineEnd);
}

size_t stepBack(HWND hwnd, const Edit &ed, size_t pos) {
    if (pos == 0) return 0;
    if (isMultiline(hwnd) && pos >= 2 && breakAt(ed, pos - 2)) return pos - 2;
    return platform::CharacterStart(ed.text, pos);
}

size_t stepForward(HWND hwnd, const Edit &ed, size_t pos) {
    if (pos >= ed.text.size()) return ed.text.size();
    if (isMultiline(hwnd) && breakAt(ed, pos)) return pos + 2;
    return pos + platform::CharacterLength(ed.text, pos);
}

bool isWordByte(char c) { return !isBlank(c) && c != '\r' && c != '\n'; }

// Ctrl+Right: past the rest of the word and the blanks after it, to the next
// word's start; a line break is a step of its own. Ctrl+Left: back over blanks
// and the word before them, to that word's start. Words end only at blanks and
// line breaks, which are single bytes, so these stops are character boundaries.
size_t wordForward(HWND hwnd, const Edit &ed, size_t pos) {
    const std::string &t = ed.text;
    if (isMultiline(hwnd) && breakAt(ed, pos)) return pos + 2;
    while (pos < t.size() && isWordByte(t[pos])) ++pos;
    while (pos < t.size() && isBlank(t[pos])) ++pos;
    return pos;
}

size_t wordBack(HWND hwnd, const Edit &ed, size_t pos) {
    const std::string &t = ed.text;
    if (isMultiline(hwnd) && pos >= 2 && breakAt(ed, pos - 2)) return pos - 2;
    while (pos > 0 && isBlank(t[pos - 1])) --pos;
    while (pos > 0 && isWordByte(t[pos - 1])) --pos;
    return pos;
}

size_t selStart(const Edit &ed) { return std::min(ed.anchor, ed.caret); }
size_t selEnd(const Edit &ed) { return std::max(ed.anchor, ed.caret); }

// ---- Scrolling ---------------------------------------------------------------------------

void scrollTo(HWND hwnd, Edit &ed, int top) {
    Layout l = layout(hwnd, ed);
    int target = std::clamp(top, 0, maxTop(ed, l));
    if (target == ed.top) return;
    ed.top = target;
    ed.bar.setRange(lineCount(ed), l.page, ed.top);
    repaint(hwnd);
}

void scrollCaretIntoView(HWND hwnd, Edit &ed) {
    Layout l = layout(hwnd, ed);
    int line = caretLine(ed);
    if (line < ed.top)
        scrollTo(hwnd, ed, line);
    else if (line >= ed.top + l.page)
        scrollTo(hwnd, ed, line - l.page + 1);
}

// The user scrolled: the parent hears of it after the fact.
void userScroll(HWND hwnd, Edit &ed, int top) {
    int before = ed.top;
    scrollTo(hwnd, ed, top);
    if (ed.top != before) notifyParent(hwnd, EN_VSCROLL);
}

void onVScroll(HWND hwnd, Edit &ed, WPARAM request) {
    Layout l = layout(hwnd, ed);
    userScroll(hwnd, ed, scrollTarget(request, ed.top, l.page, maxTop(ed, l)));
}

void onWheel(HWND hwnd, Edit &ed, int delta) {
    if (int lines = wheelLines(ed.wheelRest, delta)) userScroll(hwnd, ed, ed.top - lines);
}

// EM_LINESCROLL: lines down (negative: up); only a multi-line box scrolls.
LRESULT lineScroll(HWND hwnd, Edit &ed, int lines) {
    if (!isMultiline(hwnd)) return FALSE;
    scrollTo(hwnd, ed, ed.top + lines);
    return TRUE;
}

// EM_SCROLL: a line or a page up or down; answers the lines actually moved.
LRESULT scrollByRequest(HWND hwnd, Edit &ed, WPARAM request) {
    if (!isMultiline(hwnd) || request > SB_PAGEDOWN) return FALSE;
    Layout l = layout(hwnd, ed);
    int before = ed.top;
    scrollTo(hwnd, ed, scrollTarget(request, ed.top, l.page, maxTop(ed, l)));
    return MAKELONG(static_cast<WORD>(static_cast<short>(ed.top - before)), TRUE);
}

// ---- Selection and the caret -----------------------------------------------------------------

void placeCaret(HWND hwnd, Edit &ed, size_t pos, bool extend, bool atLineEnd = false) {
    ed.caret = clampPos(hwnd, ed, pos);
    ed.caretAtLineEnd = atLineEnd;
    if (!extend) ed.anchor = ed.caret;
    repaint(hwnd);
}

// EM_SETSEL: start -1 drops the selection; an end of -1 means the text's end.
LRESULT setSel(HWND hwnd, Edit &ed, INT_PTR start, INT_PTR end) {
    if (start == -1) {
        ed.anchor = ed.caret;
    } else {
        size_t length = ed.text.size();
        auto bound = [&](INT_PTR v) { return v < 0 ? length : std::min(static_cast<size_t>(v), length); };
        ed.anchor = clampPos(hwnd, ed, bound(start));
        ed.caret = clampPos(hwnd, ed, bound(end));
        ed.caretAtLineEnd = false;
    }
    ed.goalX = -1;
    repaint(hwnd);
    return 0;
}

// EM_GETSEL: both ends into the DWORDs given, and packed in the result (-1
// when an end does not fit a WORD).
LRESULT getSel(const Edit &ed, WPARAM startOut, LPARAM endOut) {
    size_t start = selStart(ed), end = selEnd(ed);
    if (auto *p = reinterpret_cast<DWORD *>(startOut)) *p = static_cast<DWORD>(start);
    if (auto *p = reinterpret_cast<DWORD *>(endOut)) *p = static_cast<DWORD>(end);
    if (end > 0xFFFF) return -1;
    return MAKELONG(start, end);
}

void copySelection(const Edit &ed) {
    if (selStart(ed) == selEnd(ed)) return;
    setClipboardText(std::string_view(ed.text).substr(selStart(ed), selEnd(ed) - selStart(ed)));
}


// Double click: the run of word bytes (or of blanks) under the pointer.
void selectWordAt(HWND hwnd, Edit &ed, size_t pos) {
    const std::string &t = ed.text;
    if (pos == t.size() || (pos > 0 && !isWordByte(t[pos]) && isWordByte(t[pos - 1]))) {
        if (pos == 0) return;
        --pos;  // just after a word: take that word
    }
    bool word = isWordByte(t[pos]);
    size_t start = pos, end = pos;
    while (start > 0 && isWordByte(t[start - 1]) == word && t[start - 1] != '\n') --start;
    while (end < t.size() && isWordByte(t[end]) == word && t[end] != '\r') ++end;
    ed.anchor = clampPos(hwnd, ed, start);
    placeCaret(hwnd, ed, end, true);
}

// ---- Changing the text ---------------------------------------------------------------------

void resetText(Edit &ed, const char *text) {
    ed.text = text ? text : "";
    ed.undo.reset();
    ed.wrapped = false;
    ed.anchor = ed.caret = 0;
    ed.caretAtLineEnd = false;
    ed.top = 0;
    ed.scrollX = 0;
    ed.goalX = -1;
}

LRESULT setText(HWND hwnd, Edit &ed, LPARAM lParam) {
    resetText(ed, reinterpret_cast<const char *>(lParam));
    repaint(hwnd);
    // The window manager keeps its own copy of every window's text.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ed.text.c_str()));
    return TRUE;
}

// WM_GETTEXT: at most size - 1 bytes and a NUL; answers the bytes copied.
LRESULT getText(const Edit &ed, WPARAM size, char *buffer) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min(ed.text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(ed.text.begin(), n, buffer);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// Whether the box takes [start, end) becoming `bytes`: without
// ES_AUTOVSCROLL a multi-line box takes no change that would give the text
// more lines than it shows. A text that already has more (the program set
// it) takes no typing, but may still be shortened.
bool takesChange(HWND hwnd, Edit &ed, size_t start, size_t end, std::string_view bytes) {
    if ((styleOf(hwnd) & ES_AUTOVSCROLL) || !isMultiline(hwnd)) return true;
    const int page = layout(hwnd, ed).page;
    const int before = lineCount(ed);
    Edit trial;
    trial.text = ed.text;
    trial.text.replace(start, end - start, bytes);
    layout(hwnd, trial);
    const int after = lineCount(trial);
    return after <= page || (bytes.size() <= end - start && after <= before);
}

// Keeps what undo needs before the user changes [start, end).
void rememberForUndo(Edit &ed, size_t start, size_t end, bool typing) {
    const bool continuesTyping = typing && start == end && ed.undo && ed.undo->typing && ed.undo->typedEnd == start;
    if (!continuesTyping) ed.undo = UndoStep{ed.text, ed.anchor, ed.caret, typing, 0};
}

// The user typed, deleted, cut or pasted: [start, end) becomes `bytes`. The
// parent hears last.
void replaceRange(HWND hwnd, Edit &ed, size_t start, size_t end, std::string_view bytes, bool typing = false) {
    if (!takesChange(hwnd, ed, start, end, bytes)) return;
    rememberForUndo(ed, start, end, typing);
    ed.undo->typedEnd = start + bytes.size();
    ed.text.replace(start, end - start, bytes);
    ed.wrapped = false;
    ed.anchor = ed.caret = start + bytes.size();
    ed.caretAtLineEnd = false;
    ed.goalX = -1;
    scrollCaretIntoView(hwnd, ed);
    repaint(hwnd);
    notifyParent(hwnd, EN_CHANGE);
}

// A character of several bytes comes one WM_CHAR at a time and goes in
// whole, once its last byte is there.
void onChar(HWND hwnd, Edit &ed, unsigned char ch) {
    if (ed.readOnly || ch < 0x20 || ch == 0x7F) return;  // control characters type nothing
    const std::string character(characterEndingWith(ed.typing, ch));
    if (!character.empty()) replaceRange(hwnd, ed, selStart(ed), selEnd(ed), character, true);
}

void eraseKey(HWND hwnd, Edit &ed, bool forward) {
    if (ed.readOnly) return;
    size_t start = selStart(ed), end = selEnd(ed);
    if (start == end) {
        if (forward)
            end = stepForward(hwnd, ed, end);
        else
            start = stepBack(hwnd, ed, start);
    }
    if (start != end) replaceRange(hwnd, ed, start, end, {});
}

// ---- The clipboard and undo ------------------------------------------------------------------

bool hasSelection(const Edit &ed) { return selStart(ed) != selEnd(ed); }

void clearSelection(HWND hwnd, Edit &ed) {
    if (!ed.readOnly && hasSelection(ed)) replaceRange(hwnd, ed, selStart(ed), selEnd(ed), {});
}

void cutSelection(HWND hwnd, Edit &ed) {
    if (ed.readOnly || !hasSelection(ed)) return;
    copySelection(ed);
    clearSelection(hwnd, ed);
}

// `bytes` pasted in place of the selection; a one-line box takes its
// first line only.
void pasteText(HWND hwnd, Edit &ed, std::string bytes) {
    if (ed.readOnly) return;
    if (!isMultiline(hwnd)) bytes.resize(std::min(bytes.find_first_of("\r\n"), bytes.size()));
    if (bytes.empty() && !hasSelection(ed)) return;
    replaceRange(hwnd, ed, selStart(ed), selEnd(ed), bytes);
}

void paste(HWND hwnd, Edit &ed) {
    std::string bytes;
    if (!ed.readOnly && clipboardText(bytes)) pasteText(hwnd, ed, std::move(bytes));
}

// Puts back the state before the last change; the state it replaces becomes
// the step, so a second undo redoes.
LRESULT undo(HWND hwnd, Edit &ed) {
    if (ed.readOnly || !ed.undo) return FALSE;
    UndoStep back = *ed.undo;
    ed.undo = UndoStep{ed.text, ed.anchor, ed.caret, false, 0};
    ed.text = back.text;
    ed.wrapped = false;
    ed.anchor = clampPos(hwnd, ed, back.anchor);
    ed.caret = clampPos(hwnd, ed, back.caret);
    ed.caretAtLineEnd = false;
    ed.goalX = -1;
    scrollCaretIntoView(hwnd, ed);
    repaint(hwnd);
    notifyParent(hwnd, EN_CHANGE);
    return TRUE;
}

// ---- The context menu ---------------------------------------------------------------------

// The item IDs are the messages each item sends, as the classic control's are.
constexpr UINT kSelectAllItem = EM_SETSEL;

// Where a menu asked for from the keyboard opens: below the caret when it is
// in view, else at the box's top-left corner.
POINT keyboardMenuPoint(HWND hwnd, Edit &ed) {
    Layout l = layout(hwnd, ed);
    int line = caretLine(ed);
    POINT p{l.text.left, l.text.top};
    if (line >= ed.top && line < ed.top + l.page) {
        p.x = std::min(l.text.left + xOf(ed, line, ed.caret) - ed.scrollX, l.text.right - 1);
        p.y = l.text.top + (line - ed.top + 1) * l.lineHeight;
    }
    ClientToScreen(hwnd, &p);
    return p;
}

void contextMenu(HWND hwnd, Edit &ed, LPARAM lParam) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;  // the focus change may have ended us
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (at.x == -1 && at.y == -1) at = keyboardMenuPoint(hwnd, ed);

    const bool writable = !ed.readOnly, selection = hasSelection(ed);
    std::string pasted;
    const bool canPaste = writable && clipboardText(pasted) && !pasted.empty();
    const bool allSelected = selStart(ed) == 0 && selEnd(ed) == ed.text.size();
    auto flags = [](bool enabled) { return enabled ? MF_STRING : MF_STRING | MF_GRAYED; };
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, flags(writable && ed.undo), WM_UNDO, "&Undo");
    AppendMenuA(menu, flags(writable && selection), WM_CUT, "Cu&t");
    AppendMenuA(menu, flags(selection), WM_COPY, "&Copy");
    AppendMenuA(menu, flags(canPaste), WM_PASTE, "&Paste");
    AppendMenuA(menu, flags(writable && selection), WM_CLEAR, "&Delete");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, flags(!ed.text.empty() && !allSelected), kSelectAllItem, "Select &All");
    const UINT tracking = TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY;
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, tracking, at.x, at.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    if (!IsWindow(hwnd) || chosen == 0) return;
    if (chosen == kSelectAllItem)
        SendMessageA(hwnd, EM_SETSEL, 0, -1);
    else
        SendMessageA(hwnd, chosen, 0, 0);
}

// ---- Keyboard ------------------------------------------------------------------------------

bool keyDown(int vk) { return GetKeyState(vk) < 0; }

// Up, Down and the page keys: the same column `lines` lines away; a page key
// scrolls the text along with the caret.
void moveVertically(HWND hwnd, Edit &ed, int lines, bool byPage, bool extend) {
    layout(hwnd, ed);
    int from = caretLine(ed);
    if (ed.goalX < 0) ed.goalX = xOf(ed, from, ed.caret);
    int to = std::clamp(from + lines, 0, lineCount(ed) - 1);
    if (byPage) scrollTo(hwnd, ed, ed.top + (to - from));
    bool atLineEnd = false;
    size_t pos = to == from ? ed.caret : posInLine(ed, to, ed.goalX, atLineEnd);
    placeCaret(hwnd, ed, pos, extend, to == from ? ed.caretAtLineEnd : atLineEnd);
}

bool isCaretKey(int vk) {
    return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR ||
           vk == VK_NEXT || vk == VK_HOME || vk == VK_END;
}

void moveCaretKey(HWND hwnd, Edit &ed, int vk, bool ctrl, bool extend) {
    if (!isCaretKey(vk)) return;
    Layout l = layout(hwnd, ed);
    int line = caretLine(ed);
    bool collapse = !extend && ed.anchor != ed.caret;
    if (vk != VK_UP && vk != VK_DOWN && vk != VK_PRIOR && vk != VK_NEXT) ed.goalX = -1;
    switch (vk) {
    case VK_LEFT:
        if (ctrl) placeCaret(hwnd, ed, wordBack(hwnd, ed, ed.caret), extend);
        else placeCaret(hwnd, ed, collapse ? selStart(ed) : stepBack(hwnd, ed, ed.caret), extend);
        break;
    case VK_RIGHT:
        if (ctrl) placeCaret(hwnd, ed, wordForward(hwnd, ed, ed.caret), extend);
        else placeCaret(hwnd, ed, collapse ? selEnd(ed) : stepForward(hwnd, ed, ed.caret), extend);
        break;
    case VK_UP: moveVertically(hwnd, ed, -1, false, extend); break;
    case VK_DOWN: moveVertically(hwnd, ed, 1, false, extend); break;
    case VK_PRIOR: moveVertically(hwnd, ed, -l.page, true, extend); break;
    case VK_NEXT: moveVertically(hwnd, ed, l.page, true, extend); break;
    case VK_HOME: placeCaret(hwnd, ed, ctrl ? 0 : ed.lines[line].start, extend); break;
    case VK_END: {
        const Line &at = ed.lines[line];
        bool wrapPoint = !ctrl && !at.hard && line + 1 < lineCount(ed);
        placeCaret(hwnd, ed, ctrl ? ed.text.size() : at.end, extend, wrapPoint);
        break;
    }
    default: return;
    }
    scrollCaretIntoView(hwnd, ed);
}

void onKeyDown(HWND hwnd, Edit &ed, int vk) {
    bool ctrl = keyDown(VK_CONTROL), shift = keyDown(VK_SHIFT);
    switch (vk) {
    case 'A':
        if (ctrl) setSel(hwnd, ed, 0, -1);
        break;
    case 'C':
        if (ctrl) copySelection(ed);
        break;
    case VK_INSERT:
        if (ctrl)
            copySelection(ed);
        else if (shift)
            paste(hwnd, ed);
        break;
    case 'X':
        if (ctrl) cutSelection(hwnd, ed);
        break;
    case 'V':
        if (ctrl) paste(hwnd, ed);
        break;
    case 'Z':
        if (ctrl) undo(hwnd, ed);
        break;
    case VK_BACK: eraseKey(hwnd, ed, false); break;
    case VK_DELETE:
        if (shift)
            cutSelection(hwnd, ed);
        else
            eraseKey(hwnd, ed, true);
        break;
    default: moveCaretKey(hwnd, ed, vk, ctrl, shift); break;
    }
}

// ---- Mouse ------------------------------------------------------------------------------

// A selection the mouse made is the desktop's primary selection too.
void offerPrimarySelection(const Edit &ed) {
    if (hasSelection(ed))
        setPrimarySelectionText(std::string_view(ed.text).substr(selStart(ed), selEnd(ed) - selStart(ed)));
}

void onLButtonDown(HWND hwnd, Edit &ed, int x, int y, WPARAM keys, bool dblclk) {
    layout(hwnd, ed);
    if (ed.bar.mouseDown(hwnd, x, y)) return;
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;  // the focus change may have ended us
    Layout l = layout(hwnd, ed);
    bool atLineEnd = false;
    size_t pos = hitTest(ed, l, x, y, atLineEnd);
    ed.goalX = -1;
    if (dblclk) {
        selectWordAt(hwnd, ed, pos);
        offerPrimarySelection(ed);
        return;
    }
    ed.selecting = true;
    placeCaret(hwnd, ed, pos, (keys & MK_SHIFT) != 0, atLineEnd);
}

// The middle button, as in every X program: the caret goes to the character
// clicked, and the primary selection's text goes in there as a paste would.
void onMButtonDown(HWND hwnd, Edit &ed, int x, int y) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;  // the focus change may have ended us
    std::string bytes;
    const bool selected = primarySelectionText(bytes);
    Layout l = layout(hwnd, ed);
    bool atLineEnd = false;
    ed.goalX = -1;
    placeCaret(hwnd, ed, hitTest(ed, l, x, y, atLineEnd), false, atLineEnd);
    if (selected) pasteText(hwnd, ed, std::move(bytes));
}

// Dragging extends the selection; beyond the top or the bottom of the text the
// box scrolls a line at a time.
void onMouseMove(HWND hwnd, Edit &ed, int x, int y) {
    if (ed.bar.mouseMove(hwnd, x, y) || !ed.selecting) return;
    Layout l = layout(hwnd, ed);
    if (y < l.text.top)
        scrollTo(hwnd, ed, ed.top - 1);
    else if (y >= l.text.bottom)
        scrollTo(hwnd, ed, ed.top + 1);
    l = layout(hwnd, ed);
    bool atLineEnd = false;
    int row = std::clamp(y, l.text.top, l.text.top + l.page * l.lineHeight - 1);
    placeCaret(hwnd, ed, hitTest(ed, l, x, row, atLineEnd), true, atLineEnd);
}

void onLButtonUp(HWND hwnd, Edit &ed, int x, int y) {
    // The release point ends the selection even when the display merged the
    // last moves before it into the release.
    if (ed.selecting) {
        onMouseMove(hwnd, ed, x, y);
        offerPrimarySelection(ed);
    }
    ed.selecting = false;
    if (ed.bar.mouseUp(hwnd)) repaint(hwnd);
}

// ---- Focus and painting --------------------------------------------------------------------

void onFocus(HWND hwnd, Edit &ed, bool gained) {
    ed.focused = gained;
    if (!gained) {
        ed.selecting = false;
        ed.bar.cancel();
    }
    repaint(hwnd);
    notifyParent(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

struct Ink {
    display::Color text, field;
};

// One line: runs cut at tabs and at the selection's ends, each drawn at its column.
void paintLine(display::Canvas &canvas, const Edit &ed, int index, int left, int y, int height,
               const Ink &ink, bool showSelection) {
    const Line &line = ed.lines[index];
    std::string_view bytes = lineText(ed, index);
    int tab = tabWidth();
    size_t from = showSelection ? selStart(ed) : 0, to = showSelection ? selEnd(ed) : 0;
    auto selected = [&](size_t k) { return line.start + k >= from && line.start + k < to; };
    size_t run = 0;
    while (run < bytes.size()) {
        size_t end = run + 1;
        bool isTab = bytes[run] == '\t';
        if (!isTab)
            while (end < bytes.size() && bytes[end] != '\t' && selected(end) == selected(run)) ++end;
        int x0 = left + measure(bytes, run, tab), x1 = left + measure(bytes, end, tab);
        display::Color color = ink.text;
        if (selected(run)) {
            canvas.fill({x0, y, x1, y + height}, display::kHighlight);
            color = display::kHighlightText;
        }
        if (!isTab) canvas.text(x0, y, bytes.substr(run, end - run), color);
        run = end;
    }
}

// A single line with ES_AUTOHSCROLL slides sideways so that the caret shows,
// and no further than its text needs.
void keepCaretInViewSideways(HWND hwnd, Edit &ed, const Layout &l) {
    if (isMultiline(hwnd) || !(styleOf(hwnd) & ES_AUTOHSCROLL)) {
        ed.scrollX = 0;
        return;
    }
    int width = std::max(l.text.width(), 1);
    int caretX = xOf(ed, 0, ed.caret);
    int lineWidth = xOf(ed, 0, ed.lines[0].end);
    if (caretX < ed.scrollX) ed.scrollX = caretX;
    if (caretX >= ed.scrollX + width) ed.scrollX = caretX - width + 1;
    ed.scrollX = std::clamp(ed.scrollX, 0, std::max(lineWidth - width + 1, 0));
}

void onPaint(HWND hwnd, Edit &ed) {
    Layout l = layout(hwnd, ed);
    keepCaretInViewSideways(hwnd, ed, l);
    bool enabled = IsWindowEnabled(hwnd);
    Ink ink = enabled ? Ink{display::kWindowText, display::kWindow}
                      : Ink{display::kGrayText, display::kButtonFace};
    display::Canvas &canvas = beginPaint(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (styleOf(hwnd) & WS_BORDER)
        display::drawEdge(canvas, {client.left, client.top, client.right, client.bottom},
                          display::Edge::Sunken, edgeRing());
    canvas.fill(l.field, ink.field);

    canvas.clip(l.text);
    bool showSelection = ed.focused && enabled;  // a box without the focus hides its selection
    for (int i = ed.top; i < lineCount(ed); ++i) {
        int y = l.text.top + (i - ed.top) * l.lineHeight;
        if (y >= l.text.bottom) break;
        paintLine(canvas, ed, i, l.text.left - ed.scrollX, y, l.lineHeight, ink, showSelection);
    }
    int line = caretLine(ed);
    int caretY = l.text.top + (line - ed.top) * l.lineHeight;
    if (ed.focused && enabled && line >= ed.top && caretY < l.text.bottom) {
        // One border wide, as thin as a line at any DPI. A caret after a full
        // line would fall on the clip's edge: keep it in.
        int width = GetSystemMetrics(SM_CXBORDER);
        int x = std::min(l.text.left + xOf(ed, line, ed.caret) - ed.scrollX, l.text.right - width);
        canvas.fill({x, caretY, x + width, caretY + l.lineHeight}, display::kWindowText);
    }
    canvas.unclip();

    if (styleOf(hwnd) & WS_VSCROLL) ed.bar.paint(canvas, enabled);
    endPaint(hwnd);
}

void destroy(HWND hwnd) {
    delete static_cast<Edit *>(controlData(hwnd));
    setControlData(hwnd, nullptr);
}

LRESULT setReadOnly(HWND hwnd, Edit &ed, bool readOnly) {
    ed.readOnly = readOnly;
    repaint(hwnd);
    return TRUE;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        destroy(hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCCREATE) {
        // The default procedure takes the creation text; the state starts from it.
        LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        state(hwnd);
        return result;
    }
    Edit &ed = state(hwnd);
    switch (message) {
    case WM_CREATE: return 0;
    case WM_SETTEXT: return setText(hwnd, ed, lParam);
    case WM_GETTEXT: return getText(ed, wParam, reinterpret_cast<char *>(lParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ed.text.size());
    case EM_GETSEL: return getSel(ed, wParam, lParam);
    case EM_SETSEL: return setSel(hwnd, ed, static_cast<INT_PTR>(wParam), lParam);
    case EM_GETLINECOUNT: layout(hwnd, ed); return lineCount(ed);
    case EM_GETFIRSTVISIBLELINE: layout(hwnd, ed); return ed.top;
    case EM_LINESCROLL: return lineScroll(hwnd, ed, static_cast<int>(lParam));
    case EM_SCROLL: return scrollByRequest(hwnd, ed, wParam);
    case EM_SETREADONLY: return setReadOnly(hwnd, ed, wParam != 0);
    case WM_COPY: copySelection(ed); return 0;
    case WM_CUT: cutSelection(hwnd, ed); return 0;
    case WM_PASTE: paste(hwnd, ed); return 0;
    case WM_CLEAR: clearSelection(hwnd, ed); return 0;
    case WM_UNDO:
    case EM_UNDO: return undo(hwnd, ed);
    case EM_CANUNDO: return ed.undo && !ed.readOnly ? TRUE : FALSE;
    case WM_CONTEXTMENU: contextMenu(hwnd, ed, lParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_KEYDOWN: onKeyDown(hwnd, ed, static_cast<int>(wParam)); return 0;
    case WM_CHAR: onChar(hwnd, ed, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
        onLButtonDown(hwnd, ed, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        onLButtonDown(hwnd, ed, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam, true);
        return 0;
    case WM_MOUSEMOVE: onMouseMove(hwnd, ed, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MBUTTONDOWN: onMButtonDown(hwnd, ed, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: onLButtonUp(hwnd, ed, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEWHEEL: onWheel(hwnd, ed, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL: onVScroll(hwnd, ed, wParam); return 0;
    case WM_SETFOCUS: onFocus(hwnd, ed, true); return 0;
    case WM_KILLFOCUS: onFocus(hwnd, ed, false); return 0;
    case WM_ENABLE:
    case WM_SIZE: repaint(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd, ed); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace user
