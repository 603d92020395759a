// accessible.h: every window as an assistive technology sees it, answered
// from the layer's own state, as the platform's default accessibility
// answers for its standard controls. No toolkit of accessibility here:
// platform/access turns this into ATK objects for the desktop's bridge.
//
// Texts are the program's bytes (the system's code page); offsets into them
// are byte offsets. Entries of a list are named by index and never made into
// objects here, so a list of a million entries costs nothing until asked.
#pragma once

#include <string>
#include <vector>

#include <win32.h>

#include "display/display.h"

namespace user::access {

// ---- What a window is ------------------------------------------------------------
enum class Role {
    None,    // a window no assistive technology needs (gone, or a private one)
    Frame,   // a top-level window of its own: the main window
    Dialog,  // a dialog owned by another window: the Add dialog
    Alert,   // a message box
    PushButton,
    Label,     // a static text
    Text,      // an edit
    List,      // a list box
    ListItem,  // an entry of a list or a combo box (never a window)
    ComboBox,
};

// States, as bits.
enum State : unsigned {
    kEnabled = 1u << 0,  // it and its top-level window take input
    kFocusable = 1u << 1,
    kFocused = 1u << 2,
    kSelectable = 1u << 3,  // an entry
    kSelected = 1u << 4,
    kVisible = 1u << 5,  // it and its parents are shown
    kShowing = 1u << 6,  // visible, and its top-level window is not minimised
    kReadOnly = 1u << 7,
    kMultiLine = 1u << 8,
    kSingleLine = 1u << 9,
    kEditable = 1u << 10,
    kDefault = 1u << 11,     // the push button Enter presses
    kActive = 1u << 12,      // the active top-level window
    kModal = 1u << 13,       // a box whose owner it has disabled
    kExpandable = 1u << 14,  // a combo box
    kExpanded = 1u << 15,    // a combo box with its list dropped
};

Role roleOf(HWND hwnd);
// Its own text without the '&' marks; for a list or an edit of no text of
// its own, the label just before it; a top-level window's title.
std::string nameOf(HWND hwnd);
// "Alt+P" for a control whose text (or whose label's) marks P; empty for none.
std::string keyBindingOf(HWND hwnd);
unsigned statesOf(HWND hwnd);
// Where it is on the screen.
display::Rect extentsOf(HWND hwnd);

// ---- The tree ---------------------------------------------------------------------
// The top-level windows that are shown, oldest first.
std::vector<HWND> topLevels();
// The label that names a list, edit or combo box of no text of its own, or
// NULL; the controls a label names.
HWND labelOf(HWND control);
std::vector<HWND> labelledBy(HWND label);
// A window's shown children in tab order (the dialog's creation order).
std::vector<HWND> childrenOf(HWND hwnd);
// The window that holds it in the tree: the parent of a control, NULL for a
// top-level window.
HWND parentOf(HWND hwnd);

// ---- Entries of a list or a combo box, by index --------------------------------------
int itemCount(HWND list);
std::string itemText(HWND list, int index);
int selectedItem(HWND list);  // -1: none
unsigned itemStates(HWND list, int index);
display::Rect itemExtents(HWND list, int index);  // empty for an entry scrolled out of view
// Selects an entry and tells the parent as the user's click does (the
// notification is posted, so that it is heard from the message loop).
bool selectItem(HWND list, int index);
bool clearSelection(HWND list);

// ---- Text of an edit or a label --------------------------------------------------------
std::string textOf(HWND hwnd);
int caretOf(HWND hwnd);
// The selected bytes [start, end); false when nothing is selected.
bool selectionOf(HWND hwnd, int &start, int &end);
bool setSelection(HWND hwnd, int start, int end);
// Where a byte of the text is on the screen (the edit's lines as the text
// breaks them at CR LF, without the scrolling and wrapping of a long line).
display::Rect characterExtents(HWND hwnd, int offset);
// An editable edit only.
bool replaceText(HWND hwnd, int start, int end, const std::string &bytes);

// ---- Actions ------------------------------------------------------------------------------
// "press" for a push button, "open" (the drop-down) for a combo box, "click"
// for an entry. Each acts through the message queue, as the user's input
// would, and returns at once.
std::vector<std::string> actionsOf(HWND hwnd);
bool doAction(HWND hwnd, int action);
bool activateItem(HWND list, int index);
// Whether an action posted a message since the last call: the wait for
// input then ends, so that the message loop hears it.
bool takePosted();

// ---- An open popup menu ---------------------------------------------------------------------
// A popup menu is no window: its loop (menu.cpp) shows it here while it is
// open, and takes a choice made here as the user's.
struct OpenMenu {
    struct Item {
        std::string name;  // without the '&'
        std::string key;   // "C" for "&Copy"; empty for none
        bool grayed = false, separator = false;
        display::Rect onScreen;
    };
    std::vector<Item> items;
    display::Rect onScreen;
    int highlight = -1;
    int chosen = -1;  // an assistive technology's choice, for the loop to take
};
// The loop says when its menu opens (nullptr: closes) and when the
// highlight moves.
void showMenu(OpenMenu *menu);
void menuHighlightMoved();
const OpenMenu *openMenu();  // nullptr while none is open
// Chooses an item as the user's click would; false for a greyed one.
bool chooseMenuItem(int index);

// ---- Keys ---------------------------------------------------------------------------------------
// A screen reader hears each key before the program and may keep it for a
// command of its own (read everything, where am I).
using KeyFilter = bool (*)(const display::Event &key);  // true: the reader keeps the key
void setKeyFilter(KeyFilter filter);
// Whether the reader keeps an input event: never while none listens.
bool keptByReader(const display::Event &e);

// ---- Changes the assistive technology is told of -----------------------------------------
enum class Change {
    Focus,  // the window got the keyboard focus
    Shown,
    Hidden,
    Activated,  // a top-level window
    Deactivated,
    Destroyed,    // about to go: the window still answers
    Text,         // its text (or an edit's caret) may have changed
    State,        // enabled or disabled, the default button's frame
    Selection,    // a list's or combo box's selection may have changed
    ItemAdded,    // `index` is the new entry's
    ItemRemoved,  // `index` is the entry's that went, -1: all of them
    MenuOpened,   // the popup menu (hwnd NULL)
    MenuClosed,
    MenuHighlight,
};
using Listener = void (*)(Change change, HWND hwnd, int index);
// One listener (platform/access installs it on the desktop); none by default.
void setListener(Listener listener);

namespace detail {
extern Listener listener;
void noteDelivered(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result);
}  // namespace detail

// Called once a window procedure has handled a message: tells the listener
// what the message changed. Nothing to do while none listens.
inline void noteDelivered(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT result) {
    if (detail::listener) detail::noteDelivered(hwnd, message, wParam, lParam, result);
}

}  // namespace user::access
