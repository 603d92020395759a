// static.cpp: the static control (class "STATIC"): a text that the dialog
// shows, left, centred or right within its rectangle, broken into lines at
// CR LF and at the spaces that keep it within its width.
#include <string>
#include <vector>

#include "user/controls/control.h"

namespace user {

namespace {

constexpr DWORD kAlignMask = 0x03;  // SS_LEFT, SS_CENTER, SS_RIGHT

// The text's lines as they fit the width: CR LF (or LF) breaks a line, and
// words move to the next line when they would cross the right edge. A word
// wider than the whole line stays whole and is cut by the clip.
std::vector<std::string> wrapLines(std::string_view text, int width, bool prefix) {
    std::vector<std::string> lines;
    std::string paragraph;
    auto measure = [prefix](std::string_view s) { return textWidth(prefix ? withoutPrefixes(s) : std::string(s)); };
    auto flushParagraph = [&]() {
        std::string line;
        std::size_t i = 0;
        while (i <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', i);
            if (space == std::string::npos) space = paragraph.size();
            std::string word = paragraph.substr(i, space - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && measure(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            i = space + 1;
        }
        lines.push_back(line);
        paragraph.clear();
    };
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            flushParagraph();
            continue;
        }
        paragraph.push_back(c);
    }
    flushParagraph();
    return lines;
}

void paintStatic(HWND hwnd) {
    RECT client{};
    const bool exists = GetClientRect(hwnd, &client) != FALSE;
    display::Canvas &canvas = beginPaint(hwnd);
    if (exists) {
        const DWORD style = styleOf(hwnd);
        int width = client.right;
        canvas.fill(display::Rect{0, 0, width, client.bottom}, display::kButtonFace);
        bool prefix = !(style & kStaticNoPrefix);
        bool enabled = IsWindowEnabled(hwnd) != FALSE;
        display::Color color = enabled ? display::kWindowText : display::kGrayText;
        int lineHeight = fontMetrics().height;
        int y = 0;
        for (const std::string &line : wrapLines(ownText(hwnd), width, prefix)) {
            int lineWidth = textWidth(prefix ? withoutPrefixes(line) : line);
            int x = 0;
            switch (style & kAlignMask) {
            case SS_CENTER:
                x = (width - lineWidth) / 2;
                break;
            case SS_RIGHT:
                x = width - lineWidth;
                break;
            }
            if (!line.empty()) drawMnemonicText(canvas, x, y, line, color, prefix);
            y += lineHeight;
        }
    }
    endPaint(hwnd);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paintStatic(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace user
