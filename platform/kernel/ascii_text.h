// ascii_text.h: comparing names the way the system compares class, module
// and resource names: ASCII letters fold to capitals, every other byte
// stands for itself. The kernel and the window layer both look names up so.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

constexpr unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

constexpr bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(static_cast<unsigned char>(a[i])) != AsciiUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace platform
