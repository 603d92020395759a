// LoadIconA's decoding over any bytes: the icon group's choice of image and
// the image itself. A picture may be refused; one that is taken is square,
// as large as it says, and every pixel came from inside the bytes.
#include <cstdint>

#include "fuzz_check.h"
#include "user/layer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    WORD imageId = 0;
    user::iconImageIdInGroup(data, size, imageId);

    std::unique_ptr<user::IconImage> image = user::decodeIconImage(data, size);
    if (image) {
        FUZZ_CHECK(image->size > 0 && image->size <= 256);
        FUZZ_CHECK(image->argb.size() == static_cast<std::size_t>(image->size) * static_cast<std::size_t>(image->size));
    }
    return 0;
}
