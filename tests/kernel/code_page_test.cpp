// The code page's characters: where they start and end, their letter case,
// and the case-blind fold, under UTF-8 and under Windows-1252.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <win32.h>

#include "kernel/code_page.h"

namespace platform {
namespace {

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { SetCodePage(kCodePageWindows1252); }
};

// Every boundary of a text, from the start and back from the end.
std::vector<std::size_t> forward(std::string_view text) {
    std::vector<std::size_t> at{0};
    for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i)) at.push_back(i + CharacterLength(text, i));
    return at;
}
std::vector<std::size_t> backward(std::string_view text) {
    std::vector<std::size_t> at{text.size()};
    for (std::size_t i = text.size(); i > 0; i = CharacterStart(text, i)) at.insert(at.begin(), CharacterStart(text, i));
    return at;
}

TEST_F(CodePageTest, CharactersSplitAlikeFromEitherEnd) {
    struct Case {
        const char *text;
        std::vector<std::size_t> utf8;  // the boundaries under UTF-8
    } cases[] = {
        {"ab", {0, 1, 2}},
        {"a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", {0, 1, 3, 6, 10}},
        // Bytes that start no character are characters of their own.
        {"\xC3\xC3\xBC\xBC", {0, 1, 3, 4}},
        {"\xE2\x82" "a", {0, 1, 2, 3}},
        {"\xC0\xAF\xED\xA0\x80", {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SetCodePage(CP_UTF8);
        EXPECT_EQ(forward(c.text), c.utf8) << testing::PrintToString(c.text);
        EXPECT_EQ(backward(c.text), c.utf8) << testing::PrintToString(c.text);
        for (std::size_t i = 0; i <= std::string_view(c.text).size(); ++i) {
            std::size_t before = 0;
            for (std::size_t b : c.utf8) before = b <= i ? b : before;
            EXPECT_EQ(BoundaryAtOrBefore(c.text, i), before) << testing::PrintToString(c.text) << " at " << i;
        }
        SetCodePage(1252);
        std::vector<std::size_t> bytes;
        for (std::size_t i = 0; i <= std::string_view(c.text).size(); ++i) bytes.push_back(i);
        EXPECT_EQ(forward(c.text), bytes);
        EXPECT_EQ(backward(c.text), bytes);
    }
}

TEST(LetterCase, CapitalsAndSmallLettersPairUp) {
    struct Case {
        char32_t capital, small;
    } cases[] = {
        {U'A', U'a'}, {U'Ü', U'ü'}, {U'À', U'à'}, {U'Þ', U'þ'}, {U'Ā', U'ā'}, {U'Ł', U'ł'}, {U'Ž', U'ž'},
        {U'Ÿ', U'ÿ'}, {U'Ά', U'ά'}, {U'Ω', U'ω'}, {U'Ж', U'ж'}, {U'Ё', U'ё'}, {U'Ѣ', U'ѣ'}, {U'Ա', U'ա'},
        {U'Ạ', U'ạ'}, {U'Ａ', U'ａ'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SmallLetter(c.capital), c.small) << static_cast<unsigned>(c.capital);
        EXPECT_EQ(CapitalLetter(c.small), c.capital) << static_cast<unsigned>(c.small);
        EXPECT_EQ(SmallLetter(c.small), c.small);
        EXPECT_EQ(CapitalLetter(c.capital), c.capital);
    }
    // No letter folds into ASCII or out of it; letters without a pair stay.
    for (char32_t ch : {U'İ', U'ı', U'ſ', U'ß', U'×', U'÷', U'日', U'😀'}) {
        EXPECT_EQ(SmallLetter(ch), ch) << static_cast<unsigned>(ch);
        EXPECT_EQ(CapitalLetter(ch), ch) << static_cast<unsigned>(ch);
    }
    EXPECT_EQ(SmallLetter(U'ς'), U'σ');  // the final sigma compares as the sigma
}

TEST_F(CodePageTest, TheFoldKeepsEveryTextsLengthAndOnlyUtf8FoldsBeyondAscii) {
    auto fold = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) out += static_cast<char>(FoldedByteAt(text, i));
        return out;
    };
    SetCodePage(CP_UTF8);
    EXPECT_EQ(fold("B\xC3\x9C" "CHER"), "b\xC3\xBC" "cher");
    EXPECT_EQ(fold("\xD0\x96\xD0\xA3\xD0\xA0"), "\xD0\xB6\xD1\x83\xD1\x80");  // ЖУР: the lead byte changes too
    EXPECT_EQ(fold("\xC5\xB8"), "\xC3\xBF");                                  // Ÿ, whose small letter is in Latin-1
    EXPECT_EQ(fold("\xDC\xC3"), "\xDC\xC3");                                  // no UTF-8: as it is
    SetCodePage(1252);
    EXPECT_EQ(fold("B\xC3\x9C" "CHER"), "b\xC3\x9C" "cher");
    EXPECT_EQ(fold("\xDC"), "\xDC");
}

}  // namespace
}  // namespace platform
