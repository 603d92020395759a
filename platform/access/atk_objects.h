// atk_objects.h: the layer's accessibility model (user/accessible.h) as ATK
// objects. One object per window, made when a client first asks and kept
// until the window goes; an entry of a list is an object only while someone
// holds it. The application itself is the root.
#pragma once

#include <cstddef>
#include <string>

// Before ATK's headers: GLib keeps the TRUE and FALSE it finds.
#include <win32.h>

#include <atk/atk.h>

namespace accessibility {

struct Accessible {
    AtkObject parent;
    HWND hwnd;          // the window, or the list the entry is of; NULL for the application
    int item;           // the entry's index, or -1 for the window itself
    bool defunct;       // the window has gone, or the entry moved
    unsigned states;    // as last told (user::access::State bits)
    std::string *name;  // get_name's answer, kept until the next
    std::string *text;  // the text as last told (UTF-8), for text changes
    int caret;
};

// The application: the root of the tree, named after the program.
AtkObject *root();
// The window's object (made now if need be; the table keeps it); nullptr
// for a window an assistive technology does not see.
AtkObject *objectOf(HWND hwnd);
// The object of a window that has one already, else nullptr.
AtkObject *existingObjectOf(HWND hwnd);
// A new reference to an entry's object.
AtkObject *refItem(HWND list, int index);
// The window is gone: its object is told so and let go.
void forget(HWND hwnd);
// The entries' objects of a list, from `from` on, no longer name their
// entries (entries came or went before them).
void forgetItems(HWND list, int from);
// The entries' objects of a list that exist, their states told anew.
void refreshItemStates(HWND list);

// What a client is told of a change, from the model's present answers.
void refreshStates(Accessible *object);
void refreshText(Accessible *object);
void notifyName(AtkObject *object);

// ---- The open popup menu (atk_menu.cpp) ----
// The menu's object while one is open (a child of the application after its
// windows), else nullptr; its items' objects.
AtkObject *menuObject();
AtkObject *menuItemObject(int index);
// Makes the objects of the menu that has opened (nullptr when none is).
AtkObject *openMenuObjects();
void forgetMenuObjects();
// How many entries' objects exist now (tests).
std::size_t itemObjects();

}  // namespace accessibility
