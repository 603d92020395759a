// clipboard.cpp: text between the controls and the desktop's clipboard.
//
// Inside the program a line ends with CR LF; the desktop's clipboard and its
// primary selection end lines with LF alone. So CR LF becomes LF on the way
// out, and an LF that no CR precedes becomes CR LF on the way in. A CR on its
// own is no line end in either place and passes unchanged, as does a CR LF
// already on the clipboard.
#include <string>

#include "user/controls/control.h"

namespace user {

namespace {

std::string toDesktopLineEnds(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

std::string toProgramLineEnds(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

}  // namespace

void setClipboardText(std::string_view bytes) { display::current().setClipboard(toDesktopLineEnds(bytes)); }

void setPrimarySelectionText(std::string_view bytes) {
    display::current().setPrimarySelection(toDesktopLineEnds(bytes));
}

namespace {

// The program's texts end at their first NUL.
std::string toProgramText(std::string raw) {
    raw.resize(raw.find('\0') == std::string::npos ? raw.size() : raw.find('\0'));
    return toProgramLineEnds(raw);
}

}  // namespace

bool clipboardText(std::string &bytes) {
    std::string raw;
    if (!display::current().getClipboard(raw)) return false;
    bytes = toProgramText(std::move(raw));
    return true;
}

bool primarySelectionText(std::string &bytes) {
    std::string raw;
    if (!display::current().getPrimarySelection(raw)) return false;
    bytes = toProgramText(std::move(raw));
    return true;
}

}  // namespace user
