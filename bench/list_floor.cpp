// list_floor: the floor of the list's load, the least a program does to have
// the lines of a configuration file in the list box's order: one thread,
// the file read whole, each entry a view into it, one std::sort (none when
// one pass finds the lines in order already).
//
//   list_floor <file> full   sorts with the list box's compare
//   list_floor <file> keys   sorts by eight folded bytes after the beginning
//                            all the entries share as integers, and each run
//                            of equal keys the same way after the beginning
//                            its entries share: a key sort, with no compare
//                            of texts
//
// Line 1 is the last-picked path and is not sorted; CR LF ends a line as
// LF does. It prints the count and the first and last entry's lengths, so
// that the sort's result is used; with LIST_FLOOR_CHECK set it also checks
// the order it made, and fails when it is wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "list_order.h"

namespace {

bool ReadWhole(const char *path, std::string &bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(done);
    return true;
}

// The entries: every line after the first, without its CR LF.
std::vector<std::string_view> Entries(std::string_view text) {
    std::vector<std::string_view> entries;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!first) entries.push_back(line);
        first = false;
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return entries;
}

void SortFull(std::vector<std::string_view> &entries) {
    std::sort(entries.begin(), entries.end(), bench_order::Before);
}

struct Keyed {
    uint64_t key;
    std::string_view text;
};

// How many leading bytes, from `from` on, all the entries of a run share, folded.
std::size_t SharedStart(const Keyed *first, const Keyed *end, std::size_t from) {
    std::size_t shared = first->text.size();
    for (const Keyed *k = first + 1; k != end && shared > from; ++k)
        shared = std::min(shared, bench_order::Alike(first->text, k->text));
    return std::max(shared, from);
}

// Sorts a run whose entries all share their first `from` bytes, folded: by
// the eight folded bytes after the start they share, then each run of equal
// keys the same way, eight bytes further on. A key with a zero byte ends its
// entries, so entries with equal such keys are equal.
void SortRun(Keyed *first, Keyed *end, std::size_t from) {
    if (end - first < 2) return;
    const std::size_t shared = SharedStart(first, end, from);
    for (Keyed *k = first; k != end; ++k) k->key = bench_order::Key(k->text, shared);
    std::sort(first, end, [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    for (Keyed *run = first; run != end;) {
        Keyed *next = run + 1;
        while (next != end && next->key == run->key) ++next;
        if (next - run > 1 && (run->key & 0xFF) != 0) SortRun(run, next, shared + 8);
        run = next;
    }
}

void SortByKeys(std::vector<std::string_view> &entries) {
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (std::string_view e : entries) keyed.push_back({0, e});
    SortRun(keyed.data(), keyed.data() + keyed.size(), 0);
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[2], "full") != 0 && std::strcmp(argv[2], "keys") != 0)) {
        std::fprintf(stderr, "usage: list_floor <file> full|keys\n");
        return 2;
    }
    std::string bytes;
    if (!ReadWhole(argv[1], bytes)) return 1;
    std::vector<std::string_view> entries = Entries(bytes);
    // Lines already in order cost one pass: the least a program does there
    // is to see that they are.
    if (std::is_sorted(entries.begin(), entries.end(), bench_order::Before)) {
    } else if (std::strcmp(argv[2], "full") == 0) {
        SortFull(entries);
    } else {
        SortByKeys(entries);
    }
    std::printf("%zu %zu %zu\n", entries.size(), entries.empty() ? 0 : entries.front().size(),
                entries.empty() ? 0 : entries.back().size());
    if (std::getenv("LIST_FLOOR_CHECK"))
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (bench_order::Before(entries[i], entries[i - 1])) return 3;
    return 0;
}
