// atk_objects.cpp: ATK objects over the layer's accessibility model
// (atk_objects.h). Each answer is asked of the model when a client asks;
// only what a change must be compared with is kept.
#include "atk_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "code_page_text.h"
#include "user/accessible.h"

namespace accessibility {

namespace model = user::access;
using model::Role;

namespace {

// ---- The interfaces each kind of object offers ------------------------------------------
enum Interface : unsigned {
    // One bit each, so that a single number names a set of interfaces and can key the types in
    // typeWith(): an entry's kComponent | kAction is 3, an editable text's kComponent | kText |
    // kEditable is 25.
    kComponent = 1u << 0,
    kAction = 1u << 1,
    kSelection = 1u << 2,
    kText = 1u << 3,
    kEditable = 1u << 4,
    kWindow = 1u << 5,
};

Accessible *self(gpointer object) { return reinterpret_cast<Accessible *>(object); }
bool isItem(const Accessible *a) { return a->item >= 0; }
bool isRoot(const Accessible *a) { return !a->hwnd; }
// The root has no window to ask about, so just its defunct mark counts. For the others IsWindow()
// is asked too, since a window may be destroyed before forget() has marked its object.
bool gone(const Accessible *a) { return a->defunct || (!isRoot(a) && !IsWindow(a->hwnd)); }

// The code page the program's texts are in.
bool utf8CodePage() { return GetACP() == CP_UTF8; }

// ---- Objects ----------------------------------------------------------------------------

struct Tables {
    std::unordered_map<HWND, AtkObject *> windows;      // one reference each
    // Ordered by window and then by index, so that the entries of one list lie side by side:
    // forgetItems() and refreshItemStates() start at lower_bound() and stop at the first other
    // window.
    std::map<std::pair<HWND, int>, AtkObject *> items;  // no reference: dropped on finalize
    AtkObject *root = nullptr;
};
Tables &tables() {
    static Tables t;
    return t;
}

GType baseType();
GType typeWith(unsigned interfaces);

unsigned interfacesOf(HWND hwnd, int item) {
    // For an entry hwnd is the list's window, so the index must be looked at before the window's
    // role.
    if (item >= 0) return kComponent | kAction;
    switch (model::roleOf(hwnd)) {
    case Role::Frame:
    case Role::Dialog:
    case Role::Alert: return kComponent | kWindow;
    case Role::PushButton: return kComponent | kAction;
    case Role::Label: return kComponent | kText;
    case Role::Text:
        return kComponent | kText | ((model::statesOf(hwnd) & model::kEditable) ? unsigned(kEditable) : 0u);
    case Role::List: return kComponent | kSelection;
    case Role::ComboBox: return kComponent | kAction | kSelection;
    default: return kComponent;
    }
}

AtkRole atkRole(Role role) {
    switch (role) {
    case Role::Frame: return ATK_ROLE_FRAME;
    case Role::Dialog: return ATK_ROLE_DIALOG;
    case Role::Alert: return ATK_ROLE_ALERT;
    case Role::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case Role::Label: return ATK_ROLE_LABEL;
    case Role::Text: return ATK_ROLE_TEXT;
    case Role::List: return ATK_ROLE_LIST;
    case Role::ListItem: return ATK_ROLE_LIST_ITEM;
    case Role::ComboBox: return ATK_ROLE_COMBO_BOX;
    default: return ATK_ROLE_UNKNOWN;
    }
}

AtkObject *makeObject(HWND hwnd, int item) {
    // The interfaces belong to the GType, so the type is chosen before the object exists and stays
    // as it is for the object's life. The object returns with one reference and in no table:
    // objectOf() leaves that reference to the table, refItem() gives it to the caller.
    auto *object = ATK_OBJECT(g_object_new(typeWith(interfacesOf(hwnd, item)), nullptr));
    Accessible *a = self(object);
    a->hwnd = hwnd;
    a->item = item;
    object->role = item >= 0 ? ATK_ROLE_LIST_ITEM : atkRole(model::roleOf(hwnd));
    // A window's focus is told by the bridge's own account (bridge.cpp).
    a->states = item >= 0 ? model::itemStates(hwnd, item) : model::statesOf(hwnd) & ~unsigned(model::kFocused);
    // What a client reads from now on, for the text changes it is told.
    if (ATK_IS_TEXT(object)) {
        // The text and caret are kept just for objects with the text interface; for others a->text
        // stays null, which is why refreshText() tests the interface first.
        a->text = new std::string(fromCodePage(model::textOf(hwnd)).utf8);
        // The model counts the caret in bytes of the code page, ATK in characters. After a single
        // two-byte character the caret is at byte 2 but at character 1.
        a->caret = fromCodePage(model::textOf(hwnd)).characterAt(model::caretOf(hwnd));
    }
    return object;
}

// An entry's object goes: the table forgets it, unless it was forgotten
// before (its entry moved) and another object has its place.
void itemFinalized(gpointer, GObject *where) {
    const Accessible *a = self(where);
    if (!a->defunct) tables().items.erase({a->hwnd, a->item});
}

// The user's states as ATK's.
AtkStateSet *stateSet(unsigned states, bool defunct) {
    AtkStateSet *set = atk_state_set_new();
    // A defunct object carries no other state, whatever bits were passed.
    if (defunct) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    // One bit may give several states: kEnabled stands twice, since ATK tells enabled and
    // sensitive apart.
    static const std::pair<unsigned, AtkStateType> kMap[] = {
        {model::kEnabled, ATK_STATE_ENABLED},
        {model::kEnabled, ATK_STATE_SENSITIVE},
        {model::kFocusable, ATK_STATE_FOCUSABLE},
        {model::kFocused, ATK_STATE_FOCUSED},
        {model::kSelectable, ATK_STATE_SELECTABLE},
        {model::kSelected, ATK_STATE_SELECTED},
        {model::kVisible, ATK_STATE_VISIBLE},
        {model::kShowing, ATK_STATE_SHOWING},
        {model::kReadOnly, ATK_STATE_READ_ONLY},
        {model::kMultiLine, ATK_STATE_MULTI_LINE},
        {model::kSingleLine, ATK_STATE_SINGLE_LINE},
        {model::kEditable, ATK_STATE_EDITABLE},
        {model::kDefault, ATK_STATE_DEFAULT},
        {model::kActive, ATK_STATE_ACTIVE},
        {model::kModal, ATK_STATE_MODAL},
        {model::kExpandable, ATK_STATE_EXPANDABLE},
        {model::kExpanded, ATK_STATE_EXPANDED},
    };
    for (const auto &[bit, state] : kMap)
        if (states & bit) atk_state_set_add_state(set, state);
    return set;
}

unsigned currentStates(const Accessible *a) {
    if (isRoot(a)) return 0;
    return isItem(a) ? model::itemStates(a->hwnd, a->item) : model::statesOf(a->hwnd);
}

// A window that is gone reads as an empty text, so the text methods find zero characters instead
// of asking the model about a dead handle.
Utf8Text textOf(const Accessible *a) { return fromCodePage(gone(a) ? std::string() : model::textOf(a->hwnd)); }

// ---- AtkObject ----------------------------------------------------------------------------

const gchar *getName(AtkObject *object) {
    // The name is rebuilt on each call and kept in the object, because ATK expects a pointer it
    // need not free. It holds until the next call for the same object; a gone object has an empty
    // name.
    Accessible *a = self(object);
    std::string bytes;
    if (isRoot(a))
        bytes = "ZELVANE";
    else if (!gone(a))
        bytes = isItem(a) ? model::itemText(a->hwnd, a->item) : model::nameOf(a->hwnd);
    *a->name = fromCodePage(bytes).utf8;
    return a->name->c_str();
}

AtkObject *getParent(AtkObject *object) {
    Accessible *a = self(object);
    if (isRoot(a)) return nullptr;
    // An entry looks its list up without making an object for it, so the answer is null once the
    // list has been forgotten. A window's parent, below, is made if need be. Both answers are
    // borrowed, as ATK expects of get_parent.
    if (isItem(a)) return existingObjectOf(a->hwnd);
    HWND parent = model::parentOf(a->hwnd);
    return parent ? objectOf(parent) : root();
}

std::vector<HWND> windowChildren(const Accessible *a) {
    if (isRoot(a)) return model::topLevels();
    if (gone(a) || isItem(a)) return {};
    return model::childrenOf(a->hwnd);
}

bool hasEntries(const Accessible *a) {
    const Role role = gone(a) || isItem(a) ? Role::None : model::roleOf(a->hwnd);
    return role == Role::List || role == Role::ComboBox;
}

// For a list or combo box the children are its entries, not its child windows. An open menu counts
// as one more child of the root: two top-level windows and a menu make 3.
gint getNChildren(AtkObject *object) {
    Accessible *a = self(object);
    if (hasEntries(a)) return model::itemCount(a->hwnd);
    const gint menu = isRoot(a) && menuObject() ? 1 : 0;
    return static_cast<gint>(windowChildren(a).size()) + menu;
}

AtkObject *refChild(AtkObject *object, gint i) {
    Accessible *a = self(object);
    if (i < 0) return nullptr;
    // The menu takes the index just past the top-level windows, so it moves no window's index:
    // with two windows it is child 2. The reference added is the caller's.
    if (isRoot(a) && menuObject() && i == static_cast<gint>(model::topLevels().size()))
        return ATK_OBJECT(g_object_ref(menuObject()));
    if (hasEntries(a)) return i < model::itemCount(a->hwnd) ? refItem(a->hwnd, i) : nullptr;
    const std::vector<HWND> children = windowChildren(a);
    if (static_cast<std::size_t>(i) >= children.size()) return nullptr;
    AtkObject *child = objectOf(children[static_cast<std::size_t>(i)]);
    return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// Looks through the same lists that refChild() indexes, so that a child's index leads back to the
// same child. A window missing from its parent's list answers -1.
gint getIndexInParent(AtkObject *object) {
    Accessible *a = self(object);
    if (isRoot(a)) return -1;
    if (isItem(a)) return a->item;
    HWND parent = model::parentOf(a->hwnd);
    const std::vector<HWND> siblings = parent ? model::childrenOf(parent) : model::topLevels();
    auto it = std::find(siblings.begin(), siblings.end(), a->hwnd);
    return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}

AtkStateSet *refStateSet(AtkObject *object) {
    Accessible *a = self(object);
    if (isRoot(a)) return atk_state_set_new();
    AtkStateSet *set = stateSet(gone(a) ? 0 : currentStates(a), gone(a));
    // A list makes its entries' objects only when asked: the bridge must
    // not walk them all into its cache.
    if (hasEntries(a)) atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
    // An entry's object is made for whoever asks and let go again.
    if (isItem(a)) atk_state_set_add_state(set, ATK_STATE_TRANSIENT);
    return set;
}

// A control and the label that names it point at each other.
AtkRelationSet *refRelationSet(AtkObject *object) {
    AtkRelationSet *set = atk_relation_set_new();
    Accessible *a = self(object);
    if (isRoot(a) || isItem(a) || gone(a)) return set;
    std::vector<HWND> targets;
    AtkRelationType type = ATK_RELATION_LABELLED_BY;
    // A window with a label gets LABELLED_BY and is not asked further; otherwise the windows it
    // labels, if there are some, get LABEL_FOR. With no targets the set stays empty.
    if (HWND label = model::labelOf(a->hwnd)) {
        targets.push_back(label);
    } else {
        targets = model::labelledBy(a->hwnd);
        type = ATK_RELATION_LABEL_FOR;
    }
    for (HWND target : targets)
        if (AtkObject *t = objectOf(target)) atk_relation_set_add_relation_by_type(set, type, t);
    return set;
}

AtkAttributeSet *getAttributes(AtkObject *object) {
    Accessible *a = self(object);
    if (isRoot(a) || isItem(a) || gone(a)) return nullptr;
    // The caller frees the set with atk_attribute_set_free(), which uses g_free(), so the node and
    // both strings must come from GLib's allocator.
    auto *attribute = static_cast<AtkAttribute *>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup("toolkit");
    attribute->value = g_strdup("ZELVANE");
    return g_slist_append(nullptr, attribute);
}

// ---- AtkComponent -------------------------------------------------------------------------

display::Rect screenExtents(const Accessible *a) {
    if (gone(a) || isRoot(a)) return {};
    return isItem(a) ? model::itemExtents(a->hwnd, a->item) : model::extentsOf(a->hwnd);
}

// The origin that `coords` measures from, on the screen.
void originFor(const Accessible *a, AtkCoordType coords, int &x, int &y) {
    x = y = 0;
    if (coords == ATK_XY_SCREEN || isRoot(a)) return;
    HWND frame = a->hwnd;
    // An entry's parent is the list, whose window the entry already carries in hwnd, so parentOf()
    // would go one level too far.
    if (coords == ATK_XY_PARENT && isItem(a)) {
        frame = a->hwnd;
    } else if (coords == ATK_XY_PARENT) {
        frame = model::parentOf(a->hwnd);
        // A top-level window's parent is the root, which has no place of its own, so the origin
        // stays at the screen's (0, 0).
        if (!frame) return;
    } else {
        // Window coordinates count from the outermost window: climb until a window has no parent.
        for (HWND up = model::parentOf(frame); up; up = model::parentOf(up)) frame = up;
    }
    const display::Rect r = model::extentsOf(frame);
    x = r.left;
    y = r.top;
}

void getExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height, AtkCoordType coords) {
    Accessible *a = self(component);
    // An empty rectangle answers position (-1, -1) and size 0 by 0, in whichever coordinates were
    // asked for. Otherwise the origin is taken off: a control at screen (130, 250) in a window at
    // (100, 200) answers (30, 50) in window coordinates.
    const display::Rect r = screenExtents(a);
    int ox = 0, oy = 0;
    originFor(a, coords, ox, oy);
    if (x) *x = r.empty() ? -1 : r.left - ox;
    if (y) *y = r.empty() ? -1 : r.top - oy;
    if (width) *width = r.empty() ? 0 : r.width();
    if (height) *height = r.empty() ? 0 : r.height();
}

AtkObject *refAccessibleAtPoint(AtkComponent *component, gint x, gint y, AtkCoordType coords) {
    Accessible *a = self(component);
    int ox = 0, oy = 0;
    originFor(a, coords, ox, oy);
    // The opposite of getExtents(): the origin is added, as the model's rectangles are on the
    // screen.
    const int sx = x + ox, sy = y + oy;
    if (hasEntries(a)) {
        // Starts at the first entry scrolled into view, with a negative answer raised to 0, so
        // that a long list is not walked from its top. The first entry with an empty rectangle
        // ends the search.
        for (int i = std::max(0, static_cast<int>(SendMessageA(a->hwnd, LB_GETTOPINDEX, 0, 0)));
             i < model::itemCount(a->hwnd); ++i) {
            const display::Rect r = model::itemExtents(a->hwnd, i);
            if (r.empty()) break;
            if (r.contains(sx, sy)) return refItem(a->hwnd, i);
        }
        return nullptr;
    }
    // The first child in the model's order that contains the point wins. The search goes one level
    // deep; a client asks the child in turn to go further.
    for (HWND child : windowChildren(a))
        if (model::extentsOf(child).contains(sx, sy)) {
            AtkObject *o = objectOf(child);
            return o ? ATK_OBJECT(g_object_ref(o)) : nullptr;
        }
    return nullptr;
}

gboolean grabFocus(AtkComponent *component) {
    Accessible *a = self(component);
    if (gone(a) || isItem(a) || !(model::statesOf(a->hwnd) & model::kFocusable)) return FALSE;
    SetFocus(a->hwnd);
    // SetFocus() can be refused, or a handler can move the focus on, so success is judged by where
    // the focus ended up.
    return GetFocus() == a->hwnd;
}

AtkLayer getLayer(AtkComponent *component) {
    Accessible *a = self(component);
    return !isItem(a) && !isRoot(a) && !model::parentOf(a->hwnd) ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void initComponent(gpointer iface, gpointer) {
    auto *c = static_cast<AtkComponentIface *>(iface);
    c->get_extents = getExtents;
    c->ref_accessible_at_point = refAccessibleAtPoint;
    c->grab_focus = grabFocus;
    c->get_layer = getLayer;
}

// ---- AtkAction ----------------------------------------------------------------------------

std::vector<std::string> actionsOf(const Accessible *a) {
    if (gone(a)) return {};
    if (isItem(a)) return {"click"};
    return model::actionsOf(a->hwnd);
}

gint getNActions(AtkAction *action) { return static_cast<gint>(actionsOf(self(action)).size()); }

gboolean doAction(AtkAction *action, gint i) {
    Accessible *a = self(action);
    // The index is checked against the same list that names the actions, so the model is not
    // handed one it did not offer.
    if (gone(a) || i < 0 || i >= getNActions(action)) return FALSE;
    return (isItem(a) ? model::activateItem(a->hwnd, a->item) : model::doAction(a->hwnd, i)) ? TRUE : FALSE;
}

const gchar *actionName(AtkAction *action, gint i) {
    const std::vector<std::string> names = actionsOf(self(action));
    if (i < 0 || static_cast<std::size_t>(i) >= names.size()) return nullptr;
    // Interned, so that the answer lives as long as the process.
    return g_intern_string(names[static_cast<std::size_t>(i)].c_str());
}

const gchar *actionKeyBinding(AtkAction *action, gint i) {
    Accessible *a = self(action);
    // The key belongs to the window's first action; later actions and entries have none.
    if (i != 0 || gone(a) || isItem(a)) return nullptr;
    const std::string key = model::keyBindingOf(a->hwnd);
    return key.empty() ? nullptr : g_intern_string(key.c_str());
}

void initAction(gpointer iface, gpointer) {
    auto *c = static_cast<AtkActionIface *>(iface);
    c->do_action = doAction;
    c->get_n_actions = getNActions;
    c->get_name = actionName;
    c->get_keybinding = actionKeyBinding;
}

// ---- AtkSelection -----------------------------------------------------------------------

gboolean addSelection(AtkSelection *selection, gint i) {
    Accessible *a = self(selection);
    return !gone(a) && model::selectItem(a->hwnd, i) ? TRUE : FALSE;
}
gboolean clearSelection(AtkSelection *selection) {
    Accessible *a = self(selection);
    return !gone(a) && model::clearSelection(a->hwnd) ? TRUE : FALSE;
}
AtkObject *refSelection(AtkSelection *selection, gint i) {
    Accessible *a = self(selection);
    // At most one entry is selected, so the selection has just position 0. The entry is named here
    // by its place in the list: with entry 4 selected, refSelection(0) gives entry 4, with a
    // reference for the caller.
    const int selected = gone(a) ? -1 : model::selectedItem(a->hwnd);
    return i == 0 && selected >= 0 ? refItem(a->hwnd, selected) : nullptr;
}
gint getSelectionCount(AtkSelection *selection) {
    Accessible *a = self(selection);
    return !gone(a) && model::selectedItem(a->hwnd) >= 0 ? 1 : 0;
}
gboolean isChildSelected(AtkSelection *selection, gint i) {
    Accessible *a = self(selection);
    // The test of i matters: the model answers a negative number when nothing is selected, and
    // without the test an i of -1 could match it.
    return !gone(a) && i >= 0 && model::selectedItem(a->hwnd) == i ? TRUE : FALSE;
}
gboolean removeSelection(AtkSelection *selection, gint i) {
    // Here i is a position within the selection, not an entry's index, so anything but 0 is
    // refused, and removing the one selected entry is the same as clearing.
    return i == 0 && getSelectionCount(selection) ? clearSelection(selection) : FALSE;
}

void initSelection(gpointer iface, gpointer) {
    auto *c = static_cast<AtkSelectionIface *>(iface);
    c->add_selection = addSelection;
    c->clear_selection = clearSelection;
    c->ref_selection = refSelection;
    c->get_selection_count = getSelectionCount;
    c->is_child_selected = isChildSelected;
    c->remove_selection = removeSelection;
}

// ---- AtkText --------------------------------------------------------------------------------

gchar *getText(AtkText *text, gint start, gint end) { return g_strdup(textOf(self(text)).slice(start, end).c_str()); }

gint getCharacterCount(AtkText *text) { return textOf(self(text)).characters(); }

gint getCaretOffset(AtkText *text) {
    Accessible *a = self(text);
    if (gone(a)) return 0;
    return textOf(a).characterAt(model::caretOf(a->hwnd));
}

gboolean setCaretOffset(AtkText *text, gint offset) {
    Accessible *a = self(text);
    if (gone(a)) return FALSE;
    // ATK counts in characters and the window in bytes of the code page, so the offset must be
    // turned before it reaches the model. An empty selection, with start and end alike, places the
    // caret.
    const int byte = textOf(a).byteAt(offset);
    return model::setSelection(a->hwnd, byte, byte) ? TRUE : FALSE;
}

gunichar getCharacterAtOffset(AtkText *text, gint offset) {
    const Utf8Text t = textOf(self(text));
    // Zero for an offset outside the text, the end included: in a text of 3 characters the last
    // valid offset is 2.
    if (offset < 0 || offset >= t.characters()) return 0;
    const std::string one = t.slice(offset, offset + 1);
    return g_utf8_get_char_validated(one.c_str(), static_cast<gssize>(one.size()));
}

gint getNSelections(AtkText *text) {
    Accessible *a = self(text);
    int start = 0, end = 0;
    return !gone(a) && model::selectionOf(a->hwnd, start, end) ? 1 : 0;
}

gchar *getSelection(AtkText *text, gint i, gint *start, gint *end) {
    Accessible *a = self(text);
    int from = 0, to = 0;
    // With no selection both ends are still set to 0, so that the caller does not read unset
    // numbers.
    if (i != 0 || gone(a) || !model::selectionOf(a->hwnd, from, to)) {
        *start = *end = 0;
        return nullptr;
    }
    // One copy of the text serves both conversions and the slice, so the offsets returned fit the
    // string returned.
    const Utf8Text t = textOf(a);
    *start = t.characterAt(from);
    *end = t.characterAt(to);
    return g_strdup(t.slice(*start, *end).c_str());
}

gboolean setSelection(AtkText *text, gint i, gint start, gint end) {
    Accessible *a = self(text);
    if (i != 0 || gone(a)) return FALSE;
    const Utf8Text t = textOf(a);
    return model::setSelection(a->hwnd, t.byteAt(start), t.byteAt(end)) ? TRUE : FALSE;
}
gboolean addSelectionText(AtkText *text, gint start, gint end) { return setSelection(text, 0, start, end); }
gboolean removeSelectionText(AtkText *text, gint i) {
    // Drops the selection by setting the caret to where it is already: start and end fall together
    // and the text stays.
    return i == 0 ? setCaretOffset(text, getCaretOffset(text)) : FALSE;
}

void getCharacterExtents(AtkText *text, gint offset, gint *x, gint *y, gint *width, gint *height, AtkCoordType coords) {
    Accessible *a = self(text);
    display::Rect r;
    if (!gone(a)) r = model::characterExtents(a->hwnd, textOf(a).byteAt(offset));
    int ox = 0, oy = 0;
    originFor(a, coords == ATK_XY_PARENT ? ATK_XY_WINDOW : coords, ox, oy);
    *x = r.empty() ? -1 : r.left - ox;
    *y = r.empty() ? -1 : r.top - oy;
    *width = r.width();
    *height = r.height();
}

bool isBlank(const std::string &c) { return c == " " || c == "\t" || c == "\r" || c == "\n"; }

// The piece of the text at `offset` that a granularity names: [start, end).
void pieceAt(const Utf8Text &t, AtkTextGranularity granularity, int offset, int &start, int &end) {
    const int n = t.characters();
    // An offset outside the text is brought to its nearest end. At n itself there is no character,
    // so the character piece is [n, n), an empty one.
    offset = std::clamp(offset, 0, n);
    auto at = [&](int i) { return t.slice(i, i + 1); };
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        start = offset;
        end = std::min(offset + 1, n);
        return;
    case ATK_TEXT_GRANULARITY_WORD:
        // A word and the blanks after it.
        start = offset;
        while (start > 0 && !isBlank(at(start - 1))) --start;
        // The two loops must run in this order: first to the word's end, then over the blanks. In
        // "one two" offset 1 gives [0, 4), "one " with its blank, and offset 5 gives [4, 7).
        // Offset 3, the blank, still belongs to "one ".
        end = offset;
        while (end < n && !isBlank(at(end))) ++end;
        while (end < n && isBlank(at(end))) ++end;
        return;
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
        // A line and its CR LF.
        start = offset;
        while (start > 0 && at(start - 1) != "\n") --start;
        // Stops on the LF and then steps over it, so the line break belongs to the line it ends:
        // in "ab\r\ncd" offset 2 gives [0, 4) and offset 4 gives [4, 6).
        end = offset;
        while (end < n && at(end) != "\n") ++end;
        if (end < n) ++end;
        return;
    // Other granularities, sentences among them, answer with the whole text.
    default:
        start = 0;
        end = n;
        return;
    }
}

gchar *getStringAtOffset(AtkText *text, gint offset, AtkTextGranularity granularity, gint *start, gint *end) {
    const Utf8Text t = textOf(self(text));
    int from = 0, to = 0;
    pieceAt(t, granularity, offset, from, to);
    *start = from;
    *end = to;
    return g_strdup(t.slice(from, to).c_str());
}

// The older boundary calls are served by the same pieces as getStringAtOffset(). Word start and
// word end give the same piece, as do the two line boundaries; what is left becomes a sentence,
// which pieceAt() answers with the whole text.
AtkTextGranularity granularityOf(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END: return ATK_TEXT_GRANULARITY_WORD;
    case ATK_TEXT_BOUNDARY_LINE_START:
    case ATK_TEXT_BOUNDARY_LINE_END: return ATK_TEXT_GRANULARITY_LINE;
    default: return ATK_TEXT_GRANULARITY_SENTENCE;
    }
}

gchar *getTextAtOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    return getStringAtOffset(text, offset, granularityOf(boundary), start, end);
}

gchar *getTextBeforeOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    const Utf8Text t = textOf(self(text));
    int from = 0, to = 0;
    pieceAt(t, granularityOf(boundary), offset, from, to);
    // No piece lies before the first one, so the answer is an empty string at 0. This also holds
    // for the boundaries that take the whole text as one piece.
    if (from == 0) {
        *start = *end = 0;
        return g_strdup("");
    }
    // The character just before this piece lies in the one wanted. In "one two" offset 5 is in [4,
    // 7), so the piece at 3 is asked for: [0, 4).
    return getStringAtOffset(text, from - 1, granularityOf(boundary), start, end);
}

gchar *getTextAfterOffset(AtkText *text, gint offset, AtkTextBoundary boundary, gint *start, gint *end) {
    const Utf8Text t = textOf(self(text));
    int from = 0, to = 0;
    pieceAt(t, granularityOf(boundary), offset, from, to);
    // Pieces are half-open, so `to` is the next piece's first character: in "one two" offset 1
    // ends at 4, which gives [4, 7). If it is the text's end nothing follows, and the answer is an
    // empty string there.
    if (to >= t.characters()) {
        *start = *end = t.characters();
        return g_strdup("");
    }
    return getStringAtOffset(text, to, granularityOf(boundary), start, end);
}

gint getOffsetAtPoint(AtkText *text, gint x, gint y, AtkCoordType coords) {
    Accessible *a = self(text);
    const Utf8Text t = textOf(a);
    // Asks the place of one character after another, and each question reads the window's text
    // again, so the cost grows quickly with the text's length.
    for (int i = 0; i < t.characters(); ++i) {
        gint cx = 0, cy = 0, cw = 0, ch = 0;
        getCharacterExtents(text, i, &cx, &cy, &cw, &ch, coords);
        // Right and bottom edges are left out, so a point on the border of two neighbours belongs
        // to the later one. A point on no character gives -1.
        if (x >= cx && x < cx + cw && y >= cy && y < cy + ch) return i;
    }
    return -1;
}

void initText(gpointer iface, gpointer) {
    auto *c = static_cast<AtkTextIface *>(iface);
    c->get_text = getText;
    c->get_character_count = getCharacterCount;
    c->get_caret_offset = getCaretOffset;
    c->set_caret_offset = setCaretOffset;
    c->get_character_at_offset = getCharacterAtOffset;
    c->get_n_selections = getNSelections;
    c->get_selection = getSelection;
    c->set_selection = setSelection;
    c->add_selection = addSelectionText;
    c->remove_selection = removeSelectionText;
    c->get_character_extents = getCharacterExtents;
    c->get_string_at_offset = getStringAtOffset;
    c->get_text_at_offset = getTextAtOffset;
    c->get_text_before_offset = getTextBeforeOffset;
    c->get_text_after_offset = getTextAfterOffset;
    c->get_offset_at_point = getOffsetAtPoint;
}

// ---- AtkEditableText -------------------------------------------------------------------

void replaceCharacters(Accessible *a, int start, int end, const char *utf8, int length) {
    if (gone(a)) return;
    // The offsets are characters of the text as it stands now, so it is read just before they are
    // turned into the window's bytes.
    const Utf8Text t = textOf(a);
    // A negative length means the string ends at its NUL; a null string inserts nothing, which
    // makes the call a deletion.
    const std::string_view inserted =
        utf8 ? std::string_view(utf8, length < 0 ? std::strlen(utf8) : static_cast<std::size_t>(length))
             : std::string_view();
    model::replaceText(a->hwnd, t.byteAt(start), t.byteAt(end), toCodePage(inserted, utf8CodePage()));
}

void setTextContents(AtkEditableText *text, const gchar *string) {
    // G_MAXINT stands for the end of the text, and counts on byteAt() to bring it down to the real
    // length.
    replaceCharacters(self(text), 0, G_MAXINT, string, -1);
}

void insertText(AtkEditableText *text, const gchar *string, gint length, gint *position) {
    // The same offset as start and end replaces nothing, so the string goes in between. The
    // position then moves by characters, not bytes: a two-byte UTF-8 letter moves it by 1.
    replaceCharacters(self(text), *position, *position, string, length);
    *position += static_cast<gint>(g_utf8_strlen(string, length));
}

void deleteText(AtkEditableText *text, gint start, gint end) {
    // A negative end means the end of the text, so (3, -1) on a text of 10 characters deletes from
    // 3 to 10.
    replaceCharacters(self(text), start, end < 0 ? getCharacterCount(ATK_TEXT(text)) : end, "", 0);
}

void initEditable(gpointer iface, gpointer) {
    auto *c = static_cast<AtkEditableTextIface *>(iface);
    c->set_text_contents = setTextContents;
    c->insert_text = insertText;
    c->delete_text = deleteText;
}

// ---- The types --------------------------------------------------------------------------

void instanceInit(GTypeInstance *instance, gpointer) {
    // GObject runs this for the subtypes of typeWith() too, before anything of their own. A null
    // window and item -1 describe the root, which root() leaves so; makeObject() fills them in for
    // the others.
    Accessible *a = self(instance);
    a->hwnd = nullptr;
    a->item = -1;
    a->defunct = false;
    a->states = 0;
    // The strings are pointers because no C++ constructor runs on the memory GObject allocates;
    // finalizeBase() deletes them.
    a->name = new std::string;
    a->text = nullptr;
    a->caret = 0;
}

GObjectClass *baseParentClass = nullptr;

void finalizeBase(GObject *object) {
    Accessible *a = self(object);
    delete a->name;
    delete a->text;
    baseParentClass->finalize(object);
}

void classInit(gpointer klass, gpointer) {
    // Runs for the base type and not again for its subtypes, which inherit the filled class,
    // finalizeBase() included. So this remains AtkObject's class, and finalizeBase() does not pass
    // on to itself.
    baseParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = finalizeBase;
    auto *c = ATK_OBJECT_CLASS(klass);
    c->get_name = getName;
    c->get_parent = getParent;
    c->get_n_children = getNChildren;
    c->ref_child = refChild;
    c->get_index_in_parent = getIndexInParent;
    c->ref_state_set = refStateSet;
    c->get_attributes = getAttributes;
    c->ref_relation_set = refRelationSet;
}

GType baseType() {
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(AtkObjectClass);
        info.class_init = classInit;
        info.instance_size = sizeof(Accessible);
        info.instance_init = instanceInit;
        return g_type_register_static(ATK_TYPE_OBJECT, "ZelvaneAccessible", &info, GTypeFlags(0));
    }();
    return type;
}

// A subtype of the base for each set of interfaces, made once.
GType typeWith(unsigned interfaces) {
    static std::map<unsigned, GType> types;
    auto found = types.find(interfaces);
    if (found != types.end()) return found->second;
    GTypeInfo info{};
    info.class_size = sizeof(AtkObjectClass);
    info.instance_size = sizeof(Accessible);
    // Type names must be unique in the process, and the set's number makes them so: component and
    // action give "ZelvaneAccessible3".
    const std::string name = "ZelvaneAccessible" + std::to_string(interfaces);
    GType type = g_type_register_static(baseType(), name.c_str(), &info, GTypeFlags(0));
    // AtkWindow consists of signals and has no methods to fill in, hence no init function.
    const std::pair<unsigned, std::pair<GType, GInterfaceInitFunc>> kInterfaces[] = {
        {kComponent, {ATK_TYPE_COMPONENT, initComponent}},   {kAction, {ATK_TYPE_ACTION, initAction}},
        {kSelection, {ATK_TYPE_SELECTION, initSelection}},   {kText, {ATK_TYPE_TEXT, initText}},
        {kEditable, {ATK_TYPE_EDITABLE_TEXT, initEditable}}, {kWindow, {ATK_TYPE_WINDOW, nullptr}},
    };
    // The interfaces must be added before the first object of the type is made, as GObject takes
    // none once the class is set up.
    for (const auto &[bit, iface] : kInterfaces) {
        if (!(interfaces & bit)) continue;
        GInterfaceInfo interfaceInfo{iface.second, nullptr, nullptr};
        g_type_add_interface_static(type, iface.first, &interfaceInfo);
    }
    types[interfaces] = type;
    return type;
}

}  // namespace

// ---- The table --------------------------------------------------------------------------

AtkObject *root() {
    // Made on first use, from the base type with no interfaces. The table keeps the reference and
    // callers borrow it.
    Tables &t = tables();
    if (!t.root) {
        t.root = ATK_OBJECT(g_object_new(baseType(), nullptr));
        t.root->role = ATK_ROLE_APPLICATION;
    }
    return t.root;
}

// Does not make an object, so a caller can tell whether a client could have met this window at
// all. The answer is borrowed.
AtkObject *existingObjectOf(HWND hwnd) {
    auto it = tables().windows.find(hwnd);
    return it == tables().windows.end() ? nullptr : it->second;
}

AtkObject *objectOf(HWND hwnd) {
    if (AtkObject *known = existingObjectOf(hwnd)) return known;
    // A destroyed window or one without a role gets no object, so callers must be ready for null.
    if (!IsWindow(hwnd) || model::roleOf(hwnd) == Role::None) return nullptr;
    AtkObject *object = makeObject(hwnd, -1);
    // The reference from makeObject() passes to the table, and forget() gives it up; the answer is
    // borrowed.
    tables().windows[hwnd] = object;
    return object;
}

AtkObject *refItem(HWND list, int index) {
    auto key = std::make_pair(list, index);
    auto it = tables().items.find(key);
    // While somebody holds an entry's object, whoever asks for the same entry gets that one, with
    // a reference of their own.
    if (it != tables().items.end()) return ATK_OBJECT(g_object_ref(it->second));
    AtkObject *object = makeObject(list, index);
    // An entry's object is made for whoever asks and lives as long as they
    // hold it: the bridge keeps what it hands out for a while, then lets go.
    tables().items[key] = object;
    // The table owns no reference, so without this call its pointer would outlast the object.
    g_object_weak_ref(G_OBJECT(object), itemFinalized, nullptr);
    return object;
}

void forgetItems(HWND list, int from) {
    auto &items = tables().items;
    // Entries before `from` keep their objects: with objects for 0, 2 and 5, a `from` of 2 drops
    // the last two. Nothing is unreferenced, since the table owns no reference to them; the
    // clients' references keep the objects alive, now defunct.
    for (auto it = items.lower_bound({list, std::max(from, 0)}); it != items.end() && it->first.first == list;) {
        Accessible *a = self(it->second);
        a->defunct = true;
        it = items.erase(it);
    }
}

void forget(HWND hwnd) {
    // The entries go first, as their objects name this window, and they may exist even if the list
    // itself has no object.
    forgetItems(hwnd, 0);
    auto it = tables().windows.find(hwnd);
    if (it == tables().windows.end()) return;
    AtkObject *object = it->second;
    // Out of the table before the signal, so that a handler looking the window up does not find
    // the dying object. The table's reference is dropped last, as the signal needs the object
    // alive.
    tables().windows.erase(it);
    self(object)->defunct = true;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
}

void refreshStates(Accessible *a) {
    if (gone(a)) return;
    // A window's focus is told by the bridge's own account of it; an
    // entry's goes with its list's.
    const unsigned focus = isItem(a) ? 0u : unsigned(model::kFocused);
    // For a window the focus bit is carried over from the stored states, so it cannot differ here
    // and no focus change is told. For an entry the mask is 0 and its focus is compared like the
    // rest.
    const unsigned now = (currentStates(a) & ~focus) | (a->states & focus), before = a->states;
    // Stored before the signals, so that a handler that refreshes the same object again finds no
    // change to repeat.
    a->states = now;
    if (now == before) return;
    static const std::pair<unsigned, AtkStateType> kTold[] = {
        {model::kEnabled, ATK_STATE_ENABLED},    {model::kEnabled, ATK_STATE_SENSITIVE},
        {model::kSelected, ATK_STATE_SELECTED},  {model::kVisible, ATK_STATE_VISIBLE},
        {model::kShowing, ATK_STATE_SHOWING},    {model::kDefault, ATK_STATE_DEFAULT},
        {model::kActive, ATK_STATE_ACTIVE},      {model::kExpanded, ATK_STATE_EXPANDED},
        {model::kReadOnly, ATK_STATE_READ_ONLY}, {model::kEditable, ATK_STATE_EDITABLE},
        {model::kFocused, ATK_STATE_FOCUSED},
    };
    // Losses before gains, so that a reader hears the old focus go first.
    for (bool gained : {false, true})
        for (const auto &[bit, state] : kTold)
            if (((before ^ now) & bit) && ((now & bit) != 0) == gained)
                atk_object_notify_state_change(ATK_OBJECT(a), state, gained);
}

void refreshItemStates(HWND list) {
    // Handlers of the signals may make or drop entries and so change the table. Holding a
    // reference to each object first keeps both this walk and the objects valid.
    std::vector<AtkObject *> items;
    for (auto it = tables().items.lower_bound({list, 0}); it != tables().items.end() && it->first.first == list; ++it)
        items.push_back(ATK_OBJECT(g_object_ref(it->second)));
    for (AtkObject *item : items) {
        refreshStates(self(item));
        g_object_unref(item);
    }
}

void refreshText(Accessible *a) {
    if (gone(a) || isItem(a) || !ATK_IS_TEXT(a)) return;
    const std::string now = textOf(a).utf8;
    if (*a->text != now) {
        const std::string &was = *a->text;
        // The part that changed, between what both keep alike at the ends.
        std::size_t head = 0;
        while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
        while (head > 0 && (static_cast<unsigned char>(was[head]) & 0xC0) == 0x80) --head;
        // The tail may not reach back into the head: from "aa" to "aaa" the head is 2, which
        // leaves no room for a tail, so one "a" is inserted at 2. Without the limits the same
        // letters would count twice.
        std::size_t tail = 0;
        while (tail < was.size() - head && tail < now.size() - head &&
               was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        while (tail > 0 && (static_cast<unsigned char>(was[was.size() - tail]) & 0xC0) == 0x80) --tail;
        // The bytes before `head` are alike in both texts, so one character offset serves the
        // removal and the insertion. From "abcd" to "abXcd" head and tail are both 2: nothing is
        // removed and "X" is inserted at 2.
        const gint at = static_cast<gint>(g_utf8_strlen(was.c_str(), static_cast<gssize>(head)));
        // `was` refers to the stored string itself, so both pieces must be copied out before the
        // new text is stored. Head and tail were first moved back to character borders, as two
        // letters may share a byte: "é" and "è" begin alike in UTF-8, and half a letter must not
        // go out in a signal.
        const std::string removed = was.substr(head, was.size() - head - tail);
        const std::string inserted = now.substr(head, now.size() - head - tail);
        *a->text = now;
        // Removal before insertion: the insertion's offset is right for a client that has already
        // taken the old piece out.
        if (!removed.empty())
            g_signal_emit_by_name(a, "text-remove", at, static_cast<gint>(g_utf8_strlen(removed.c_str(), -1)),
                                  removed.c_str());
        if (!inserted.empty())
            g_signal_emit_by_name(a, "text-insert", at, static_cast<gint>(g_utf8_strlen(inserted.c_str(), -1)),
                                  inserted.c_str());
    }
    // Compared after the text signals, so that a client hears of the new text before a caret
    // offset that may lie in it.
    const gint caret = getCaretOffset(ATK_TEXT(a));
    if (caret != a->caret) {
        a->caret = caret;
        // A label's caret is recorded as well but not announced.
        if (model::roleOf(a->hwnd) == Role::Text) g_signal_emit_by_name(a, "text-caret-moved", caret);
    }
}

// Counts the entries whose objects a client still holds and that have not been forgotten.
std::size_t itemObjects() { return tables().items.size(); }

void notifyName(AtkObject *object) {
    // ATK passes a change of this GObject property on to clients. A null object is accepted, so
    // the answer of existingObjectOf() can be given directly.
    if (object) g_object_notify(G_OBJECT(object), "accessible-name");
}

}  // namespace accessibility
