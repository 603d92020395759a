// ShortenPath over any path and every limit from 0 to 300: no read or write
// outside the path and the limit + 1 bytes of the destination, and a result
// of at most the limit that ends the way the path ends.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "posting/posting.h"

namespace {

constexpr unsigned kLongestLimit = 300;
constexpr unsigned kShortestShaped = 13;  // from here on: start, "...", end

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // The path is the input up to its first NUL, in a buffer of exactly its size.
    std::size_t n = strnlen(reinterpret_cast<const char *>(data), size);
    std::unique_ptr<char[]> path(new char[n + 1]);
    std::memcpy(path.get(), data, n);
    path[n] = '\0';

    for (unsigned limit = 0; limit <= kLongestLimit; ++limit) {
        std::unique_ptr<char[]> shortened(new char[limit + 1]);
        ShortenPath(shortened.get(), path.get(), limit);
        std::size_t length = strnlen(shortened.get(), limit + 1);
        FUZZ_CHECK(length <= limit);
        if (n <= limit) {
            FUZZ_CHECK(std::strcmp(shortened.get(), path.get()) == 0);
            continue;
        }
        // What follows the "..." (or the whole result, below the shaped
        // limits) is the path's own end.
        const char *dots = std::strstr(shortened.get(), "...");
        const char *tail = shortened.get();
        if (limit >= kShortestShaped) {
            FUZZ_CHECK(length + 5 >= limit);
            FUZZ_CHECK(dots != nullptr && dots - shortened.get() <= 5);
            tail = dots + 3;
        }
        std::size_t tailLength = std::strlen(tail);
        FUZZ_CHECK(tailLength <= n && std::strcmp(tail, path.get() + n - tailLength) == 0);
    }
    return 0;
}
