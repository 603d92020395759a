/*
 * Keeps each test setting in a function-local static handed out by reference, so the setters in
 * testing and the kernel code that asks share one variable, initialised on first use.
 */
#include "kernel/testing.h"

#include "kernel/kernel_internal.h"

namespace platform {

namespace kernel {

long long &WriteBudget() {
    static long long budget = -1;
    return budget;
}

bool &TempFileNameFails() {
    static bool fails = false;
    return fails;
}

std::string *&ModulePathOverride() {
    static std::string *path = nullptr;
    return path;
}

}  // namespace kernel

namespace testing {

void FailWritesAfter(std::size_t bytes) { kernel::WriteBudget() = static_cast<long long>(bytes); }

void StopFailingWrites() { kernel::WriteBudget() = -1; }

void SetModuleFileName(const char *path) {
    std::string *&current = kernel::ModulePathOverride();
    // The override owns its string; deleting null does nothing, so a first call needs no check.
    delete current;
    current = path ? new std::string(path) : nullptr;
}

void SetTempFileNameFails(bool fails) { kernel::TempFileNameFails() = fails; }

}  // namespace testing

}  // namespace platform
