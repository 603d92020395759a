// The file source: an open file read by blocks of any size gives the
// readers the same bytes as the file's bytes read one at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "config/config.h"
#include "file_source.h"

namespace {

// A file read block by block is cut into the same lines as its bytes read
// one at a time, wherever a block ends: in a line, on a CR, an LF or 0x1A,
// or in a line longer than a path text.
TEST(ReadConfig, ReadsAFileAsItsBytes) {
    using namespace std::string_literals;
    const std::string longLine = std::string(300, 'x') + "\r\n";
    const std::string files[] = {
        "",
        "P\r\nA\r\n",
        "P\nA\r\nB\n\n",
        "X\rY\nA\r\r\nB\rC\rD\n",
        "P\nA\x1A" "B\nC\n",
        "P\n\x1A\nA\n",
        "P\nA\0B\nC\n"s,
        "last\r\n" + longLine + "ab\r" + longLine + std::string(256, 'y') + "\r\nz",
        "a\r" + std::string(255, 'b') + "\r\r" + std::string(10, 'c') + "\n\n",
    };
    char pattern[] = "/tmp/config-read-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    static FILESOURCE source; /* its block is too large for the stack */
    for (const std::string &bytes : files) {
        FILE *f = std::fopen(pattern, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        const CONFIGCONTENT expected = ParseConfig(bytes);
        for (DWORD cbRead : {1u, 2u, 3u, 7u, 64u, static_cast<DWORD>(FILE_BLOCK_SIZE)}) {
            HANDLE file = CreateFileA(pattern, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, NULL);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            StartFileSource(&source, file, cbRead);
            CONFIGCONTENT read;
            char szLast[PATH_TEXT_SIZE];
            ReadConfig(ReadFileSourceBlock, &source, szLast,
                       [](const char *szEntry, void *pContext) {
                           static_cast<CONFIGCONTENT *>(pContext)->entries.emplace_back(szEntry);
                       },
                       &read);
            CloseHandle(file);
            EXPECT_EQ(szLast, expected.lastPicked) << testing::PrintToString(bytes) << " by " << cbRead;
            EXPECT_EQ(read.entries, expected.entries) << testing::PrintToString(bytes) << " by " << cbRead;
        }
    }
    unlink(pattern);
}

}  // namespace
