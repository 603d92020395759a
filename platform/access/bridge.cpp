// bridge.cpp: the AT-SPI bridge over our ATK objects, the module that
// access_loader.cpp loads (see access.h). ATK's
// global hooks are answered here (the root, the toolkit's name, the event
// listeners the bridge asks for), the layer's changes are queued as they
// happen and told to the bridge before the next wait, and the bridge's
// main context is served from the display's wait for input.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "atk_objects.h"
#include "code_page_text.h"
#include <atk-bridge.h>
#include "display/display.h"
#include "user/accessible.h"

namespace accessibility {

namespace model = user::access;
using model::Change;
using model::Role;

namespace {

// ---- ATK's global hooks -------------------------------------------------------------------

struct EventHook {
    guint signal;
    gulong hook;
};
std::map<guint, EventHook> &eventHooks() {
    static std::map<guint, EventHook> hooks;
    return hooks;
}

// "Toolkit:AtkType:signal", as the bridge names the signals it listens to:
// an emission hook on that signal of that type. The old two-part names
// ("window:create") are refused, and the bridge asks again by the new.
guint addGlobalEventListener(GSignalEmissionHook listener, const gchar *eventType) {
    gchar **parts = g_strsplit(eventType, ":", 3);
    guint id = 0;
    if (g_strv_length(parts) == 3) {
        const GType type = g_type_from_name(parts[1]);
        if (type) {
            // The signal is only known once the type's class or interface is.
            gpointer klass = G_TYPE_IS_INTERFACE(type) ? g_type_default_interface_ref(type) : g_type_class_ref(type);
            const guint signal = g_signal_lookup(parts[2], type);
            if (signal) {
                static guint lastId = 0;
                id = ++lastId;
                const gulong hook = g_signal_add_emission_hook(signal, 0, listener, g_strdup(eventType), g_free);
                eventHooks()[id] = {signal, hook};
            }
            (void)klass;
        }
    }
    g_strfreev(parts);
    return id;
}

void removeGlobalEventListener(guint id) {
    auto it = eventHooks().find(id);
    if (it == eventHooks().end()) return;
    g_signal_remove_emission_hook(it->second.signal, it->second.hook);
    eventHooks().erase(it);
}

// ---- Keys, which a screen reader hears first ---------------------------------------------------

struct KeyListener {
    AtkKeySnoopFunc listener;
    gpointer data;
};
std::map<guint, KeyListener> &keyListeners() {
    static std::map<guint, KeyListener> listeners;
    return listeners;
}

guint addKeyEventListener(AtkKeySnoopFunc listener, gpointer data) {
    static guint lastId = 0;
    keyListeners()[++lastId] = {listener, data};
    return lastId;
}

void removeKeyEventListener(guint id) { keyListeners().erase(id); }

// The key as the desktop's toolkits tell it: X's keysym and key code, and
// its modifiers in X's bits (Shift 1, Control 4, Mod1 8).
bool keptByListeners(const display::Event &e) {
    if (keyListeners().empty()) return false;
    const std::string_view typed = e.ch() >= 0x20 && e.ch() != 0x7F ? e.typed() : std::string_view();
    const std::string text = fromCodePage(typed).utf8;
    AtkKeyEventStruct key{};
    key.type = e.kind == display::Event::Kind::KeyDown ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    key.state = (e.shift ? 1u : 0u) | (e.ctrl ? 4u : 0u) | (e.alt ? 8u : 0u);
    key.keyval = e.keysym;
    key.length = static_cast<gint>(text.size());
    key.string = const_cast<gchar *>(text.c_str());
    key.keycode = static_cast<guint16>(e.keycode);
    key.timestamp = e.time;
    bool kept = false;
    // A copy: a listener may go while it hears.
    const std::map<guint, KeyListener> listeners = keyListeners();
    for (const auto &[id, l] : listeners) kept = l.listener(&key, l.data) || kept;
    return kept;
}

AtkObject *getRoot() { return root(); }
const gchar *toolkitName() { return "ZELVANE"; }
const gchar *toolkitVersion() { return "3.0"; }

void answerAtksHooks() {
    auto *util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->add_global_event_listener = addGlobalEventListener;
    util->remove_global_event_listener = removeGlobalEventListener;
    util->add_key_event_listener = addKeyEventListener;
    util->remove_key_event_listener = removeKeyEventListener;
    util->get_root = getRoot;
    util->get_toolkit_name = toolkitName;
    util->get_toolkit_version = toolkitVersion;
}

// ---- The layer's changes ------------------------------------------------------------------

struct Pending {
    Change change;
    HWND hwnd;
    int index;
    HWND parent;  // where it was in the tree when it changed (it may be gone when told)
};
std::vector<Pending> &pending() {
    static std::vector<Pending> queue;
    return queue;
}

// Kept for the next wait: a window procedure is running, and the client
// must hear of a state that is whole.
void noteChange(Change change, HWND hwnd, int index) {
    std::vector<Pending> &queue = pending();
    // The same change twice is told once; a menu's highlight is told each
    // time it moves, since the last move is where it is.
    for (const Pending &p : queue)
        if (change != Change::MenuHighlight && p.change == change && p.hwnd == hwnd && p.index == index) return;
    queue.push_back({change, hwnd, index, model::parentOf(hwnd)});
}

Accessible *known(HWND hwnd) { return reinterpret_cast<Accessible *>(existingObjectOf(hwnd)); }

AtkObject *parentObject(const Pending &p) {
    if (!p.parent) return root();
    return existingObjectOf(p.parent);
}

int indexAmong(const std::vector<HWND> &siblings, HWND hwnd) {
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == hwnd) return static_cast<int>(i);
    return -1;
}

// A window came into the tree or left it.
void tellShown(const Pending &p, bool shown) {
    AtkObject *object = shown ? objectOf(p.hwnd) : existingObjectOf(p.hwnd);
    AtkObject *parent = parentObject(p);
    if (!object || !parent) return;
    const std::vector<HWND> siblings = p.parent ? model::childrenOf(p.parent) : model::topLevels();
    g_signal_emit_by_name(parent, shown ? "children-changed::add" : "children-changed::remove",
                          indexAmong(siblings, p.hwnd), object);
    if (!p.parent) g_signal_emit_by_name(object, shown ? "create" : "destroy");
    refreshStates(reinterpret_cast<Accessible *>(object));
}

// A label's text is also the name of the list or edit after it.
void tellLabelled(HWND label) {
    HWND parent = model::parentOf(label);
    if (!parent) return;
    const std::vector<HWND> children = model::childrenOf(parent);
    const int at = indexAmong(children, label);
    if (at < 0 || at + 1 >= static_cast<int>(children.size())) return;
    notifyName(existingObjectOf(children[static_cast<std::size_t>(at + 1)]));
}

void tellText(const Pending &p) {
    Accessible *a = known(p.hwnd);
    if (!a) return;
    const Role role = model::roleOf(p.hwnd);
    if (role == Role::Text || role == Role::Label) refreshText(a);
    if (role == Role::Label) {
        notifyName(ATK_OBJECT(a));
        tellLabelled(p.hwnd);
    }
    if (!model::parentOf(p.hwnd)) notifyName(ATK_OBJECT(a));
}

void tellSelection(const Pending &p) {
    Accessible *a = known(p.hwnd);
    if (!a || !ATK_IS_SELECTION(a)) return;
    refreshItemStates(p.hwnd);
    g_signal_emit_by_name(a, "selection-changed");
    const int selected = model::selectedItem(p.hwnd);
    if (selected >= 0 && GetFocus() == p.hwnd) {
        AtkObject *item = refItem(p.hwnd, selected);
        g_signal_emit_by_name(a, "active-descendant-changed", item);
        g_object_unref(item);
    }
}

void tellItems(const Pending &p, bool added) {
    Accessible *a = known(p.hwnd);
    if (!a) return;
    forgetItems(p.hwnd, p.index);
    if (p.index < 0) {
        // All gone at once: the client reads the list anew.
        g_signal_emit_by_name(a, "visible-data-changed");
        return;
    }
    AtkObject *item = refItem(p.hwnd, p.index);
    if (!added) reinterpret_cast<Accessible *>(item)->defunct = true;
    g_signal_emit_by_name(a, added ? "children-changed::add" : "children-changed::remove", p.index, item);
    g_object_unref(item);
    if (!added) forgetItems(p.hwnd, p.index);
}

// The focus as last told, whatever objects clients made meanwhile (a new
// dialog's controls are made by the bridge as the dialog appears, already
// focused): the reader follows this.
HWND toldFocus = nullptr;

void tellFocus() {
    HWND now = GetFocus();
    if (now == toldFocus) return;
    if (Accessible *was = known(toldFocus)) {
        was->states &= ~model::kFocused;
        atk_object_notify_state_change(ATK_OBJECT(was), ATK_STATE_FOCUSED, FALSE);
    }
    toldFocus = now;
    if (auto *a = reinterpret_cast<Accessible *>(objectOf(now))) {
        a->states |= model::kFocused;
        atk_object_notify_state_change(ATK_OBJECT(a), ATK_STATE_FOCUSED, TRUE);
    }
}

void tellStates(const Pending &p) {
    if (Accessible *a = known(p.hwnd)) refreshStates(a);
    // A window disabled by a modal box takes its controls with it.
    if (p.change == Change::State && !model::parentOf(p.hwnd))
        for (HWND child : model::childrenOf(p.hwnd))
            if (Accessible *c = known(child)) refreshStates(c);
    const Role role = model::roleOf(p.hwnd);
    if (role == Role::List || role == Role::ComboBox) refreshItemStates(p.hwnd);
    if (p.change == Change::Focus) tellFocus();
}

// A popup menu opened, closed, or its highlight moved: the reader follows
// the highlighted item as the focus.
void tellMenu(const Pending &p) {
    static int focused = -1;
    if (p.change == Change::MenuOpened) {
        focused = -1;
        if (AtkObject *menu = openMenuObjects())
            g_signal_emit_by_name(root(), "children-changed::add", static_cast<gint>(model::topLevels().size()), menu);
        return;
    }
    if (p.change == Change::MenuClosed) {
        if (AtkObject *menu = menuObject()) {
            g_signal_emit_by_name(root(), "children-changed::remove", static_cast<gint>(model::topLevels().size()),
                                  menu);
            forgetMenuObjects();
        }
        return;
    }
    if (AtkObject *was = menuItemObject(focused)) atk_object_notify_state_change(was, ATK_STATE_FOCUSED, FALSE);
    focused = p.index;
    if (AtkObject *now = menuItemObject(focused)) {
        atk_object_notify_state_change(now, ATK_STATE_SELECTED, TRUE);
        atk_object_notify_state_change(now, ATK_STATE_FOCUSED, TRUE);
    }
}

void tell(const Pending &p) {
    switch (p.change) {
    case Change::Focus:
    case Change::State: tellStates(p); return;
    case Change::Activated:
    case Change::Deactivated:
        if (AtkObject *object = objectOf(p.hwnd)) {
            g_signal_emit_by_name(object, p.change == Change::Activated ? "activate" : "deactivate");
            refreshStates(reinterpret_cast<Accessible *>(object));
        }
        return;
    case Change::Shown: tellShown(p, true); return;
    case Change::Hidden: tellShown(p, false); return;
    case Change::Destroyed:
        if (existingObjectOf(p.hwnd)) {
            if (!p.parent) tellShown(p, false);
            forget(p.hwnd);
        }
        return;
    case Change::Text: tellText(p); return;
    case Change::Selection: tellSelection(p); return;
    case Change::ItemAdded: tellItems(p, true); return;
    case Change::ItemRemoved: tellItems(p, false); return;
    case Change::MenuOpened:
    case Change::MenuClosed:
    case Change::MenuHighlight: tellMenu(p); return;
    }
}

// Everything queued since the last wait, in the order it happened.
void tellAll() {
    std::vector<Pending> queue;
    queue.swap(pending());
    for (const Pending &p : queue) tell(p);
}

// ---- The wait -------------------------------------------------------------------------------

class BridgeWait final : public display::WaitSource {
public:
    // ATK's hooks answered, the root made and the bridge registered with the
    // accessibility bus; false when the bridge cannot start.
    bool start() {
        g_set_prgname("ZELVANE");
        answerAtksHooks();
        root();
        if (!g_main_context_acquire(g_main_context_default())) return false;
        if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return false;
        model::setListener(noteChange);
        model::setKeyFilter(keptByListeners);
        started = std::chrono::steady_clock::now();
        return true;
    }

    void watch(std::vector<display::WaitFd> &fds, int &timeoutMs) override {
        if (!greeted && std::chrono::steady_clock::now() - started > kGreetingDelay) greet();
        tellAll();
        GMainContext *context = g_main_context_default();
        g_main_context_prepare(context, &priority);
        gint timeout = -1;
        polls.resize(8);
        gint n = 0;
        while ((n = g_main_context_query(context, priority, &timeout, polls.data(), static_cast<gint>(polls.size()))) >
               static_cast<gint>(polls.size()))
            polls.resize(static_cast<std::size_t>(n));
        polls.resize(static_cast<std::size_t>(n));
        for (const GPollFD &p : polls)
            fds.push_back({p.fd, (p.events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) != 0, (p.events & G_IO_OUT) != 0});
        timeoutMs = timeout;
        if (!greeted) {
            // Woken for the greeting, should nothing else come first.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + kGreetingDelay -
                                                                                    std::chrono::steady_clock::now());
            const int wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)) + 1;
            timeoutMs = timeoutMs < 0 ? wait : std::min(timeoutMs, wait);
        }
        prepared = true;
    }

    bool serve() override {
        if (!prepared) return false;
        prepared = false;
        // What is ready now: the wait has ended, so none of this blocks.
        std::vector<pollfd> ready;
        for (const GPollFD &p : polls) ready.push_back({p.fd, static_cast<short>(p.events), 0});
        if (!ready.empty()) poll(ready.data(), ready.size(), 0);
        for (std::size_t i = 0; i < polls.size(); ++i) polls[i].revents = static_cast<gushort>(ready[i].revents);
        GMainContext *context = g_main_context_default();
        if (!g_main_context_check(context, priority, polls.data(), static_cast<gint>(polls.size()))) return false;
        g_main_context_dispatch(context);
        // The layer's loop looks again only for what an action posted: a
        // loop of its own over the input (a popup menu's) takes an early
        // return for the end of its input.
        return model::takePosted();
    }

private:
    // The window and the focus the reader comes to, told once the bridge
    // has heard from the registry which events are listened to (it asks as
    // it starts): those told before would go nowhere.
    static constexpr auto kGreetingDelay = std::chrono::milliseconds(300);
    void greet() {
        greeted = true;
        for (HWND top : model::topLevels())
            if (model::statesOf(top) & model::kActive) noteChange(Change::Activated, top, -1);
        noteChange(Change::Focus, GetFocus(), -1);
    }

    bool greeted = false;
    std::chrono::steady_clock::time_point started;
    bool prepared = false;
    gint priority = 0;
    std::vector<GPollFD> polls;
};

}  // namespace

}  // namespace accessibility

// The module's one entry, which the program's loader looks up by name.
extern "C" display::WaitSource *ZelvaneAccessibilityStart() {
    static accessibility::BridgeWait wait;
    static const bool started = wait.start();
    return started ? &wait : nullptr;
}
