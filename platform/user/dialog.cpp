// dialog.cpp: the dialog manager. Dialogs from classic binary templates,
// dialog units, the default dialog procedure and the keyboard interface of
// IsDialogMessageA.
#include <cstring>
#include <optional>

#include "kernel/code_page.h"
#include "user/controls/control.h"
#include "user/layer.h"

namespace user {

namespace {

constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorResourceDataNotFound = 1812;
// Serves two tests: it announces an ordinal in place of a text, and it is the high word that marks
// an extended template.
constexpr WORD kOrdinalMark = 0xFFFF;
constexpr std::size_t kCodePageLow = 0x80;

// ---- Reading a template --------------------------------------------------------

// A name in a template: nothing, an ordinal, or a text.
struct NameOrOrdinal {
    // Stays false when the name's first word is zero. For a class name, classOf then answers null.
    bool present = false;
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text;
};

// One control as the template describes it. Position and size are in dialog units, signed, and
// become pixels when the control is created.
struct ItemTemplate {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    NameOrOrdinal cls, title;
};

struct DialogTemplate {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    // The title is stored with its text alone: present stays false for it, so code that needs the
    // title must look at the text.
    NameOrOrdinal menu, cls, title;
    std::vector<ItemTemplate> items;
};

// The system's code page for the characters 0x80 to 0x9F that differ from
// Latin-1 (Windows-1252); 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Below 0x80 and from 0xA0 to 0xFF the code point is the byte. Otherwise the table's index gives
// it: 0x20AC is entry 0, so it becomes 0x80. A character with no entry becomes '?'.
char toCodePage(char16_t c) {
    if (c < kCodePageLow || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < 32; ++i)
        if (kCp1252High[i] == c && c != 0) return static_cast<char>(kCodePageLow + i);
    return '?';
}

// A bounds-checked cursor over little-endian template data. The first read that does not fit
// clears ok_ for good, and later reads yield zeros or empty texts, so a caller can read a run of
// fields and test ok() once at the end.
class TemplateReader {
public:
    TemplateReader(const BYTE *bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool ok() const { return ok_; }
    WORD word() {
        if (!need(2)) return 0;
        WORD v = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    // The low word comes first and must be read in its own statement, since the order of two reads
    // within one expression is not guaranteed.
    DWORD dword() {
        DWORD lo = word();
        DWORD hi = word();
        return lo | (hi << 16);
    }
    short sword() { return static_cast<short>(word()); }
    // Rounds up counting from the template's start, not from a memory address: position 22 aligned
    // to 4 becomes 24. Running past the end is not an error here, but the next read then fails.
    void align(std::size_t to) {
        std::size_t aligned = (pos_ + to - 1) / to * to;
        if (aligned > size_) {
            // Padding may run past the last item's end.
            pos_ = size_;
            return;
        }
        pos_ = aligned;
    }
    // A skip that does not fit moves nothing and clears ok_, so a wrong size cannot carry the
    // cursor out of the data.
    void skip(std::size_t n) {
        if (need(n)) pos_ += n;
    }
    // Reads UTF-16 units up to a zero word and converts them to the current code page. Data that
    // ends before the zero clears ok_, and what was gathered so far is still returned.
    std::string text() {
        std::string out;
        for (;;) {
            WORD c = word();
            // ok_ is tested as well as the zero because a failed read also returns 0.
            if (!ok_ || c == 0) break;
            if (platform::CodePageIsUtf8())
                platform::AppendUtf8(out, utf16Character(c));
            else
                out.push_back(toCodePage(static_cast<char16_t>(c)));
        }
        return out;
    }
    // The character a UTF-16 unit begins, with the low surrogate that follows
    // a high one; a surrogate on its own becomes U+FFFD.
    char32_t utf16Character(WORD unit) {
        if (unit < 0xD800 || unit > 0xDFFF) return unit;
        // The low unit is peeked at and consumed only if it completes the pair, so an unpaired
        // high unit does not swallow the character after it. A pair 0xD83D, 0xDE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (unit <= 0xDBFF && pos_ + 2 <= size_) {
            WORD low = static_cast<WORD>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                pos_ += 2;
                return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        return 0xFFFD;
    }
    NameOrOrdinal nameOrOrdinal() {
        NameOrOrdinal n;
        WORD first = word();
        if (!ok_ || first == 0) return n;
        n.present = true;
        if (first == kOrdinalMark) {
            n.isOrdinal = true;
            n.ordinal = word();
            return n;
        }
        // The word just read was the text's first character, so the cursor steps back for text()
        // to read it again.
        pos_ -= 2;
        n.text = text();
        return n;
    }

private:
    bool need(std::size_t n) {
        // Relies on pos_ not passing size_, which align, skip and word maintain. The failure
        // sticks: once ok_ is false, even a read that would fit is refused.
        if (!ok_ || size_ - pos_ < n || pos_ > size_) ok_ = false;
        return ok_;
    }
    const BYTE *bytes_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// Turns the raw bytes into a DialogTemplate, or nothing if the pointer is null, the template is of
// the extended kind or the data ends early. The fields have no tags or offsets, so the reads must
// stay in exactly this order.
std::optional<DialogTemplate> parseTemplate(const BYTE *bytes, std::size_t size) {
    if (!bytes) return std::nullopt;
    TemplateReader r(bytes, size);
    DialogTemplate t;
    t.style = r.dword();
    // An extended template begins with the version 1 and the mark 0xFFFF.
    if (LOWORD(t.style) == 1 && HIWORD(t.style) == kOrdinalMark) return std::nullopt;
    t.exStyle = r.dword();
    WORD count = r.word();
    t.x = r.sword();
    t.y = r.sword();
    t.cx = r.sword();
    t.cy = r.sword();
    t.menu = r.nameOrOrdinal();
    t.cls = r.nameOrOrdinal();
    t.title.text = r.text();
    // The font fields exist only with this style. They are read and dropped because the items
    // begin after them.
    if (t.style & DS_SETFONT) {
        r.word();  // point size: the display has one dialog font
        r.text();  // face name
    }
    // The count comes from the data, so the loop also stops at the first failed read instead of
    // running through items that are not there.
    for (WORD i = 0; i < count && r.ok(); ++i) {
        // Items begin on four-byte boundaries measured from the template's start; the texts before
        // them can end on any even position.
        r.align(4);
        ItemTemplate item;
        item.style = r.dword();
        item.exStyle = r.dword();
        item.x = r.sword();
        item.y = r.sword();
        item.cx = r.sword();
        item.cy = r.sword();
        item.id = r.word();
        item.cls = r.nameOrOrdinal();
        item.title = r.nameOrOrdinal();
        WORD extraBytes = r.word();
        // The creation data follows, its size counting its own size word.
        if (extraBytes > 2) r.skip(extraBytes - 2u);
        if (r.ok()) t.items.push_back(std::move(item));
    }
    // One short item rejects the whole template, so no dialog is built from the items that did
    // parse.
    if (!r.ok()) return std::nullopt;
    return t;
}

// An ordinal is looked up as a class atom and a text as a class name. Null means that the name is
// absent or that no such class was found.
const WindowClass *classOf(const NameOrOrdinal &n) {
    if (!n.present) return nullptr;
    if (n.isOrdinal) return findClass(static_cast<ATOM>(n.ordinal));
    return findClass(std::string_view(n.text));
}

// ---- The keyboard interface --------------------------------------------------------

LRESULT dialogCode(HWND control, const MSG *msg) {
    // The message is passed along so that a control can answer for this particular key; callers
    // that want just the control's kind pass null. This sends a message, so the control's
    // procedure runs.
    if (!control) return 0;
    return SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// Looks at the window's own style bits and not at its parents'. A null window is accepted and
// answers false, which lets callers pass a failed lookup straight in.
bool canTakeFocus(Window *w) {
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The child of the dialog that holds the focus (or contains it), or NULL.
HWND focusedChild(Window *dlg) {
    // Climbs from the focus window until the parent is the dialog, so focus in a control's inner
    // window counts as that control. Focus on the dialog itself or in another top-level window
    // gives null.
    HWND focus = GetFocus();
    for (Window *w = lookup(focus); w; w = lookup(w->parent)) {
        if (w->parent == dlg->handle) return w->handle;
        if (isTopLevel(*w)) break;
    }
    return nullptr;
}

int indexOf(Window *dlg, HWND child) {
    for (std::size_t i = 0; i < dlg->children.size(); ++i)
        if (dlg->children[i] == child) return static_cast<int>(i);
    return -1;
}

// The next (or previous) visible, enabled tab stop after `from`, wrapping;
// from nothing, the first (or the last).
HWND nextTabStop(Window *dlg, HWND from, bool forward) {
    // Takes up to n steps, so the last candidate is the starting control itself: a lone tab stop
    // is returned again. The second modulo keeps a backward index in range: with 5 children, two
    // steps back from 1 is ((1 - 2) % 5 + 5) % 5 = 4.
    int n = static_cast<int>(dlg->children.size());
    if (n == 0) return nullptr;
    int start = indexOf(dlg, from);
    for (int step = 1; step <= n; ++step) {
        int i;
        if (start < 0)
            i = forward ? step - 1 : n - step;
        else
            i = ((start + (forward ? step : -step)) % n + n) % n;
        Window *c = lookup(dlg->children[static_cast<std::size_t>(i)]);
        if (canTakeFocus(c) && (c->style & WS_TABSTOP)) return c->handle;
    }
    return nullptr;
}

void focusControl(HWND control) {
    if (!control) return;
    // SetFocus runs window procedures that may move the focus on, so the text is selected only if
    // this control still has it. The range 0 to -1 means the whole text.
    SetFocus(control);
    // A field reached from the keyboard has all its text selected.
    if (GetFocus() == control && (dialogCode(control, nullptr) & DLGC_HASSETSEL))
        SendMessageA(control, EM_SETSEL, 0, -1);
}

// Moves the focus with the arrow keys among the controls of one group, wrapping at its ends.
// Nothing happens if the starting control is not a child of the dialog or no other member can take
// the focus.
void moveInGroup(Window *dlg, HWND from, bool forward) {
    int n = static_cast<int>(dlg->children.size());
    int at = indexOf(dlg, from);
    if (at < 0) return;
    auto child = [&](int i) { return lookup(dlg->children[static_cast<std::size_t>(i)]); };
    // A group runs from a child with WS_GROUP up to, but not including, the next one. With the
    // style on children 2 and 5 and the focus on 3, first is 2, end is 5 and size is 3; a step
    // forward from 4 then wraps to 2.
    int first = at;
    while (first > 0 && !(child(first)->style & WS_GROUP)) --first;
    int end = at + 1;
    while (end < n && !(child(end)->style & WS_GROUP)) ++end;
    int size = end - first;
    for (int step = 1; step < size; ++step) {
        int i = first + (((at - first) + (forward ? step : -step)) % size + size) % size;
        Window *c = child(i);
        // Static controls can belong to a group, as labels do, but the arrows pass over them.
        if (!canTakeFocus(c) || (dialogCode(c->handle, nullptr) & DLGC_STATIC)) continue;
        focusControl(c->handle);
        return;
    }
}

void sendCommand(Window *dlg, int id, HWND control) {
    SendMessageA(dlg->handle, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the default one, else IDOK.
void pressEnter(Window *dlg) {
    // When the default id belongs to no control, button is null and the command is still sent,
    // with that id and a null control. A dialog without an OK button thus still hears Enter as
    // IDOK.
    HWND button = enterButton(dlg);
    // A default button that is disabled does nothing.
    if (button && !IsWindowEnabled(button)) return;
    sendCommand(dlg, button ? GetDlgCtrlID(button) : defaultButtonId(dlg), button);
}

// Alt+letter (or a letter where the focus takes no characters): the control
// whose text marks it. A push button is clicked; a static hands the focus on
// to the next tab stop after it.
bool handleMnemonic(Window *dlg, unsigned char byte) {
    // Zero is also what mnemonicOf returns for a text with no mark, so letting it through would
    // match unmarked controls.
    if (byte == 0) return false;
    // The bytes of the character typed so far, for a character of several.
    static std::string pending;
    const std::string_view character = characterEndingWith(pending, byte);
    // The character is not complete yet. False lets the caller dispatch this byte as usual, while
    // pending keeps it for the next call.
    if (character.empty()) return false;
    const char32_t wanted = foldCase(character);
    int n = static_cast<int>(dlg->children.size());
    // The search begins after the focused control and reaches that control last, so pressing a
    // letter shared by several controls moves on from one to the next. Without a focused child
    // start is -1 and the search begins at child 0.
    int start = indexOf(dlg, focusedChild(dlg));
    for (int step = 1; step <= n; ++step) {
        int i = ((start + step) % n + n) % n;
        Window *c = lookup(dlg->children[static_cast<std::size_t>(i)]);
        if (!canTakeFocus(c)) continue;
        LRESULT code = dialogCode(c->handle, nullptr);
        bool isStatic = (code & DLGC_STATIC) != 0;
        // Mnemonics work on statics and buttons. Other kinds, such as an edit field, are passed
        // over, because an '&' in their text is content and not a mark.
        if (!isStatic && !(code & DLGC_BUTTON)) continue;
        if (isStatic && (c->style & kStaticNoPrefix)) continue;
        if (mnemonicOf(c->text) != wanted) continue;
        if (isStatic) {
            focusControl(nextTabStop(dlg, c->handle, true));
        } else {
            // A push button gives its command and keeps the focus where it is.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) SetFocus(c->handle);
            SendMessageA(c->handle, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

// Hands a key on to its window, with the character it types queued behind
// it: one WM_CHAR for each of the character's bytes, as an ANSI window gets a
// character of several bytes.
void dispatchTranslated(const MSG *msg) {
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
        // The characters are posted before the key is dispatched, so they stand in the queue ahead
        // of anything the key's handler posts. A key that the dialog consumes does not come
        // through here and so types nothing.
        for (const char byte : typedCharacter(msg->lParam))
            PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                         static_cast<unsigned char>(byte), static_cast<DWORD>(msg->lParam));
    }
    DispatchMessageA(msg);
}

void restoreFocus(Window *dlg) {
    // The remembered control is used if it is still a visible, enabled descendant of the dialog.
    // It gets a plain SetFocus, so its selection is left alone; the fallback, the first tab stop,
    // goes through focusControl and has its text selected.
    Window *saved = lookup(dlg->dialog ? dlg->dialog->savedFocus : nullptr);
    if (saved && isAncestor(dlg->handle, saved->handle) && saved->handle != dlg->handle &&
        IsWindowVisible(saved->handle) && IsWindowEnabled(saved->handle)) {
        SetFocus(saved->handle);
        return;
    }
    focusControl(nextTabStop(dlg, nullptr, true));
}

}  // namespace

// ---- Dialog units and mnemonics -------------------------------------------------------------

int mulDiv(int number, int numerator, int denominator) {
    // Multiplies in 64 bits, then divides with halves rounded away from zero: 7 * 6 / 4 is (42 +
    // 2) / 4 = 11, and -7 gives -11. A zero denominator answers -1. The rounding expects a
    // positive denominator.
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = denominator / 2;
    long long q = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(q);
}

int BaseUnits::pixelsX(int dlu) const { return mulDiv(dlu, x, 4); }
int BaseUnits::pixelsY(int dlu) const { return mulDiv(dlu, y, 8); }
int BaseUnits::unitsX(int px) const { return mulDiv(px, 4, x); }
int BaseUnits::unitsY(int px) const { return mulDiv(px, 8, y); }

// Width and height are converted on their own and added to the converted corner, so equal sizes in
// the template stay equal in pixels wherever they stand. With x = 6, left 1 and width 1 give 2 and
// 2 + 2 = 4, while converting the right edge 2 directly would give 3.
display::Rect BaseUnits::pixels(int left, int top, int width, int height) const {
    const int l = pixelsX(left), t = pixelsY(top);
    return {l, t, l + pixelsX(width), t + pixelsY(height)};
}

BaseUnits dialogBaseUnits() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = display::current().textWidth(kAlphabet);
    BaseUnits units;
    // The average width of the 52 letters, rounded to nearest by adding half of 52: a total of 340
    // gives 366 / 52 = 7.
    units.x = (width + 26) / 52;
    units.y = display::current().fontMetrics().height;
    return units;
}

int defaultButtonId(Window *dlg) {
    LRESULT def = SendMessageA(dlg->handle, DM_GETDEFID, 0, 0);
    // The high word tells a real answer from a plain 0, which DefDlgProcA returns when it finds no
    // default button.
    return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

HWND enterButton(Window *dlg) {
    HWND focus = focusedChild(dlg);
    if (focus && (dialogCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return focus;
    return GetDlgItem(dlg->handle, defaultButtonId(dlg));
}

// Gives both sides of a mnemonic comparison the same form, so that case does not matter. An empty
// character gives 0.
char32_t foldCase(std::string_view character) {
    if (character.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(character[0]);
    if (!platform::CodePageIsUtf8()) {
        if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
        // In the single-byte code page, capitals of the accented letters lie 32 below: 0xE9
        // becomes 0xC9. 0xF7 is the division sign and has no capital, and 0xFF does not follow the
        // pattern.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
        return c;
    }
    if (c < 0x80) return platform::CapitalLetter(c);
    char32_t ch = 0;
    // Past every character: a stray byte matches only the same stray byte.
    constexpr char32_t kStrayByte = 0x110000;
    if (platform::DecodeUtf8Sequence(character, ch) == 0) return kStrayByte + c;
    return platform::CapitalLetter(ch);
}

// Returns the folded character after the first single '&', or 0 if there is none. "Save &As" gives
// 'A'; in "A && &B" the pair is skipped and 'B' is found. An '&' at the very end marks nothing.
char32_t mnemonicOf(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return foldCase(text.substr(i + 1, platform::CharacterLength(text, i + 1)));
    }
    return 0;
}

// Collects the bytes that arrive one per message until they form a character. The bytes 0xC3, 0xA9
// answer empty and then the two-byte character. The result is a view into pending, so it must be
// used before the next call with the same string.
std::string_view characterEndingWith(std::string &pending, unsigned char byte) {
    if (platform::CodePageIsUtf8() && byte >= 0x80) {
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation) pending.clear();
        // A continuation byte with nothing before it skips this block and is treated as a
        // character of its own, as is a sequence that turns out to be malformed.
        if (!pending.empty() || !continuation) {
            pending += static_cast<char>(byte);
            const unsigned char lead = static_cast<unsigned char>(pending[0]);
            const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                                       : lead >= 0xC2 && lead <= 0xDF ? 2 : 1;
            if (pending.size() < length) return {};  // the rest is yet to come
            if (platform::CharacterLength(pending, 0) == pending.size()) return pending;
        }
    }
    // A byte of its own: ASCII, a single-byte code page's, or a stray one.
    pending.assign(1, static_cast<char>(byte));
    return pending;
}

// Drops each marking '&' and keeps the character after it: "&File" becomes "File", "A&&B" becomes
// "A&B", and a trailing '&' disappears. It must agree with what drawMnemonicText shows, since
// callers measure with one and draw with the other.
std::string withoutPrefixes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        out.push_back(text[i]);
    }
    return out;
}

void drawMnemonicText(display::Canvas &canvas, int x, int y, std::string_view text,
                      display::Color color, bool prefix) {
    if (!prefix) {
        canvas.text(x, y, text, color);
        return;
    }
    std::string shown;
    int underlined = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // A byte offset into the shown text, not the source: for "Save &As" it is 5. The first
            // mark wins, as in mnemonicOf, so the underlined letter is the one that answers.
            if (text[i] != '&' && underlined < 0) underlined = static_cast<int>(shown.size());
        } else if (text[i] == '&') {
            continue;
        }
        shown.push_back(text[i]);
    }
    canvas.text(x, y, shown, color);
    if (underlined >= 0) {
        std::string_view before(shown.data(), static_cast<std::size_t>(underlined));
        int ux = x + textWidth(before);
        int uw = textWidth(std::string_view(shown).substr(static_cast<std::size_t>(underlined),
                                                          platform::CharacterLength(shown, static_cast<std::size_t>(underlined))));
        // One border below the baseline, one border thick, as the font grows with the DPI.
        const int ring = edgeRing();
        int uy = y + fontMetrics().ascent + ring;
        canvas.fill({ux, uy, ux + uw, uy + ring}, color);
    }
}

// ---- Creating a dialog ---------------------------------------------------------------------------

HWND createDialogFromTemplate(HINSTANCE instance, const BYTE *bytes, std::size_t size, HWND owner,
                              DLGPROC proc, LPARAM initParam) {
    (void)instance;
    // Everything is parsed before a window exists, so a bad template leaves nothing to undo.
    std::optional<DialogTemplate> t = parseTemplate(bytes, size);
    if (!t) {
        SetLastError(kErrorResourceDataNotFound);
        return nullptr;
    }
    const WindowClass *cls = t->cls.present ? classOf(t->cls) : dialogClass();
    if (!cls) {
        SetLastError(kErrorCannotFindWndClass);
        return nullptr;
    }
    // The dialog manager keeps its data in the window's extra bytes.
    if (cls->cbWndExtra < DLGWINDOWEXTRA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BaseUnits units = dialogBaseUnits();
    display::Rect rect = units.pixels(t->x, t->y, t->cx, t->cy);
    Window *ownerWindow = topLevelOf(lookup(owner));
    // An owned dialog is placed from its owner's client area.
    if (ownerWindow && !(t->style & DS_ABSALIGN)) {
        POINT origin = screenOrigin(ownerWindow);
        rect = {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    auto data = std::make_unique<DialogData>();
    data->proc = proc;
    // A dialog made here is top-level even if its template says child. It is also created without
    // WS_VISIBLE, so that its controls and WM_INITDIALOG are finished before it appears.
    DWORD style = t->style & ~static_cast<DWORD>(WS_CHILD);
    HWND dlg = createWindow(cls, t->title.text, style & ~WS_VISIBLE, t->exStyle, rect,
                            ownerWindow ? ownerWindow->handle : nullptr, 0, std::move(data));
    if (!dlg) return nullptr;
    for (const ItemTemplate &item : t->items) {
        const WindowClass *itemClass = classOf(item.cls);
        const display::Rect r = units.pixels(item.x, item.y, item.cx, item.cy);
        std::string title = item.title.isOrdinal ? std::string() : item.title.text;
        HWND control = itemClass ? createWindow(itemClass, title, item.style | WS_CHILD, item.exStyle, r,
                                                dlg, item.id)
                                 : nullptr;
        if (!control) {
            // A dialog is made whole or not at all.
            if (IsWindow(dlg)) DestroyWindow(dlg);
            // Set after DestroyWindow, whose handlers could otherwise overwrite the error.
            if (!itemClass) SetLastError(kErrorCannotFindWndClass);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, 0, FALSE);
        // Messages run application code that may destroy the dialog, so the handle is checked
        // again after them before more controls are added.
        if (!IsWindow(dlg)) return nullptr;
    }
    if (t->style & DS_SETFONT) SendMessageA(dlg, WM_SETFONT, 0, FALSE);
    Window *w = lookup(dlg);
    if (!w) return nullptr;
    HWND first = nextTabStop(w, nullptr, true);
    LRESULT setFocus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The Window pointer from before WM_INITDIALOG may be stale, since the procedure can end the
    // dialog, so it is looked up again.
    if (!(w = lookup(dlg))) return nullptr;
    // TRUE asks for the focus on the first tab stop: it goes there when the
    // dialog is shown and becomes active.
    if (setFocus && w->dialog && !lookup(w->dialog->savedFocus)) w->dialog->savedFocus = first;
    if (t->style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
    return IsWindow(dlg) ? dlg : nullptr;
}

}  // namespace user

using namespace user;

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    HRSRC found = FindResourceA(hInstance, lpTemplateName, RT_DIALOG);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(hInstance, found);
    const BYTE *bytes = static_cast<const BYTE *>(LockResource(loaded));
    DWORD size = SizeofResource(hInstance, found);
    if (!bytes || size == 0) {
        SetLastError(kErrorResourceDataNotFound);
        return nullptr;
    }
    return createDialogFromTemplate(hInstance, bytes, size, hWndParent, lpDialogFunc, dwInitParam);
}

// Offers each message to the dialog's own procedure first and handles what that declines.
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *dlg = lookup(hDlg);
    if (!dlg) return 0;
    if (dlg->dialog && dlg->dialog->proc) {
        INT_PTR handled = dlg->dialog->proc(hDlg, Msg, wParam, lParam);
        // The procedure's answer to WM_INITDIALOG passes through unchanged, because
        // createDialogFromTemplate reads it as the request for the initial focus. For other
        // messages a nonzero answer just means handled, and the result is 0.
        if (Msg == WM_INITDIALOG) return handled;
        if (handled) return 0;
        // The procedure may have destroyed the dialog, so dlg is refreshed before the cases below
        // use it.
        if (!(dlg = lookup(hDlg))) return 0;
    }
    switch (Msg) {
    case WM_INITDIALOG:
        // No dialog procedure: the focus goes to the first tab stop.
        return TRUE;
    case WM_PAINT: {
        display::Canvas &canvas = beginPaint(hDlg);
        canvas.fill(display::Rect{0, 0, dlg->rect.width(), dlg->rect.height()}, display::kButtonFace);
        endPaint(hDlg);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE: {
        // Closing a dialog is its Cancel, unless a Cancel button says no.
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        // Posted and not sent, so the command arrives after the handling of WM_CLOSE has finished.
        // With no Cancel button it is posted all the same, with a null control.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        // The first child button with the default style wins. Its id goes in the low word and
        // DC_HASDEFID in the high word, as defaultButtonId expects.
        for (HWND child : dlg->children) {
            Window *c = lookup(child);
            if (c && c->cls && c->cls->atom == kButtonAtom && (c->style & 0x0F) == BS_DEFPUSHBUTTON)
                return MAKELONG(static_cast<WORD>(c->id), DC_HASDEFID);
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == kActivateInactive) {
            HWND focus = GetFocus();
            // Remembers a control inside this dialog and nothing else; focus elsewhere leaves the
            // earlier memory in place for restoreFocus.
            if (dlg->dialog && focus && focus != hDlg && isAncestor(hDlg, focus))
                dlg->dialog->savedFocus = focus;
        } else if (!focusRestoreSuppressed() && dlg->dialog) {
            restoreFocus(dlg);
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog itself has no use for the focus: one of its controls takes it.
        if (dlg->dialog) restoreFocus(dlg);
        return 0;
    case WM_COMMAND:
    case WM_GETDLGCODE:
        return 0;
    }
    return DefWindowProcA(hDlg, Msg, wParam, lParam);
}

// TRUE means that the message has been dealt with, dispatch included, so the caller must not
// dispatch it again. FALSE means that it belongs to no window of this dialog and is still the
// caller's to handle.
BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
    Window *dlg = lookup(hDlg);
    if (!dlg || !lpMsg || !lpMsg->hwnd || !isAncestor(hDlg, lpMsg->hwnd)) return FALSE;
    UINT msg = lpMsg->message;
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN && msg != WM_CHAR && msg != WM_SYSCHAR) {
        DispatchMessageA(lpMsg);
        return TRUE;
    }
    HWND target = lpMsg->hwnd;
    // The focused control is asked first which keys it wants for itself. The dialog is not asked
    // about its own messages; its code is 0, so the keyboard interface applies in full.
    LRESULT code = target == hDlg ? 0 : dialogCode(target, lpMsg);
    if (!(dlg = lookup(hDlg))) return TRUE;
    if (code & DLGC_WANTALLKEYS) {
        dispatchTranslated(lpMsg);
        return TRUE;
    }
    switch (msg) {
    case WM_KEYDOWN:
        switch (lpMsg->wParam) {
        case VK_TAB:
            // This break leaves the inner switch, and the key then reaches the dispatch at the
            // end. The arrow keys do the same for a control that wants them.
            if (code & DLGC_WANTTAB) break;
            focusControl(nextTabStop(dlg, focusedChild(dlg), !(GetKeyState(VK_SHIFT) & 0x8000)));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            moveInGroup(dlg, focusedChild(dlg), lpMsg->wParam == VK_RIGHT || lpMsg->wParam == VK_DOWN);
            return TRUE;
        case VK_RETURN:
            pressEnter(dlg);
            return TRUE;
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(hDlg, IDCANCEL);
            // A disabled Cancel button swallows Esc: the key counts as handled and no command is
            // sent.
            if (cancel && !IsWindowEnabled(cancel)) return TRUE;
            sendCommand(dlg, IDCANCEL, cancel);
            return TRUE;
        }
        }
        break;
    case WM_SYSKEYDOWN:
        if (lpMsg->wParam == VK_F4 && (HIWORD(lpMsg->lParam) & KF_ALTDOWN)) {
            SendMessageA(hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
            return TRUE;
        }
        break;
    case WM_CHAR:
        // A control that takes characters keeps its plain letters. WM_SYSCHAR below makes no such
        // test, so Alt with a letter works from inside an edit field too.
        if (code & DLGC_WANTCHARS) break;
        if (handleMnemonic(dlg, static_cast<unsigned char>(lpMsg->wParam))) return TRUE;
        break;
    case WM_SYSCHAR:
        if (handleMnemonic(dlg, static_cast<unsigned char>(lpMsg->wParam))) return TRUE;
        break;
    }
    // Looking for a mnemonic sends messages to controls, so the target may be gone by now and is
    // checked before the dispatch.
    if (IsWindow(lpMsg->hwnd)) dispatchTranslated(lpMsg);
    return TRUE;
}
