// ReadMessages over any message file: it reads at most 4096 bytes and one
// more, and the block holds the file's start and, for a longer file, the
// omission notice, all inside the block.
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_check.h"
#include "posting/posting.h"

namespace {

const char kNotice[] = "\r\nAdditional message(s) omitted\r\n";

struct Source {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t reads;  // every call, the ones that met the end included
};

// The file's bytes one at a time, so that every byte taken is a call.
std::size_t NextByte(void *context, const unsigned char **span) {
    Source *source = static_cast<Source *>(context);
    std::size_t at = source->reads++;
    if (at >= source->size) return 0;
    *span = source->data + at;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Exactly the block's size, so that a sanitizer sees a write past its end.
    std::unique_ptr<char[]> block(new char[MESSAGE_BLOCK_SIZE]);
    Source source = {data, size, 0};
    ReadMessages(block.get(), NextByte, &source);

    FUZZ_CHECK(source.reads <= MESSAGE_TEXT_MAX + 1);
    if (size <= MESSAGE_TEXT_MAX) {
        // The whole file, then a NUL; the read that met the end was the last.
        FUZZ_CHECK(source.reads == size + 1);
        FUZZ_CHECK(std::memcmp(block.get(), data, size) == 0);
        FUZZ_CHECK(block[size] == '\0');
        return 0;
    }
    // Cut: the kept start of the file, then the notice and its NUL.
    FUZZ_CHECK(source.reads == MESSAGE_TEXT_MAX + 1);
    const char *notice = nullptr;
    for (std::size_t k = 2; k <= MESSAGE_TEXT_MAX; ++k) {
        if (std::memcmp(block.get() + k, kNotice, sizeof kNotice) == 0 &&
            std::memcmp(block.get(), data, k) == 0) {
            notice = block.get() + k;
            break;
        }
    }
    FUZZ_CHECK(notice != nullptr);
    FUZZ_CHECK(notice + sizeof kNotice <= block.get() + MESSAGE_BLOCK_SIZE);
    return 0;
}
