// save_floor: the floor of the list's save, the least a program does to put
// the bytes of a configuration file in place safely: write them to a new
// file beside it, fsync, rename over it.
//
//   save_floor <configuration file> [folder]
//
// It reads the file as it stands (the bytes ZELVANE's save just wrote),
// says "ready" on stdout, and waits for a line on stdin; then it writes
// those bytes to "<file>.new" in one call, fsyncs, renames that over the
// file, and exits; with "folder" it also fsyncs the folder after the
// rename, which makes the rename itself last through a crash. The caller
// times the line to the end of the process, as it times ZELVANE's Alt+F4 to
// its end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

bool ReadWhole(const std::string &path, std::string &bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok) bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// fsync of the folder that holds the file.
bool SyncFolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace

int main(int argc, char **argv) {
    const bool syncFolder = argc == 3 && std::string(argv[2]) == "folder";
    if (argc != 2 && !syncFolder) {
        std::fprintf(stderr, "usage: save_floor <configuration file> [folder]\n");
        return 2;
    }
    const std::string path = argv[1], fresh = path + ".new";
    std::string bytes;
    if (!ReadWhole(path, bytes)) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 1;

    unlink(fresh.c_str());
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(fresh.c_str(), path.c_str()) != 0) {
        unlink(fresh.c_str());
        return 1;
    }
    return syncFolder && !SyncFolderOf(path) ? 1 : 0;
}
