// The ATK objects over the layer's windows, as the bridge would ask them,
// on the headless display: the tree, a long list's entries made only when
// asked, a selection heard by the parent as a click, texts in UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "atk_objects.h"
#include "display/headless.h"
#include "kernel/resources.h"
#include "user/layer.h"

// This program has no resources.
namespace platform {
const ResourceEntry kModuleResources[] = {{0, nullptr, 0, nullptr, 0}};
const std::size_t kModuleResourceCount = 0;
}  // namespace platform

namespace {

using namespace accessibility;

constexpr int kListId = 7;

class AtkObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display::install(&screen);
        user::resetLayer();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "AtkTestParent";
        RegisterClassA(&wc);
        parent = user::createWindow(user::findClass("AtkTestParent"), "Books", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0,
                                    {0, 0, 400, 300}, nullptr, 0);
        label = control("STATIC", "&Journals", 0);
        list = control("LISTBOX", "", kListId);
        post = control("BUTTON", "&Post", 8);
    }
    void TearDown() override {
        user::resetLayer();
        display::install(nullptr);
    }
    HWND control(const char *cls, const char *text, int id) {
        return user::createWindow(user::findClass(cls), text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                  {10, 10 + 30 * id, 210, 30 + 30 * id}, parent, id);
    }
    static std::string nameOf(AtkObject *o) { return atk_object_get_name(o) ? atk_object_get_name(o) : ""; }
    static bool has(AtkObject *o, AtkStateType state) {
        AtkStateSet *set = atk_object_ref_state_set(o);
        const bool found = atk_state_set_contains_state(set, state);
        g_object_unref(set);
        return found;
    }

    display::Headless screen;
    HWND parent = nullptr, label = nullptr, list = nullptr, post = nullptr;
};

TEST_F(AtkObjectsTest, TheApplicationHoldsTheWindowAndItsControlsInTabOrder) {
    AtkObject *app = root();
    EXPECT_EQ(atk_object_get_role(app), ATK_ROLE_APPLICATION);
    EXPECT_EQ(nameOf(app), "ZELVANE");
    ASSERT_EQ(atk_object_get_n_accessible_children(app), 1);
    AtkObject *frame = atk_object_ref_accessible_child(app, 0);
    EXPECT_EQ(atk_object_get_role(frame), ATK_ROLE_FRAME);
    EXPECT_EQ(nameOf(frame), "Books");
    EXPECT_EQ(atk_object_get_parent(frame), app);
    ASSERT_EQ(atk_object_get_n_accessible_children(frame), 3);
    const AtkRole roles[] = {ATK_ROLE_LABEL, ATK_ROLE_LIST, ATK_ROLE_PUSH_BUTTON};
    const char *names[] = {"Journals", "Journals", "Post"};
    for (int i = 0; i < 3; ++i) {
        AtkObject *c = atk_object_ref_accessible_child(frame, i);
        EXPECT_EQ(atk_object_get_role(c), roles[i]);
        EXPECT_EQ(nameOf(c), names[i]);
        EXPECT_EQ(atk_object_get_index_in_parent(c), i);
        EXPECT_EQ(atk_object_get_parent(c), frame);
        g_object_unref(c);
    }
    AtkObject *button = objectOf(post);
    EXPECT_STREQ(atk_action_get_keybinding(ATK_ACTION(button), 0), "Alt+P");
    EXPECT_STREQ(atk_action_get_name(ATK_ACTION(button), 0), "press");
    EXPECT_FALSE(ATK_IS_SELECTION(button));
    EXPECT_FALSE(ATK_IS_TEXT(button));
    EXPECT_TRUE(ATK_IS_TEXT(objectOf(label)));
    // The list and its label point at each other.
    AtkRelationSet *relations = atk_object_ref_relation_set(objectOf(list));
    AtkRelation *labelled = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(g_ptr_array_index(atk_relation_get_target(labelled), 0), objectOf(label));
    g_object_unref(relations);
    relations = atk_object_ref_relation_set(objectOf(label));
    EXPECT_TRUE(atk_relation_set_contains(relations, ATK_RELATION_LABEL_FOR));
    g_object_unref(relations);
    gint x = 0, y = 0, w = 0, h = 0;
    atk_component_get_extents(ATK_COMPONENT(button), &x, &y, &w, &h, ATK_XY_WINDOW);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 250);
    EXPECT_EQ(w, 200);
    g_object_unref(frame);
}

TEST_F(AtkObjectsTest, AMillionEntriesAreMadeIntoObjectsOnlyWhenAskedAndLetGoAgain) {
    for (int i = 0; i < 1000000; ++i) {
        const std::string entry = "entry " + std::to_string(i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    AtkObject *box = objectOf(list);
    EXPECT_EQ(atk_object_get_n_accessible_children(box), 1000000);
    EXPECT_TRUE(has(box, ATK_STATE_MANAGES_DESCENDANTS));
    EXPECT_EQ(itemObjects(), 0u);
    AtkObject *last = atk_object_ref_accessible_child(box, 999999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(atk_object_get_role(last), ATK_ROLE_LIST_ITEM);
    EXPECT_EQ(nameOf(last), "entry 999999");
    EXPECT_EQ(atk_object_get_index_in_parent(last), 999999);
    EXPECT_TRUE(has(last, ATK_STATE_TRANSIENT));
    EXPECT_FALSE(has(last, ATK_STATE_SHOWING));  // scrolled out of view
    // The same entry asked again is the same object while it is held.
    AtkObject *again = atk_object_ref_accessible_child(box, 999999);
    EXPECT_EQ(again, last);
    EXPECT_EQ(itemObjects(), 1u);
    g_object_unref(again);
    g_object_unref(last);
    EXPECT_EQ(itemObjects(), 0u);
    EXPECT_EQ(atk_object_ref_accessible_child(box, 1000000), nullptr);
}

TEST_F(AtkObjectsTest, SelectingThroughSelectionPostsTheClicksNotification) {
    for (const char *entry : {"a", "b", "c"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    AtkSelection *selection = ATK_SELECTION(objectOf(list));
    EXPECT_FALSE(atk_selection_add_selection(selection, 3));
    EXPECT_TRUE(atk_selection_add_selection(selection, 1));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(atk_selection_get_selection_count(selection), 1);
    EXPECT_TRUE(atk_selection_is_child_selected(selection, 1));
    AtkObject *selected = atk_selection_ref_selection(selection, 0);
    EXPECT_EQ(nameOf(selected), "b");
    EXPECT_TRUE(has(selected, ATK_STATE_SELECTED));
    g_object_unref(selected);
    // The parent hears it from its queue, as after a click.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, parent, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(msg.wParam, MAKEWPARAM(kListId, LBN_SELCHANGE));
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(list));
    // A disabled list takes none.
    EnableWindow(list, FALSE);
    EXPECT_FALSE(atk_selection_add_selection(selection, 2));
}

TEST_F(AtkObjectsTest, TextsOfTheCodePageAreReadInUtf8WithCharacterOffsets) {
    HWND edit = control("EDIT", "", 9);
    SetWindowTextA(edit, "caf\xe9 au lait\r\nzwei");
    AtkText *text = ATK_TEXT(objectOf(edit));
    EXPECT_TRUE(ATK_IS_EDITABLE_TEXT(text));
    EXPECT_EQ(atk_text_get_character_count(text), 18);
    gchar *all = atk_text_get_text(text, 0, -1);
    EXPECT_STREQ(all, "caf\xc3\xa9 au lait\r\nzwei");
    g_free(all);
    EXPECT_EQ(atk_text_get_character_at_offset(text, 3), 0xE9u);
    gint start = 0, end = 0;
    gchar *word = atk_text_get_string_at_offset(text, 1, ATK_TEXT_GRANULARITY_WORD, &start, &end);
    EXPECT_STREQ(word, "caf\xc3\xa9 ");
    EXPECT_EQ(end, 5);
    g_free(word);
    gchar *line = atk_text_get_string_at_offset(text, 16, ATK_TEXT_GRANULARITY_LINE, &start, &end);
    EXPECT_STREQ(line, "zwei");
    EXPECT_EQ(start, 14);
    g_free(line);
    EXPECT_TRUE(atk_text_set_selection(text, 0, 2, 4));
    EXPECT_EQ(atk_text_get_n_selections(text), 1);
    gchar *picked = atk_text_get_selection(text, 0, &start, &end);
    EXPECT_STREQ(picked, "f\xc3\xa9");
    g_free(picked);
    // Written back in the code page: Windows-1252 outside a UTF-8 locale.
    setenv("LC_ALL", "C", 1);
    gint position = 4;
    atk_editable_text_insert_text(ATK_EDITABLE_TEXT(text), "\xc3\xa8", 2, &position);
    char bytes[64];
    GetWindowTextA(edit, bytes, sizeof bytes);
    EXPECT_STREQ(bytes, "caf\xe9\xe8 au lait\r\nzwei");
    EXPECT_EQ(position, 5);
    unsetenv("LC_ALL");
}

}  // namespace
