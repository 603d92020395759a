// The module's resource table for fuzz targets that link the window layer:
// they hand it their bytes directly, so the module holds no resources.
#include "kernel/resources.h"

namespace platform {

const ResourceEntry kModuleResources[1] = {{0, nullptr, 0, nullptr, 0, 0}};
const std::size_t kModuleResourceCount = 0;

}  // namespace platform
