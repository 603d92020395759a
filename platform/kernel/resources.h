// resources.h: the resources linked into the executable.
//
// On Windows they live in the executable's resource section. Here the
// resource compiler (platform/rc) turns the program's resource script into a
// C++ file that defines this table, and FindResourceA looks in it.
#pragma once

#include <cstddef>

namespace platform {

struct ResourceEntry {
    unsigned type;              // 3 RT_ICON, 5 RT_DIALOG, 14 RT_GROUP_ICON
    const char *name;           // upper-case name, or nullptr when known by `id`
    unsigned id;                // the number, when `name` is nullptr
    const unsigned char *data;  // the resource's bytes, exactly as Windows holds them
    std::size_t size;
    unsigned language = 0;      // MAKELANGID(primary, sub); 0 is neutral. Lookups ignore it:
                                // the program holds each resource in one language only.
};

// Defined by the file that zelvane-rc generates for the executable.
extern const ResourceEntry kModuleResources[];
extern const std::size_t kModuleResourceCount;

}  // namespace platform
