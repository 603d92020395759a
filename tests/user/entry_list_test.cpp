// The list box's entry storage against a plain vector doing the same
// inserts and erases: every entry, every index and every search must agree
// once chunks and groups have split and emptied many times over.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "user/controls/entry_list.h"

namespace {

using user::EntryList;

std::vector<std::string> contents(const EntryList &list) {
    std::vector<std::string> all;
    for (int i = 0; i < list.size(); ++i) all.emplace_back(list.at(i));
    return all;
}

// Texts of every size that matters: empty, short, and longer than a chunk.
std::string randomText(std::mt19937 &rng) {
    std::uniform_int_distribution<int> kind(0, 99), letter('a', 'z');
    int k = kind(rng);
    std::size_t length = k < 5 ? 0 : k < 98 ? 1 + rng() % 12 : EntryList::kChunkBytes + rng() % 3000;
    std::string text(length, ' ');
    for (char &c : text) c = static_cast<char>(letter(rng));
    return text;
}

TEST(EntryListTest, AgreesWithAVectorThroughInsertsAndErasesAnywhere) {
    std::mt19937 rng(20261223);
    EntryList list;
    std::vector<std::string> model;
    // Grows well past a group's worth of chunks, shrinks to nothing, grows again.
    const int phases[] = {15000, -15000, 8000, -5000};
    for (int phase : phases) {
        for (int step = 0; step < std::abs(phase); ++step) {
            bool growing = phase > 0 ? rng() % 4 != 0 : rng() % 4 == 0;
            if (growing || model.empty()) {
                // At the ends as often as in the middle: the cases that split unevenly.
                int where = static_cast<int>(rng() % 3);
                int index = where == 0 ? 0 : where == 1 ? static_cast<int>(model.size())
                                                        : static_cast<int>(rng() % (model.size() + 1));
                std::string text = randomText(rng);
                list.insert(index, text);
                model.insert(model.begin() + index, text);
            } else {
                int index = static_cast<int>(rng() % model.size());
                list.erase(index);
                model.erase(model.begin() + index);
            }
            // A look now and then, and at its neighbour, as a paint reads them.
            if (step % 101 == 0 && !model.empty()) {
                int i = static_cast<int>(rng() % model.size());
                ASSERT_EQ(list.at(i), model[i]);
                if (i + 1 < static_cast<int>(model.size())) {
                    ASSERT_EQ(list.at(i + 1), model[i + 1]);
                }
            }
        }
        ASSERT_EQ(list.size(), static_cast<int>(model.size()));
        ASSERT_EQ(contents(list), model);
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    list.insert(0, "again");
    EXPECT_EQ(contents(list), std::vector<std::string>{"again"});
}

TEST(EntryListTest, PartitionPointFindsTheFirstEntryThatFailsInASortedList) {
    std::mt19937 rng(7);
    EntryList list;
    std::vector<std::string> model;
    for (int i = 0; i < 12000; ++i) {
        std::string text = randomText(rng).substr(0, 6);
        auto at = std::upper_bound(model.begin(), model.end(), text);
        int index = static_cast<int>(at - model.begin());
        ASSERT_EQ(list.partitionPoint([&](std::string_view e) { return e <= text; }), index);
        list.insert(index, text);
        model.insert(at, text);
    }
    ASSERT_EQ(contents(list), model);
    for (const char *probe : {"", "a", "m", "mm", "zzzzzzz"}) {
        std::string p(probe);
        int lower = static_cast<int>(std::lower_bound(model.begin(), model.end(), p) - model.begin());
        EXPECT_EQ(list.partitionPoint([&](std::string_view e) { return e < p; }), lower) << probe;
    }
}

// Texts built to make the keys tie or mislead: long shared beginnings,
// texts that stop inside a key or begin one another, letters that differ
// only in case, bytes from 0x80 up (some whose low seven bits are capital
// letters), and a NUL, which a key pads with.
std::string trickyText(std::mt19937 &rng) {
    static const char *const heads[] = {"", "/books/journals/", "/books/journals/journal-0", "/BOOKS/Journals/"};
    static const std::string pieces[] = {"a", "A", "ab", "aB", "abcdefgh", "ABCDEFGH", "abcdefghi", "0", "1", "9",
                                         "\x80", "\xc1", "\xda", "\xe0", "\xff", "z", std::string(1, '\0'), ".jnl", "journal-"};
    std::string text = heads[rng() % 4];
    for (const std::size_t n = sizeof pieces / sizeof pieces[0]; text.size() < 64 && rng() % 6 != 0;)
        text += pieces[rng() % n];
    return text;
}

TEST(EntryListTest, UpperBoundFindsEachTextsSortedPlaceAfterItsEquals) {
    std::mt19937 rng(20261224);
    // The list box's order, byte by byte.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : static_cast<unsigned char>(c); };
    auto before = [&](const std::string &a, const std::string &b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return fold(x) < fold(y); });
    };
    EntryList list;
    std::vector<std::string> model;
    // Past a group's worth of chunks, so that groups split and work out
    // their shared beginnings afresh; erases now and then take chunks' last
    // entries and whole chunks.
    for (int step = 0; step < 30000; ++step) {
        std::string text = trickyText(rng);
        int expected = static_cast<int>(std::upper_bound(model.begin(), model.end(), text, before) - model.begin());
        ASSERT_EQ(list.upperBound(text), expected) << step;
        list.insert(expected, text);
        model.insert(model.begin() + expected, text);
        if (step % 5 == 4) {
            int index = static_cast<int>(rng() % model.size());
            list.erase(index);
            model.erase(model.begin() + index);
        }
    }
    ASSERT_EQ(contents(list), model);
    for (int probe = 0; probe < 2000; ++probe) {
        std::string text = trickyText(rng);
        EXPECT_EQ(list.upperBound(text),
                  std::upper_bound(model.begin(), model.end(), text, before) - model.begin());
    }
}

// Long runs of entries equal but for letter case, alike far past their
// keys, between neighbours that differ only in their last byte: each goes
// after its equals wherever the run stands, across many groups.
TEST(EntryListTest, RunsOfEqualEntriesSpanningManyGroupsTakeTheirPlacesAfterTheirEquals) {
    // In their order; the middle two are equal, and so are the last two.
    const std::vector<std::string> kinds = {"", "/books/journals/same-journal.jnk", "/books/journals/same-journal.jnl",
                                            "/BOOKS/Journals/Same-Journal.JNL", "/books/journals/same-journal.jnm", "z",
                                            "Z"};
    const std::vector<int> rank = {0, 1, 2, 2, 3, 4, 4};
    std::mt19937 rng(20270102);
    std::vector<int> counts(5, 0);
    EntryList list;
    for (int step = 0; step < 300000; ++step) {
        // Mostly the run's two spellings, now and then a neighbour.
        int k = rng() % 16 < 14 ? 2 + static_cast<int>(rng() % 2) : static_cast<int>(rng() % kinds.size());
        int expected = 0;
        for (int r = 0; r <= rank[k]; ++r) expected += counts[r];
        ASSERT_EQ(list.upperBound(kinds[k]), expected) << step;
        list.insert(expected, kinds[k]);
        ++counts[rank[k]];
    }
    int index = 0;
    for (int r = 0; r < 5; ++r)
        for (int n = 0; n < counts[r]; ++n, ++index)
            ASSERT_EQ(rank[std::find(kinds.begin(), kinds.end(), std::string(list.at(index))) - kinds.begin()], r)
                << index;
    EXPECT_EQ(index, list.size());
}

// Entries that come in order are appended at the end, where their equals
// and case variants go after the last; the chunks they fill are then
// searched and inserted into anywhere, and must still find every place.
TEST(EntryListTest, EntriesAppendedInOrderAreFoundAndInsertedAmongAfterwards) {
    std::mt19937 rng(20261225);
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : static_cast<unsigned char>(c); };
    auto before = [&](const std::string &a, const std::string &b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return fold(x) < fold(y); });
    };
    std::vector<std::string> model;
    for (int i = 0; i < 20000; ++i) model.push_back(trickyText(rng));
    std::stable_sort(model.begin(), model.end(), before);
    EntryList list;
    for (const std::string &text : model) {
        ASSERT_EQ(list.upperBound(text), list.size()) << text;
        list.insert(list.size(), text);
    }
    // Equal and case-different texts at the very end.
    std::string upper = model.back();
    for (char &c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    for (const std::string &text : {model.back(), upper, model.back()}) {
        ASSERT_EQ(list.upperBound(text), list.size());
        list.insert(list.size(), text);
        model.push_back(text);
    }
    ASSERT_EQ(contents(list), model);
    for (int probe = 0; probe < 4000; ++probe) {
        std::string text = trickyText(rng);
        int expected = static_cast<int>(std::upper_bound(model.begin(), model.end(), text, before) - model.begin());
        ASSERT_EQ(list.upperBound(text), expected) << probe;
        list.insert(expected, text);
        model.insert(model.begin() + expected, text);
    }
    ASSERT_EQ(contents(list), model);
}

}  // namespace

// A list big enough to fill several blocks of chunk memory gives every one
// back when its entries go, by erase as by clear, and its bytes stay intact
// while blocks are taken and given back around them.
TEST(EntryListTest, ChunkMemoryGoesBackWhenTheEntriesGo) {
    const std::size_t before = user::chunk_memory::blocks();
    auto fill = [](EntryList &list) {
        for (int i = 0; i < 60000; ++i) list.insert(list.size(), std::string(40, 'a') + std::to_string(100000 + i));
    };
    EntryList list;
    fill(list);
    EXPECT_GT(user::chunk_memory::blocks(), before + 1);
    list.clear();
    EXPECT_EQ(user::chunk_memory::blocks(), before);

    fill(list);
    // One by one from the front: blocks empty while other blocks still
    // list freed pieces, and the entries left must read as they were.
    for (int left = list.size(); left > 0; --left) {
        if (left % 997 == 0) {
            ASSERT_EQ(list.at(0), std::string(40, 'a') + std::to_string(100000 + 60000 - left));
        }
        list.erase(0);
    }
    EXPECT_EQ(user::chunk_memory::blocks(), before);
}
