// The engine's command line: whatever two path texts the run hands to
// BuildCommandLine, the line fits its buffer and the engine's start-up code
// splits it back into "VURN" and the two paths. The splitter itself takes
// any line, and QuoteArgument carries any argument through it.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "kernel/command_line.h"
#include "posting/posting.h"

namespace {

// The input's pieces between NUL bytes.
std::vector<std::string> Pieces(std::string_view bytes) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        pieces.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    platform::SplitCommandLine(bytes);

    std::vector<std::string> pieces = Pieces(bytes);

    // The run's own line: two path texts of at most 256 characters.
    std::string journal = pieces[0].substr(0, PATH_TEXT_MAX);
    std::string messageFile = pieces.size() > 1 ? pieces[1].substr(0, PATH_TEXT_MAX) : std::string();
    std::unique_ptr<char[]> line(new char[COMMAND_LINE_SIZE]);
    BuildCommandLine(line.get(), journal.c_str(), messageFile.c_str());
    FUZZ_CHECK(strnlen(line.get(), COMMAND_LINE_SIZE) < COMMAND_LINE_SIZE);
    std::vector<std::string> expected = {"VURN", journal, messageFile};
    FUZZ_CHECK(platform::SplitCommandLine(line.get()) == expected);

    // Any number of arguments of any length, each written by QuoteArgument.
    std::string many = "VURN";
    for (const std::string &piece : pieces) {
        std::unique_ptr<char[]> quoted(new char[2 * piece.size() + 3]);
        int written = QuoteArgument(quoted.get(), piece.c_str());
        FUZZ_CHECK(written >= 0 && static_cast<std::size_t>(written) <= 2 * piece.size() + 2);
        many.append(" ").append(quoted.get(), static_cast<std::size_t>(written));
    }
    std::vector<std::string> args = platform::SplitCommandLine(many);
    FUZZ_CHECK(args.size() == pieces.size() + 1);
    for (std::size_t i = 0; i < pieces.size(); ++i) FUZZ_CHECK(args[i + 1] == pieces[i]);
    return 0;
}
