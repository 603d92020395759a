// The configuration reader over any bytes: what it reads always fits the
// program's buffers, and what it reads is written back and read again
// unchanged.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "fuzz_check.h"

namespace {

// Whether a text can be a line of the file: a line is cut at LF, every CR is
// dropped, 0x1A ends the file, NUL ends the text, and a line keeps at most
// 256 characters.
bool FileCanKeep(std::string_view text) {
    return text.size() <= PATH_TEXT_MAX && text.find_first_of(std::string_view("\r\n\x1A\0", 4)) == std::string_view::npos;
}

void CheckReadable(const CONFIGCONTENT &content) {
    FUZZ_CHECK(FileCanKeep(content.lastPicked));
    for (const std::string &entry : content.entries) FUZZ_CHECK(FileCanKeep(entry));
}

bool Same(const CONFIGCONTENT &a, const CONFIGCONTENT &b) {
    return a.lastPicked == b.lastPicked && a.entries == b.entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);

    // Any file: what is read fits, and survives a save and a load.
    CONFIGCONTENT read = ParseConfig(bytes);
    CheckReadable(read);
    std::string written = FormatConfig(read.lastPicked.c_str(), read.entries);
    FUZZ_CHECK(Same(ParseConfig(written), read));

    // The same bytes taken as the lines themselves, cut at NUL: those the
    // file can keep come back from a save and a load as they went in.
    CONFIGCONTENT lines;
    bool first = true;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (first) {
            lines.lastPicked = FileCanKeep(line) ? std::string(line) : std::string();
            first = false;
        } else if (FileCanKeep(line)) {
            lines.entries.emplace_back(line);
        }
        start = end + 1;
    }
    std::string saved = FormatConfig(lines.lastPicked.c_str(), lines.entries);
    FUZZ_CHECK(Same(ParseConfig(saved), lines));
    return 0;
}
