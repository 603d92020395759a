// The program's own module: its executable's path (with Win32's truncation),
// its handle, the start-up information.
#include "kernel_test_support.h"

#include <climits>
#include <cstring>
#include <win32.h>

#include "kernel/testing.h"

namespace {

// Checks what a program can learn about itself, taking the link /proc/self/exe as the independent
// truth to compare with. Paths are asked for with buffers of several sizes to pin down truncation.
// One test puts a made-up path in place of the real one and must take it back, since the tests
// that follow compare with the real executable.
std::string RealExecutable() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(GetModuleFileNameA, GivesTheExecutablesPathAndTruncatesLikeWin32) {
    const std::string exe = RealExecutable();
    ASSERT_FALSE(exe.empty());
    // Length without the closing NUL, so a buffer of len + 1 is the smallest that holds the whole
    // path.
    const DWORD len = static_cast<DWORD>(exe.size());
    struct Case {
        DWORD size;
        // A path that fits returns its length; a truncated one returns the buffer size. Size 5
        // gives four characters, a NUL and the result 5.
        DWORD result;
        std::string text;
        DWORD error;  // ERROR_SUCCESS: set before the call and expected after
    } cases[] = {
        {len + 10, len, exe, ERROR_SUCCESS},
        {len + 1, len, exe, ERROR_SUCCESS},
        {len, len, exe.substr(0, len - 1), ERROR_INSUFFICIENT_BUFFER},
        {5, 5, exe.substr(0, 4), ERROR_INSUFFICIENT_BUFFER},
        {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case &c : cases) {
        // Longer than the largest size passed, len + 10, so a write past the stated size hits a
        // "#" and shows.
        std::string buffer(len + 20, '#');
        SetLastError(ERROR_SUCCESS);
        DWORD result = GetModuleFileNameA(nullptr, buffer.data(), c.size);
        EXPECT_EQ(result, c.result) << "size " << c.size;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << "size " << c.size;
        EXPECT_EQ(GetLastError(), c.error) << "size " << c.size;
        // Nothing beyond the buffer's stated size is touched.
        EXPECT_EQ(buffer.find_first_not_of('#', c.size), std::string::npos) << "size " << c.size;
    }
}

TEST(GetModuleFileNameA, ReportsThePathATestSets) {
    platform::testing::SetModuleFileName("/opt/books/ZELVANE.EXE");
    char buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 255), 22u);
    EXPECT_STREQ(buffer, "/opt/books/ZELVANE.EXE");
    // The made-up name is matched without regard to case.
    EXPECT_EQ(GetModuleHandleA("zelvane.exe"), GetModuleHandleA(nullptr));
    platform::testing::SetModuleFileName(nullptr);
    GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), RealExecutable());
}

TEST(GetModuleHandleA, IsStableAndNamesOnlyThisModule) {
    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), self);
    std::string exe = RealExecutable();
    // Only the part behind the last slash is passed, as a module is named without its folder.
    EXPECT_EQ(GetModuleHandleA(exe.substr(exe.rfind('/') + 1).c_str()), self);
    EXPECT_EQ(GetModuleHandleA("NO-SUCH-MODULE.DLL"), nullptr);
    // The handle names the module wherever a module is asked for.
    char buffer[MAX_PATH];
    EXPECT_GT(GetModuleFileNameA(self, buffer, sizeof buffer), 0u);
}

TEST(GetStartupInfoA, PrescribesNothingButItsSize) {
    STARTUPINFOA si;
    // Filled with non-zero bytes first, so a field that GetStartupInfoA leaves alone differs from
    // the zeroed copy below.
    std::memset(&si, 0xA5, sizeof si);
    GetStartupInfoA(&si);
    EXPECT_EQ(si.cb, sizeof si);
    EXPECT_EQ(si.dwFlags & STARTF_USESHOWWINDOW, 0u);
    STARTUPINFOA zero;
    std::memset(&zero, 0, sizeof zero);
    zero.cb = sizeof zero;
    EXPECT_EQ(std::memcmp(&si, &zero, sizeof si), 0);
}

}  // namespace
