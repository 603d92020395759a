// Fallback fonts for the characters the dialog font lacks (font_fallback.h).
#include "font_fallback.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include "kernel/code_page.h"

// FLTK's current Xft font, which fl_font() sets; x.H declares it only for
// FLTK's own sources.
extern FL_EXPORT void *fl_xftfont;

namespace display::fltk {

namespace {

XftFont *asFont(void *font) { return static_cast<XftFont *>(font); }

const FcChar8 *asBytes(std::string_view utf8) { return reinterpret_cast<const FcChar8 *>(utf8.data()); }

// The character at the start of valid UTF-8 and its length.
std::size_t nextCharacter(std::string_view utf8, char32_t &ch) {
    const unsigned char lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) {
        ch = lead;
        return 1;
    }
    const std::size_t length = platform::DecodeUtf8Sequence(utf8, ch);
    if (length) return length;
    ch = 0xFFFD;
    return 1;
}

double advance(XftFont *font, std::string_view utf8) {
    XGlyphInfo extents{};
    XftTextExtentsUtf8(fl_display, font, asBytes(utf8), static_cast<int>(utf8.size()), &extents);
    return extents.xOff;
}

}  // namespace

FontFallback::~FontFallback() {
    for (auto &[file, font] : byFile) XftFontClose(fl_display, asFont(font));
}

void *FontFallback::fontFor(char32_t ch) {
    if (fl_xftfont != dialogFont) {
        // Another size or face: what was found for the last one is no use.
        for (auto &[file, font] : byFile) XftFontClose(fl_display, asFont(font));
        byFile.clear();
        byCharacter.clear();
        dialogFont = fl_xftfont;
    }
    // Controls and blanks the dialog font lacks stay with it: nothing to show.
    // Printable ASCII is always the dialog font's, as the display's width of
    // a plain text takes it to be, so measuring and drawing agree without a
    // lookup per character.
    if (!dialogFont || ch < 0x7F || XftCharExists(fl_display, asFont(dialogFont), ch)) return nullptr;
    const auto known = byCharacter.find(ch);
    if (known != byCharacter.end()) return known->second;
    void *font = nullptr;
    for (auto &[file, open] : byFile)
        if (XftCharExists(fl_display, asFont(open), ch)) {
            font = open;
            break;
        }
    if (!font) font = openFallback(ch);
    byCharacter.emplace(ch, font);
    return font;
}

// The desktop's sans-serif face at the dialog font's size, as fontconfig
// chooses it for a text with this character; none when no font has it.
void *FontFallback::openFallback(char32_t ch) {
    double pixels = 0;
    if (FcPatternGetDouble(asFont(dialogFont)->pattern, FC_PIXEL_SIZE, 0, &pixels) != FcResultMatch) pixels = 11;
    FcPattern *wanted = FcPatternCreate();
    FcCharSet *characters = FcCharSetCreate();
    FcCharSetAddChar(characters, ch);
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
    FcPatternAddDouble(wanted, FC_PIXEL_SIZE, pixels);
    FcPatternAddCharSet(wanted, FC_CHARSET, characters);
    FcCharSetDestroy(characters);
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    XftDefaultSubstitute(fl_display, fl_screen, wanted);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (!found) return nullptr;
    FcCharSet *has = nullptr;
    FcChar8 *file = nullptr;
    if (FcPatternGetCharSet(found, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, ch) ||
        FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
        FcPatternDestroy(found);
        return nullptr;
    }
    const std::string name(reinterpret_cast<const char *>(file));
    if (const auto open = byFile.find(name); open != byFile.end()) {
        FcPatternDestroy(found);
        return open->second;
    }
    XftFont *font = XftFontOpenPattern(fl_display, found);  // takes the pattern
    if (!font) {
        FcPatternDestroy(found);
        return nullptr;
    }
    byFile.emplace(name, font);
    return font;
}

template <typename Each> void FontFallback::forEachRun(std::string_view utf8, Each each) {
    std::size_t start = 0, at = 0;
    void *runFont = nullptr;
    while (at < utf8.size()) {
        char32_t ch = 0;
        const std::size_t length = nextCharacter(utf8.substr(at), ch);
        void *font = fontFor(ch);
        if (font != runFont && at > start) {
            each(Run{runFont, utf8.substr(start, at - start)});
            start = at;
        }
        runFont = font;
        at += length;
    }
    if (at > start) each(Run{runFont, utf8.substr(start, at - start)});
}

double FontFallback::width(std::string_view utf8) {
    double sum = 0;
    forEachRun(utf8, [&](const Run &run) {
        sum += run.font ? advance(asFont(run.font), run.utf8) : fl_width(run.utf8.data(), static_cast<int>(run.utf8.size()));
    });
    return sum;
}

void FontFallback::draw(unsigned long drawable, std::string_view utf8, int x, int baseline) {
    double left = x;
    XftDraw *target = nullptr;  // made for the first fallback run, if there is one
    forEachRun(utf8, [&](const Run &run) {
        const int at = static_cast<int>(left + 0.5);
        if (!run.font) {
            fl_draw(run.utf8.data(), static_cast<int>(run.utf8.size()), at, baseline);
            left += fl_width(run.utf8.data(), static_cast<int>(run.utf8.size()));
            return;
        }
        if (!target) {
            target = XftDrawCreate(fl_display, drawable, fl_visual->visual, fl_colormap);
            XftDrawSetClip(target, fl_clip_region());
        }
        uchar r = 0, g = 0, b = 0;
        Fl::get_color(fl_color(), r, g, b);
        XRenderColor ink{static_cast<unsigned short>(r * 257), static_cast<unsigned short>(g * 257),
                         static_cast<unsigned short>(b * 257), 0xFFFF};
        XftColor color;
        XftColorAllocValue(fl_display, fl_visual->visual, fl_colormap, &ink, &color);
        XftDrawStringUtf8(target, &color, asFont(run.font), at, baseline, asBytes(run.utf8),
                          static_cast<int>(run.utf8.size()));
        XftColorFree(fl_display, fl_visual->visual, fl_colormap, &color);
        left += advance(asFont(run.font), run.utf8);
    });
    if (target) XftDrawDestroy(target);
}

}  // namespace display::fltk
