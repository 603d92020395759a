// clock.cpp: Sleep and GetTickCount, from the monotonic clock, which no
// change of the wall clock moves.
#include "kernel/kernel_internal.h"

#include <cerrno>
#include <time.h>

void WINAPI Sleep(DWORD dwMilliseconds) {
    struct timespec left;
    left.tv_sec = static_cast<time_t>(dwMilliseconds / 1000);
    left.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    // A signal's handler may cut the sleep short; the rest is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Milliseconds since an unspecified start, wrapping at 2^32 as Windows'
// count does (about every 49.7 days), so that callers subtract, never compare.
DWORD WINAPI GetTickCount(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                            static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    return static_cast<DWORD>(ms);
}
