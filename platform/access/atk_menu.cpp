// atk_menu.cpp: the open popup menu as ATK objects (atk_objects.h): a menu
// of the application, with its items, each pressed as a click would.
#include <string>
#include <vector>

#include "atk_objects.h"
#include "code_page_text.h"
#include "user/accessible.h"

namespace accessibility {

namespace model = user::access;

namespace {

// Keeps an index, not a copy of the item, so that name, states and place are read from the open
// menu when a client asks. The AtkObject stands first because GObject hands out a pointer to the
// start of the instance, which self() casts back to this struct. openMenuObjects() makes the menu
// and its items together; forgetMenuObjects() marks them defunct, after which itemOf() finds
// nothing for an object that a client still holds.
struct MenuAccessible {
    AtkObject parent;
    int index;  // the item's, or -1 for the menu itself
    bool defunct;
    // A pointer, because GObject allocates the instance as zeroed memory and runs no C++
    // constructor: instanceInit() makes the string and finalize() deletes it.
    std::string *name;
};

// The table owns one reference to the menu and one to each item; items[i] stands for item i of the
// model's menu.
struct OpenMenuObjects {
    AtkObject *menu = nullptr;
    std::vector<AtkObject *> items;
};
OpenMenuObjects &objects() {
    static OpenMenuObjects o;
    return o;
}

MenuAccessible *self(gpointer object) { return reinterpret_cast<MenuAccessible *>(object); }

// Null means the menu itself (index -1), a defunct object, no open menu or an index past the
// items; the answer does not tell these apart.
const model::OpenMenu::Item *itemOf(const MenuAccessible *a) {
    const model::OpenMenu *menu = model::openMenu();
    if (a->defunct || !menu || a->index < 0 || a->index >= static_cast<int>(menu->items.size())) return nullptr;
    return &menu->items[static_cast<std::size_t>(a->index)];
}

// ---- AtkObject --------------------------------------------------------------------------------

const gchar *getName(AtkObject *object) {
    // The string stays in the object, as the caller gets a bare pointer and does not free it; the
    // next call for the same object replaces it. The menu itself has no item and so an empty name.
    const model::OpenMenu::Item *item = itemOf(self(object));
    *self(object)->name = item ? fromCodePage(item->name).utf8 : std::string();
    return self(object)->name->c_str();
}

AtkObject *getParent(AtkObject *object) { return self(object)->index < 0 ? root() : objects().menu; }

gint getNChildren(AtkObject *object) { return self(object)->index < 0 ? static_cast<gint>(objects().items.size()) : 0; }

AtkObject *refChild(AtkObject *object, gint i) {
    if (self(object)->index >= 0 || i < 0 || i >= static_cast<gint>(objects().items.size())) return nullptr;
    // The caller gets a reference of its own, beside the table's.
    return ATK_OBJECT(g_object_ref(objects().items[static_cast<std::size_t>(i)]));
}

// The menu follows the top-level windows among the root's children, and must match how the root
// counts them in atk_objects.cpp: with two windows, the menu is child 2.
gint getIndexInParent(AtkObject *object) {
    return self(object)->index >= 0 ? self(object)->index : static_cast<gint>(model::topLevels().size());
}

AtkStateSet *refStateSet(AtkObject *object) {
    AtkStateSet *set = atk_state_set_new();
    MenuAccessible *a = self(object);
    const model::OpenMenu *menu = model::openMenu();
    if (a->defunct || !menu) {
        atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    for (AtkStateType s : {ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) atk_state_set_add_state(set, s);
    const model::OpenMenu::Item *item = itemOf(a);
    if (a->index < 0 || (item && !item->grayed)) {
        atk_state_set_add_state(set, ATK_STATE_ENABLED);
        atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
    }
    // A separator is shown but can be neither selected nor focused, so a highlight on its index
    // adds no state.
    if (item && !item->separator) {
        atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
        atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
        if (menu->highlight == a->index) {
            for (AtkStateType s : {ATK_STATE_FOCUSED, ATK_STATE_SELECTED, ATK_STATE_ARMED})
                atk_state_set_add_state(set, s);
        }
    }
    return set;
}

// ---- AtkComponent -------------------------------------------------------------------------------

void getExtents(AtkComponent *component, gint *x, gint *y, gint *width, gint *height, AtkCoordType coords) {
    MenuAccessible *a = self(component);
    const model::OpenMenu *menu = model::openMenu();
    const model::OpenMenu::Item *item = itemOf(a);
    display::Rect r = item ? item->onScreen : (menu && !a->defunct ? menu->onScreen : display::Rect{});
    // Other coordinates are measured from the menu's top left corner: with the menu at (100, 200),
    // an item at (102, 222) answers (2, 22). The menu itself answers (0, 0) and its size.
    if (coords != ATK_XY_SCREEN && menu && item)
        r = {r.left - menu->onScreen.left, r.top - menu->onScreen.top, r.right - menu->onScreen.left,
             r.bottom - menu->onScreen.top};
    else if (coords != ATK_XY_SCREEN)
        r = {0, 0, r.width(), r.height()};
    *x = r.left;
    *y = r.top;
    *width = r.width();
    *height = r.height();
}

AtkLayer getLayer(AtkComponent *) { return ATK_LAYER_POPUP; }

void initComponent(gpointer iface, gpointer) {
    auto *c = static_cast<AtkComponentIface *>(iface);
    c->get_extents = getExtents;
    c->get_layer = getLayer;
}

// ---- AtkAction ----------------------------------------------------------------------------------

gint getNActions(AtkAction *action) {
    const model::OpenMenu::Item *item = itemOf(self(action));
    return item && !item->separator ? 1 : 0;
}
gboolean doAction(AtkAction *action, gint i) {
    return i == 0 && model::chooseMenuItem(self(action)->index) ? TRUE : FALSE;
}
const gchar *actionName(AtkAction *action, gint i) { return i == 0 && getNActions(action) ? "click" : nullptr; }
const gchar *actionKeyBinding(AtkAction *action, gint i) {
    const model::OpenMenu::Item *item = itemOf(self(action));
    // Interned, since the key's own string belongs to a menu that may close while the caller still
    // holds the pointer.
    return i == 0 && item && !item->key.empty() ? g_intern_string(item->key.c_str()) : nullptr;
}

void initAction(gpointer iface, gpointer) {
    auto *c = static_cast<AtkActionIface *>(iface);
    c->do_action = doAction;
    c->get_n_actions = getNActions;
    c->get_name = actionName;
    c->get_keybinding = actionKeyBinding;
}

// ---- The types --------------------------------------------------------------------------------

GObjectClass *parentClass = nullptr;

void finalize(GObject *object) {
    delete self(object)->name;
    parentClass->finalize(object);
}

void instanceInit(GTypeInstance *instance, gpointer) {
    MenuAccessible *a = self(instance);
    a->index = -1;
    a->defunct = false;
    a->name = new std::string;
}

void classInit(gpointer klass, gpointer) {
    // Kept for finalize(), which must pass on to AtkObject's own finalize once the name is
    // deleted.
    parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = finalize;
    auto *c = ATK_OBJECT_CLASS(klass);
    c->get_name = getName;
    c->get_parent = getParent;
    c->get_n_children = getNChildren;
    c->ref_child = refChild;
    c->get_index_in_parent = getIndexInParent;
    c->ref_state_set = refStateSet;
}

GType menuType() {
    // The static makes the registration run once, as GObject refuses a second type of the same
    // name. The interfaces are added here, before the first object is made and the class set up.
    static GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(AtkObjectClass);
        info.class_init = classInit;
        info.instance_size = sizeof(MenuAccessible);
        info.instance_init = instanceInit;
        GType t = g_type_register_static(ATK_TYPE_OBJECT, "ZelvaneMenuAccessible", &info, GTypeFlags(0));
        GInterfaceInfo component{initComponent, nullptr, nullptr}, action{initAction, nullptr, nullptr};
        g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
        g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
        return t;
    }();
    return type;
}

AtkObject *makeMenuObject(int index, AtkRole role) {
    auto *object = ATK_OBJECT(g_object_new(menuType(), nullptr));
    self(object)->index = index;
    object->role = role;
    return object;
}

}  // namespace

AtkObject *menuObject() { return objects().menu; }

// The answer is borrowed: the table's reference lasts until forgetMenuObjects(), and whoever keeps
// the object longer must take one. With no menu open the old objects still go, and the answer is
// null.
AtkObject *openMenuObjects() {
    forgetMenuObjects();
    const model::OpenMenu *menu = model::openMenu();
    if (!menu) return nullptr;
    OpenMenuObjects &o = objects();
    o.menu = makeMenuObject(-1, ATK_ROLE_MENU);
    for (int i = 0; i < static_cast<int>(menu->items.size()); ++i)
        o.items.push_back(makeMenuObject(
            i, menu->items[static_cast<std::size_t>(i)].separator ? ATK_ROLE_SEPARATOR : ATK_ROLE_MENU_ITEM));
    return o.menu;
}

AtkObject *menuItemObject(int index) {
    const auto &items = objects().items;
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
}

void forgetMenuObjects() {
    OpenMenuObjects &o = objects();
    for (AtkObject *item : o.items) {
        // Marked before the reference is dropped, since the object may be freed by that; if a
        // client holds it, its states read defunct even after another menu opens.
        self(item)->defunct = true;
        g_object_unref(item);
    }
    o.items.clear();
    if (o.menu) {
        self(o.menu)->defunct = true;
        g_object_unref(o.menu);
        o.menu = nullptr;
    }
}

}  // namespace accessibility
