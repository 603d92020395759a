// The layer's text order: the word-at-a-time fold that the list box's
// storage scans and keys with must fold each byte as the byte fold does,
// in every place of the word, or sorted lists would disagree.
#include <gtest/gtest.h>

#include <cstdint>

#include "user/text_order.h"

namespace {

using namespace user::text_order;

int sign(int order) { return (order > 0) - (order < 0); }

TEST(TextOrderTest, TheWordFoldFoldsEveryByteAsTheByteFoldInEveryPlace) {
    for (int c = 0; c < 256; ++c) {
        for (int place = 0; place < 8; ++place) {
            // The byte among neighbours that fold and neighbours that do not.
            const uint64_t around = 0x4161205A7B40C15Bull & ~(0xFFull << (8 * place));
            const uint64_t word = around | static_cast<uint64_t>(c) << (8 * place);
            uint64_t expected = 0;
            for (int k = 7; k >= 0; --k) expected = expected << 8 | fold(static_cast<unsigned char>(word >> (8 * k)));
            ASSERT_EQ(foldWord(word), expected) << "byte " << c << " in place " << place;
        }
    }
}

TEST(TextOrderTest, LettersFoldToSmallOnesAndOtherBytesKeepTheirValue) {
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"_a", "b", -1},          // '_' lies between the capitals and the small letters
        {"_a", "B", -1},
        {"Apple", "apple", 0},
        {"feb", "feb.jnl", -1},   // a text before a longer one it begins
        {"z", "\xe9t\xe9", -1},   // bytes above 0x7F after the letters, unfolded
        {"\xc9", "\xe9", -1},
        {"journal-2024-march", "JOURNAL-2024-April", 1},  // past the first eight bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(compare(c.a, c.b)), c.order) << c.a << " against " << c.b;
        EXPECT_EQ(sign(compare(c.b, c.a)), -c.order) << c.b << " against " << c.a;
    }
    EXPECT_TRUE(startsWith("Journal", "jOU"));
    EXPECT_FALSE(startsWith("jo", "jou"));
}

}  // namespace
