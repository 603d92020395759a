// The posting run's two texts made from the journal path: the engine's
// working directory (BuildWorkDir, and BuildWorkDirFor with the other
// platform's separator and root) and the heading (BuildHeading). For any
// path up to the longest the list keeps: nothing is read outside the path
// or written outside the destination, the folder is the path cut before
// its last separator, and the heading is the fixed words and the path
// shortened to 35 characters.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_check.h"
#include "posting/posting.h"

namespace {

const char kHeadingWords[] = "Error messages for ";

// The folder is the start of the path; what was cut away holds a separator
// at most as its first byte (the last separator, or none at all).
void CheckFolder(const char *folder, const char *journal, char separator) {
    const std::size_t length = std::strlen(folder);
    const std::size_t whole = std::strlen(journal);
    FUZZ_CHECK(length <= whole);
    FUZZ_CHECK(std::memcmp(folder, journal, length) == 0);
    const std::string_view cut(journal + length, whole - length);
    FUZZ_CHECK(cut.find(separator, 1) == std::string_view::npos);
    // A folder that does not end in a separator was cut at one.
    if (length > 0 && folder[length - 1] != separator) FUZZ_CHECK(!cut.empty() && cut[0] == separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The journal is the input up to its first NUL and at most a path text,
    // in a buffer of exactly its size.
    const std::size_t n = strnlen(reinterpret_cast<const char *>(data), size < PATH_TEXT_MAX ? size : PATH_TEXT_MAX);
    std::unique_ptr<char[]> journal(new char[n + 1]);
    std::memcpy(journal.get(), data, n);
    journal[n] = '\0';

    // The folder is never longer than the path: a buffer of the path's size.
    std::unique_ptr<char[]> folder(new char[n + 1]);
    BuildWorkDir(folder.get(), journal.get());
    CheckFolder(folder.get(), journal.get(), '/');
    BuildWorkDirFor(folder.get(), journal.get(), '\\', 2);
    CheckFolder(folder.get(), journal.get(), '\\');

    std::unique_ptr<char[]> heading(new char[HEADING_SIZE]);
    BuildHeading(heading.get(), journal.get());
    FUZZ_CHECK(strnlen(heading.get(), HEADING_SIZE) < HEADING_SIZE);
    FUZZ_CHECK(std::strncmp(heading.get(), kHeadingWords, sizeof kHeadingWords - 1) == 0);
    std::unique_ptr<char[]> shortened(new char[HEADING_PATH_LIMIT + 1]);
    ShortenPath(shortened.get(), journal.get(), HEADING_PATH_LIMIT);
    FUZZ_CHECK(std::strcmp(heading.get() + sizeof kHeadingWords - 1, shortened.get()) == 0);
    return 0;
}
