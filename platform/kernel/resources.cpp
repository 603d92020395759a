// resources.cpp: the resources linked into the executable, found by type and
// by name or number. Kept apart so that only executables that look for a
// resource need the table that zelvane-rc generates.
#include "kernel/ascii_text.h"
#include "kernel/kernel_internal.h"
#include "kernel/resources.h"

#include <cstdlib>

namespace {

using platform::ResourceEntry;

bool isOurModule(HMODULE module) { return !module || module == GetModuleHandleA(nullptr); }

// A resource named by number: MAKEINTRESOURCEA(n), or the text "#n".
bool numberOf(LPCSTR key, unsigned &number) {
    if (IS_INTRESOURCE(key)) {
        number = static_cast<unsigned>(reinterpret_cast<UINT_PTR>(key));
        return true;
    }
    if (key[0] != '#' || key[1] < '0' || key[1] > '9') return false;
    char *end = nullptr;
    unsigned long n = std::strtoul(key + 1, &end, 10);
    if (*end || n > 0xFFFF) return false;
    number = static_cast<unsigned>(n);
    return true;
}

bool matchesName(const ResourceEntry &entry, LPCSTR name) {
    unsigned number = 0;
    if (numberOf(name, number)) return !entry.name && entry.id == number;
    return entry.name && platform::SameTextIgnoringCase(entry.name, name);
}

// The table entry behind a resource handle, or nullptr for anything else.
const ResourceEntry *entryFor(const void *handle) {
    const ResourceEntry *entry = static_cast<const ResourceEntry *>(handle);
    const ResourceEntry *first = platform::kModuleResources;
    for (std::size_t i = 0; i < platform::kModuleResourceCount; ++i)
        if (entry == first + i) return entry;
    return nullptr;
}

}  // namespace

using namespace platform::kernel;

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    if (!isOurModule(hModule) || !lpName || !lpType) {
        SetLastError(!isOurModule(hModule) ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    unsigned type = 0;
    bool typeKnown = false;
    if (numberOf(lpType, type)) {
        for (std::size_t i = 0; i < platform::kModuleResourceCount; ++i) {
            const ResourceEntry &entry = platform::kModuleResources[i];
            if (entry.type != type) continue;
            typeKnown = true;
            if (matchesName(entry, lpName))
                return reinterpret_cast<HRSRC>(const_cast<ResourceEntry *>(&entry));
        }
    }
    // Types by name do not occur in our resources: only numbered ones.
    SetLastError(typeKnown ? kErrorResourceNameNotFound : kErrorResourceTypeNotFound);
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
    if (!isOurModule(hModule) || !entryFor(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The bytes are in the executable for the whole run: nothing to load.
    return reinterpret_cast<HGLOBAL>(hResInfo);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
    const ResourceEntry *entry = entryFor(hResData);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<unsigned char *>(entry->data);
}

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const ResourceEntry *entry = isOurModule(hModule) ? entryFor(hResInfo) : nullptr;
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(entry->size);
}
