// font_fallback.h: every character drawn with a font that has it.
//
// FLTK draws a text through one Xft font, the dialog font, which shows a box
// for every character it lacks. Here a text splits into runs: the dialog
// font's characters, and those of a fallback font that fontconfig finds for
// the characters it lacks (as the desktop's toolkits do). Widths are the sum
// of the runs' advances, and drawing places each run at the width of the
// runs before it, so caret positions and hit-testing agree with the screen.
// Left to right only: no shaping, no right-to-left reordering.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace display::fltk {

class FontFallback {
public:
    FontFallback() = default;
    ~FontFallback();
    FontFallback(const FontFallback &) = delete;
    FontFallback &operator=(const FontFallback &) = delete;

    // The dialog font is FLTK's current one (after fl_font); UTF-8 text.
    double width(std::string_view utf8);
    // Draws at the current FLTK colour into `drawable` (the offscreen pixmap
    // FLTK draws into), the baseline at `baseline`, inside FLTK's clip.
    void draw(unsigned long drawable, std::string_view utf8, int x, int baseline);

private:
    struct Run {
        void *font;  // nullptr: the dialog font
        std::string_view utf8;
    };
    template <typename Each> void forEachRun(std::string_view utf8, Each each);
    void *fontFor(char32_t ch);
    void *openFallback(char32_t ch);

    void *dialogFont = nullptr;               // the XftFont FLTK uses now
    std::map<char32_t, void *> byCharacter;   // a character the dialog font lacks, and its font (or none)
    std::map<std::string, void *> byFile;     // each fallback font opened, once
};

}  // namespace display::fltk
