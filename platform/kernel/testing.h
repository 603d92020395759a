// testing.h: the kernel's seams for tests. Each one stands in for a state of
// the machine that a test cannot bring about honestly (a full disk, an
// executable installed somewhere else, a temp folder that refuses names).
// Nothing in the program calls these.
#pragma once

#include <cstddef>

namespace platform::testing {

// WriteFile writes `bytes` more bytes in all, then fails as on a full disk:
// the call that crosses the limit writes what still fits, reports that count
// and returns FALSE with ERROR_DISK_FULL.
void FailWritesAfter(std::size_t bytes);
void StopFailingWrites();

// What GetModuleFileNameA(NULL, ...) reports as the executable's path;
// nullptr restores the real one. The program's own folder, where
// CreateProcessA looks first, follows it.
void SetModuleFileName(const char *path);

// While set, GetTempFileNameA fails: it returns 0 and creates nothing.
void SetTempFileNameFails(bool fails);

}  // namespace platform::testing
