// folder_watch.h: what happened to the names in one folder while a test ran,
// seen through inotify. A file can be made and removed again within one
// command; looking at the folder afterwards would miss it, this does not.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zelvane_test {

class FolderWatch {
public:
    explicit FolderWatch(const std::string &folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0) << "inotify_init1";
        if (fd_ >= 0) {
            EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE), 0);
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Since the last call, in order: "create NAME" for a name that was made,
    // "move NAME" for a file renamed to the name, "write NAME" for a file of
    // that name closed after writing.
    std::vector<std::string> events() {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const inotify_event *e = reinterpret_cast<const inotify_event *>(buffer + at);
                std::string name = e->len ? e->name : "";
                if (e->mask & IN_CREATE) seen.push_back("create " + name);
                if (e->mask & IN_MOVED_TO) seen.push_back("move " + name);
                if (e->mask & IN_CLOSE_WRITE) seen.push_back("write " + name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return seen;
    }

private:
    int fd_ = -1;
};

}  // namespace zelvane_test
