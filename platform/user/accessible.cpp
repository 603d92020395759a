// accessible.cpp: the windows as an assistive technology sees them, and the
// changes it is told of (accessible.h). Everything is read from the window
// table and asked of the controls with their own messages, as a client of
// the platform's default accessibility would.
#include "user/accessible.h"

#include <algorithm>

#include "user/layer.h"

namespace user::access {

namespace detail {
// Both menu functions test this for null before calling it, but noteDelivered calls it straight
// away, so noteDelivered may run only while a listener is set.
Listener listener = nullptr;
}  // namespace detail

void setListener(Listener listener) { detail::listener = listener; }

namespace {

bool posted = false;  // an action posted a message that the loop has not looked for yet

// PostMessageA for an action, remembered for takePosted.
bool postForAction(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool ok = PostMessageA(hwnd, message, wParam, lParam) != FALSE;
    // Or-ed in, so that a post that fails does not wipe out an earlier one that takePosted has not
    // yet collected.
    posted = posted || ok;
    return ok;
}

// ---- Classes --------------------------------------------------------------------------

bool isClass(const Window *w, const char *name) { return w && w->cls && w->cls == findClass(name); }
bool isButton(const Window *w) { return isClass(w, "BUTTON"); }
bool isStatic(const Window *w) { return isClass(w, "STATIC"); }
bool isEdit(const Window *w) { return isClass(w, "EDIT"); }
bool isListBox(const Window *w) { return isClass(w, "LISTBOX"); }
bool isComboBox(const Window *w) { return isClass(w, "COMBOBOX"); }
bool isList(const Window *w) { return isListBox(w) || isComboBox(w); }

// Controls of no text of their own, which take their name from a label.
bool namedByLabel(const Window *w) { return isEdit(w) || isList(w); }

bool takesFocus(const Window *w) { return isButton(w) || isEdit(w) || isList(w); }

// The label before a control among its parent's children, past the other
// controls of no text of their own (the Add dialog's file list comes after
// the file name's edit, both under the one label); nullptr when a button or
// nothing comes first.
Window *labelBefore(const Window *w) {
    Window *parent = lookup(w->parent);
    if (!parent) return nullptr;
    const auto &siblings = parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), w->handle);
    if (it == siblings.end()) return nullptr;
    // The iterator starts on the control itself and is stepped back before each look, so the
    // control is never its own label. With the children label, edit, list box, the search from the
    // list box passes the edit and ends at the label.
    while (it != siblings.begin()) {
        Window *before = lookup(*--it);
        if (isStatic(before)) return before;
        // A handle that no longer resolves ends the search here too, since the class tests are
        // false for a null window.
        if (!namedByLabel(before)) return nullptr;
    }
    return nullptr;
}

// A label's text shows '&' as it is when it has SS_NOPREFIX.
std::string shownText(const Window *w) {
    // The class is tested first because the low style bits mean something else in each class:
    // ES_AUTOHSCROLL of an edit has the same value as SS_NOPREFIX.
    if (isStatic(w) && (w->style & SS_NOPREFIX)) return w->text;
    return withoutPrefixes(w->text);
}

std::string windowText(HWND hwnd) {
    const LRESULT length = SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // One byte more than the length, because WM_GETTEXT also writes the closing NUL and counts it
    // in the size it is given.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got = SendMessageA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // Cuts off the NUL, and copes with a reply that is negative or larger than the length asked
    // for before.
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

// A modal dialog disables its owner while it is up, so a disabled owner is what marks a window as
// modal for statesOf.
bool ownerDisabled(const Window *top) {
    const Window *owner = lookup(top->owner);
    return owner && (owner->style & WS_DISABLED);
}

// ---- Messages of a list box or a combo box --------------------------------------------

struct ListMessages {
    // The two tables below fill these fields by position, so their messages must stay in this
    // order. The same operation has a different number in each class, which is why the entry
    // functions go through a table.
    UINT count, getText, getTextLength, getSelection, setSelection;
};
constexpr ListMessages kListBox{LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN, LB_GETCURSEL, LB_SETCURSEL};
constexpr ListMessages kComboBox{CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETCURSEL, CB_SETCURSEL};

// The null result doubles as the test for "not a list" in the entry functions, which then give
// their empty answer.
const ListMessages *listMessages(HWND list) {
    Window *w = lookup(list);
    if (isListBox(w)) return &kListBox;
    if (isComboBox(w)) return &kComboBox;
    return nullptr;
}

// The selection's notification, as the control sends it on a click.
void postSelectionChange(HWND list) {
    Window *w = lookup(list);
    if (!w || !w->parent) return;
    // LB_SETCURSEL and CB_SETCURSEL do not notify the parent themselves, so the program would not
    // learn of the change without this. LBN_SELCHANGE and CBN_SELCHANGE have the same value, so
    // one code serves both classes. It is posted, not sent, so the caller gets its answer before
    // the program's handler runs.
    postForAction(w->parent, WM_COMMAND, MAKEWPARAM(w->id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The lines of a text as CR LF (or a lone LF) ends them: where each begins.
std::vector<int> lineStarts(const std::string &text) {
    // The first line begins at 0 even in an empty text, so the result is never empty. "a", CR, LF,
    // "b" gives 0 and 3; a text ending in LF gets a last start equal to its size.
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(static_cast<int>(i + 1));
    return starts;
}

}  // namespace

// ---- What a window is -----------------------------------------------------------------

Role roleOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return Role::None;
    if (isTopLevel(*w)) {
        // Asked before the owner is looked at, since a message box with an owner would otherwise
        // be reported as a plain dialog.
        if (isMessageBox(hwnd)) return Role::Alert;
        return w->owner ? Role::Dialog : Role::Frame;
    }
    if (isButton(w)) return Role::PushButton;
    if (isStatic(w)) return Role::Label;
    if (isEdit(w)) return Role::Text;
    if (isListBox(w)) return Role::List;
    if (isComboBox(w)) return Role::ComboBox;
    // A child of any other class has no role, and childrenOf leaves it out of the tree together
    // with everything below it.
    return Role::None;
}

std::string nameOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return {};
    // A title is given as it stands; only the texts of controls have their '&' marks taken out.
    if (isTopLevel(*w)) return w->text;
    if (namedByLabel(w)) {
        // An edit's and a combo box's text is what they hold, not their name.
        const std::string own = isListBox(w) ? shownText(w) : std::string();
        // A list box's own window text goes before the label. labelOf makes the same test, so the
        // name and the label relation agree; change them together.
        if (!own.empty()) return own;
        Window *label = labelBefore(w);
        return label ? shownText(label) : std::string();
    }
    return shownText(w);
}

std::string keyBindingOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w || isTopLevel(*w)) return {};
    // An edit or a list has no marked letter of its own: the label's key leads to it, so the
    // label's text is searched instead.
    const Window *marked = namedByLabel(w) ? labelBefore(w) : w;
    // With SS_NOPREFIX an '&' is an ordinary character, so it must not be taken for a key.
    if (!marked || (isStatic(marked) && (marked->style & SS_NOPREFIX))) return {};
    const unsigned char letter = mnemonicOf(marked->text);
    if (!letter) return {};
    return std::string("Alt+") + static_cast<char>(letter);
}

unsigned statesOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return 0;
    unsigned states = 0;
    Window *top = topLevelOf(w);
    // A control counts as enabled only if its top-level window is too, so everything in a window
    // that a modal dialog has disabled reads as disabled. The actions and selection changes below
    // rely on this bit to refuse.
    if (!(w->style & WS_DISABLED) && top && !(top->style & WS_DISABLED)) states |= kEnabled;
    if (IsWindowVisible(hwnd)) {
        states |= kVisible;
        // A minimized window keeps its visible state but has nothing on the screen, so it and its
        // controls are visible without showing.
        if (top && !(top->style & WS_MINIMIZE)) states |= kShowing;
    }
    if (GetFocus() == hwnd) states |= kFocused;
    if (isTopLevel(*w)) {
        if (activeWindow() == hwnd) states |= kActive;
        if (ownerDisabled(w)) states |= kModal;
        // Top-level windows leave here; the states below are for controls only.
        return states;
    }
    if (takesFocus(w)) states |= kFocusable;
    if (isButton(w) && top && enterButton(top) == hwnd) states |= kDefault;
    if (isEdit(w)) {
        const bool readOnly = (w->style & ES_READONLY) != 0;
        states |= readOnly ? kReadOnly : kEditable;
        states |= (w->style & ES_MULTILINE) ? kMultiLine : kSingleLine;
    }
    if (isStatic(w)) states |= kReadOnly;
    if (isComboBox(w)) {
        states |= kExpandable;
        if (SendMessageA(hwnd, CB_GETDROPPEDSTATE, 0, 0)) states |= kExpanded;
    }
    return states;
}

display::Rect extentsOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (!w) return {};
    // The position comes from screenOrigin and only the size from the window's rectangle. A
    // control of 80 by 20 at 100, 50 gives 100, 50, 180, 70.
    const POINT origin = screenOrigin(w);
    return {origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()};
}

// ---- The tree ---------------------------------------------------------------------------

std::vector<HWND> topLevels() {
    std::vector<HWND> shown;
    for (HWND top : topLevelWindows()) {
        Window *w = lookup(top);
        // A window being destroyed can still be in the table, so it is left out by its flag.
        // childrenOf keeps the same rule.
        if (w && (w->style & WS_VISIBLE) && !w->destroying && roleOf(top) != Role::None) shown.push_back(top);
    }
    return shown;
}

std::vector<HWND> childrenOf(HWND hwnd) {
    std::vector<HWND> shown;
    Window *w = lookup(hwnd);
    if (!w) return shown;
    for (HWND child : w->children) {
        Window *c = lookup(child);
        if (c && (c->style & WS_VISIBLE) && !c->destroying && roleOf(child) != Role::None) shown.push_back(child);
    }
    return shown;
}

HWND labelOf(HWND control) {
    Window *w = lookup(control);
    if (!w || isTopLevel(*w) || !namedByLabel(w)) return nullptr;
    if (isListBox(w) && !shownText(w).empty()) return nullptr;
    Window *label = labelBefore(w);
    return label ? label->handle : nullptr;
}

std::vector<HWND> labelledBy(HWND label) {
    std::vector<HWND> named;
    Window *w = lookup(label);
    Window *parent = w && isStatic(w) ? lookup(w->parent) : nullptr;
    if (!parent) return named;
    for (HWND sibling : parent->children)
        if (labelOf(sibling) == label) named.push_back(sibling);
    return named;
}

HWND parentOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    return (w && !isTopLevel(*w)) ? w->parent : nullptr;
}

// ---- Entries ------------------------------------------------------------------------------

int itemCount(HWND list) {
    const ListMessages *m = listMessages(list);
    if (!m) return 0;
    // An error reply is negative and counts as no entries, which also makes every index fail the
    // range checks built on this.
    return static_cast<int>(std::max<LRESULT>(SendMessageA(list, m->count, 0, 0), 0));
}

std::string itemText(HWND list, int index) {
    const ListMessages *m = listMessages(list);
    if (!m) return {};
    const LRESULT length = SendMessageA(list, m->getTextLength, static_cast<WPARAM>(index), 0);
    // The control answers an index it does not have with a negative length.
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT got =
        SendMessageA(list, m->getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, length)));
    return text;
}

int selectedItem(HWND list) {
    const ListMessages *m = listMessages(list);
    if (!m) return -1;
    return static_cast<int>(SendMessageA(list, m->getSelection, 0, 0));
}

unsigned itemStates(HWND list, int index) {
    if (index < 0 || index >= itemCount(list)) return 0;
    // An entry has no enabled state of its own and takes it from the list.
    unsigned states = kSelectable | kFocusable | (statesOf(list) & kEnabled);
    const bool selected = selectedItem(list) == index;
    if (selected) {
        states |= kSelected;
        // The keyboard focus belongs to the list as a window; the selected entry is reported as
        // the focused one while the list holds it.
        if (GetFocus() == list) states |= kFocused;
    }
    // An entry scrolled out of view has empty extents and so is neither visible nor showing. The
    // same holds for all entries of a combo box, for which itemExtents gives no place.
    if (!itemExtents(list, index).empty()) states |= (statesOf(list) & (kVisible | kShowing));
    return states;
}

display::Rect itemExtents(HWND list, int index) {
    Window *w = lookup(list);
    if (!isListBox(w)) return {};
    // The entries are lines of the dialog font inside the sunken edge, from
    // the top entry on.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // At least 1, so that a font without a height cannot put all entries on one line.
    const int height = std::max(display::current().fontMetrics().height, 1);
    const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    const display::Rect box = extentsOf(list);
    const int y = box.top + edge + (index - top) * height;
    // Only entries that fit whole count. With a box from 100 to 152, an edge of 2, a height of 16
    // and top entry 3, entry 5 spans 134 to 150 and just fits; entry 6 would end at 166 and gives
    // an empty rectangle.
    if (index < top || y + height > box.bottom - edge) return {};
    const int scrollBar = (w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    return {box.left + edge, y, box.right - edge - scrollBar, y + height};
}

bool selectItem(HWND list, int index) {
    const ListMessages *m = listMessages(list);
    if (!m || index < 0 || index >= itemCount(list) || !(statesOf(list) & kEnabled)) return false;
    // The control must answer with the index itself; otherwise nothing is posted and the program
    // hears of no change.
    if (SendMessageA(list, m->setSelection, static_cast<WPARAM>(index), 0) != index) return false;
    postSelectionChange(list);
    return true;
}

bool clearSelection(HWND list) {
    const ListMessages *m = listMessages(list);
    if (!m || !(statesOf(list) & kEnabled)) return false;
    // Nothing selected is already the wanted state: it counts as success, and the program gets no
    // notification.
    if (selectedItem(list) < 0) return true;
    // The reply is not tested, because LB_SETCURSEL answers -1 with LB_ERR even when it has
    // cleared the selection.
    SendMessageA(list, m->setSelection, static_cast<WPARAM>(-1), 0);
    postSelectionChange(list);
    return true;
}

// ---- Text ----------------------------------------------------------------------------------

std::string textOf(HWND hwnd) {
    Window *w = lookup(hwnd);
    if (isEdit(w)) return windowText(hwnd);
    if (isStatic(w)) return shownText(w);
    return {};
}

bool selectionOf(HWND hwnd, int &start, int &end) {
    if (!isEdit(lookup(hwnd))) return false;
    DWORD from = 0, to = 0;
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // Both ends are filled in even when the selection is empty and the result is false; caretOf
    // depends on that. The ends come through the pointers because the message's return value holds
    // only 16 bits for each.
    start = static_cast<int>(from);
    end = static_cast<int>(to);
    return end > start;
}

int caretOf(HWND hwnd) {
    int start = 0, end = 0;
    if (!isEdit(lookup(hwnd))) return 0;
    selectionOf(hwnd, start, end);
    // The end of the selection stands for the caret; with nothing selected, both ends are the
    // caret's place.
    return end;
}

bool setSelection(HWND hwnd, int start, int end) {
    if (!isEdit(lookup(hwnd))) return false;
    SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    return true;
}

display::Rect characterExtents(HWND hwnd, int offset) {
    Window *w = lookup(hwnd);
    const std::string text = textOf(hwnd);
    if (!w || offset < 0 || offset >= static_cast<int>(text.size())) return {};
    const std::vector<int> starts = lineStarts(text);
    const int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    display::Display &screen = display::current();
    const int height = screen.fontMetrics().height;
    const std::string_view bytes(text);
    const int x = screen.textWidth(bytes.substr(starts[line], offset - starts[line]));
    const int width = screen.textWidth(bytes.substr(offset, 1));
    const display::Rect box = extentsOf(hwnd);
    int left = box.left, top = box.top;
    if (isEdit(w)) {
        const int edge = GetSystemMetrics(SM_CXEDGE);
        // Lines scrolled off above the top are subtracted, so a character there gets a rectangle
        // above the edit. A single-line edit has no such lines.
        const int first =
            (w->style & ES_MULTILINE) ? static_cast<int>(SendMessageA(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0)) : 0;
        left += edge + 1;
        top += edge + (line - first) * height;
    } else {
        top += line * height;
        if (w->style & SS_CENTER) left += (w->rect.width() - screen.textWidth(bytes.substr(starts[line]))) / 2;
    }
    return {left + x, top, left + x + width, top + height};
}

bool replaceText(HWND hwnd, int start, int end, const std::string &bytes) {
    if (!(statesOf(hwnd) & kEditable)) return false;
    std::string text = textOf(hwnd);
    const int size = static_cast<int>(text.size());
    start = std::clamp(start, 0, size);
    // Held against the start already clamped, so a reversed range becomes an insertion. In a text
    // of 5 bytes, start 3 and end 1 become 3 and 3, and nothing is removed.
    end = std::clamp(end, start, size);
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), bytes);
    if (!SetWindowTextA(hwnd, text.c_str())) return false;
    // Setting the text loses the old caret, so it is put behind the new bytes: 3 bytes put in at 2
    // leave it at 5.
    const int caret = start + static_cast<int>(bytes.size());
    SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(caret), static_cast<LPARAM>(caret));
    return true;
}

// ---- Actions --------------------------------------------------------------------------------

std::vector<std::string> actionsOf(HWND hwnd) {
    switch (roleOf(hwnd)) {
    case Role::PushButton: return {"press"};
    case Role::ComboBox: return {"open"};
    default: return {};
    }
}

bool doAction(HWND hwnd, int action) {
    Window *w = lookup(hwnd);
    // Each control offers at most one action, so 0 is the only valid index. A disabled control
    // refuses, as it would a click.
    if (!w || action != 0 || !(statesOf(hwnd) & kEnabled)) return false;
    switch (roleOf(hwnd)) {
    case Role::PushButton:
        // What a click on the button ends with.
        return postForAction(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
    // Goes to the combo box itself, not its parent, since opening the list is the control's own
    // work.
    case Role::ComboBox: return postForAction(hwnd, CB_SHOWDROPDOWN, TRUE, 0);
    default: return false;
    }
}

bool activateItem(HWND list, int index) { return selectItem(list, index); }

// ---- The open menu -------------------------------------------------------------------------------

namespace {
// Borrowed from the menu's loop, not owned: the menu must stay alive until showMenu is called with
// null.
OpenMenu *shownMenu = nullptr;
}  // namespace

void showMenu(OpenMenu *menu) {
    const bool opened = menu != nullptr;
    // Set before the listener is told, so that a listener calling openMenu sees the state it is
    // being told of.
    shownMenu = menu;
    if (detail::listener) detail::listener(opened ? Change::MenuOpened : Change::MenuClosed, nullptr, -1);
}

void menuHighlightMoved() {
    if (detail::listener) detail::listener(Change::MenuHighlight, nullptr, shownMenu ? shownMenu->highlight : -1);
}

const OpenMenu *openMenu() { return shownMenu; }

bool chooseMenuItem(int index) {
    if (!shownMenu || index < 0 || index >= static_cast<int>(shownMenu->items.size())) return false;
    const OpenMenu::Item &item = shownMenu->items[static_cast<std::size_t>(index)];
    // Grayed entries and separators are refused, as they cannot be chosen by hand either.
    if (item.grayed || item.separator) return false;
    // The choice is only left in the shared menu here; acting on it is up to the loop that put the
    // menu up.
    shownMenu->chosen = index;
    // The menu's loop waits for input: it must look.
    posted = true;
    return true;
}

// ---- Keys --------------------------------------------------------------------------------------

namespace {
KeyFilter keyFilter = nullptr;
}  // namespace

void setKeyFilter(KeyFilter filter) { keyFilter = filter; }

bool keptByReader(const display::Event &e) {
    if (!keyFilter) return false;
    const bool key = e.kind == display::Event::Kind::KeyDown || e.kind == display::Event::Kind::KeyUp;
    // The filter is asked about key presses and releases only, so other events are never kept from
    // the program.
    return key && keyFilter(e);
}

bool takePosted() {
    const bool was = posted;
    // Reading clears the flag, so several posts before one call are reported once, as a single
    // true.
    posted = false;
    return was;
}

// ---- Changes ------------------------------------------------------------------------------------

namespace detail {

// What a message that a window procedure has handled changed, for the listener.
void noteDelivered(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: listener(Change::Focus, hwnd, -1); return;
    // Only the low word tells active from inactive; the high word holds the minimized state and
    // would make a deactivation look like the opposite.
    case WM_ACTIVATE: listener(LOWORD(wParam) ? Change::Activated : Change::Deactivated, hwnd, -1); return;
    case WM_SHOWWINDOW: listener(wParam ? Change::Shown : Change::Hidden, hwnd, -1); return;
    case WM_DESTROY: listener(Change::Destroyed, hwnd, -1); return;
    case WM_ENABLE:
    // A button's style changes when it becomes or stops being the default one, which statesOf
    // reports.
    case BM_SETSTYLE: listener(Change::State, hwnd, -1); return;
    case WM_SETTEXT:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_SETSEL:
    case WM_LBUTTONDOWN:
    // Leaves the switch but not the function, because a key in a list may also have moved its
    // selection, which is looked at below.
    case WM_LBUTTONUP: listener(Change::Text, hwnd, -1); break;
    default: break;
    }
    const bool listBox = isListBox(lookup(hwnd));
    const bool comboBox = isComboBox(lookup(hwnd));
    // The notification reaches the parent, so the list is taken from lParam and not from hwnd. A
    // command from a menu has no control there and is passed over.
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE && lParam) {
        listener(Change::Selection, reinterpret_cast<HWND>(lParam), -1);
    } else if (listBox || comboBox) {
        const UINT add = listBox ? LB_ADDSTRING : CB_ADDSTRING;
        const UINT reset = listBox ? LB_RESETCONTENT : CB_RESETCONTENT;
        const UINT select = listBox ? LB_SETCURSEL : CB_SETCURSEL;
        // The reply is the new entry's index, so an LB_ADDSTRING answered with 4 reports entry 4.
        // Negative replies are errors and added nothing. A deletion reports wParam instead, as its
        // reply is the number of entries left, and a reset reports -1 for the whole list.
        if ((message == add || (listBox && message == LB_INSERTSTRING)) && result >= 0)
            listener(Change::ItemAdded, hwnd, static_cast<int>(result));
        else if (listBox && message == LB_DELETESTRING && result >= 0)
            listener(Change::ItemRemoved, hwnd, static_cast<int>(wParam));
        else if (message == reset)
            listener(Change::ItemRemoved, hwnd, -1);
        // Tested apart from the chain above, because deleting or resetting changes the entries and
        // may change the selection too, so one message can give two notices.
        if (message == select || message == LB_SELECTSTRING || message == LB_DELETESTRING || message == reset ||
            message == WM_KEYDOWN || message == WM_CHAR)
            listener(Change::Selection, hwnd, -1);
    }
}

}  // namespace detail

}  // namespace user::access
