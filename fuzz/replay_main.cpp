// replay_main.cpp: runs a fuzz target without libFuzzer, so that every
// compiler builds it and CTest keeps its seeds passing.
//
//   replay-<target> <corpus folder> <generated inputs> [longest generated input]
//
// First every file of the corpus folder, in the order of their names; then
// the given number of inputs made from a fixed seed, so that every run tries
// the same ones: half are random bytes (drawn mostly from the bytes that
// parsers treat specially), half are seeds with a few bytes changed, put
// in, taken out or copied from another seed. A failing target aborts or
// crashes; the driver then says which input it was running and leaves that
// input in the file replay-crash in the current folder, for the fuzzer
// itself or a debugger to run again.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// splitmix64: small, and the same numbers on every platform.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

// Line ends, the end-of-text byte, NUL, quotes, separators, blanks, the
// ordinal mark's bytes and the top of the code page.
const std::uint8_t kSpecialBytes[] = {0x00, 0x0A, 0x0D, 0x1A, '"', '\\', '/', ' ', '\t', ':', '.',
                                      '#',  ',',  '&',  'A',  'a', '0',  '1', 0x7F, 0x80, 0xFF};

std::uint8_t randomByte(Random &rng) {
    if (rng.below(4) == 0) return static_cast<std::uint8_t>(rng.next());
    return kSpecialBytes[rng.below(sizeof kSpecialBytes)];
}

std::vector<std::uint8_t> randomInput(Random &rng, std::size_t longest) {
    // Mostly short inputs, now and then one up to the longest.
    std::size_t size = rng.below(4) == 0 ? rng.below(longest + 1) : rng.below(std::min<std::size_t>(longest, 64) + 1);
    std::vector<std::uint8_t> input(size);
    for (std::uint8_t &b : input) b = randomByte(rng);
    return input;
}

std::vector<std::uint8_t> mutatedSeed(Random &rng, const std::vector<std::vector<std::uint8_t>> &seeds,
                                      std::size_t longest) {
    std::vector<std::uint8_t> input = seeds[rng.below(seeds.size())];
    std::size_t edits = 1 + rng.below(8);
    for (std::size_t e = 0; e < edits; ++e) {
        std::size_t at = rng.below(input.size() + 1);
        switch (rng.below(4)) {
        case 0:  // change a byte
            if (at < input.size()) input[at] = randomByte(rng);
            break;
        case 1:  // put a byte in
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), randomByte(rng));
            break;
        case 2:  // take a run out
            if (at < input.size()) {
                std::size_t n = 1 + rng.below(std::min<std::size_t>(16, input.size() - at));
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(at + n));
            }
            break;
        default: {  // copy a run of another seed in
            const std::vector<std::uint8_t> &other = seeds[rng.below(seeds.size())];
            std::size_t from = rng.below(other.size() + 1);
            std::size_t n = rng.below(std::min<std::size_t>(64, other.size() - from) + 1);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         other.begin() + static_cast<std::ptrdiff_t>(from),
                         other.begin() + static_cast<std::ptrdiff_t>(from + n));
        }
        }
    }
    if (input.size() > longest) input.resize(longest);
    return input;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input under way, for the crash handler.
char currentLabel[256];
const std::uint8_t *currentData = nullptr;
std::size_t currentSize = 0;

void onCrash(int signal) {
    // Only calls that are safe inside a signal handler.
    const char before[] = "replay: crashed on ";
    const char after[] = "; the input is in replay-crash\n";
    ssize_t ignored = write(2, before, sizeof before - 1);
    ignored = write(2, currentLabel, std::strlen(currentLabel));
    ignored = write(2, after, sizeof after - 1);
    int fd = open("replay-crash", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ignored = write(fd, currentData, currentSize);
        close(fd);
    }
    (void)ignored;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const char *label, const std::vector<std::uint8_t> &input) {
    // A copy of exactly the input's size, so that a sanitizer sees a read past its end.
    std::uint8_t *copy = new std::uint8_t[input.size() ? input.size() : 1];
    std::copy(input.begin(), input.end(), copy);
    std::snprintf(currentLabel, sizeof currentLabel, "%s", label);
    currentData = copy;
    currentSize = input.size();
    LLVMFuzzerTestOneInput(copy, input.size());
    currentData = nullptr;
    delete[] copy;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <generated inputs> [longest generated input]\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    long generated = std::atol(argv[2]);
    std::size_t longest = argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 4096;

    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    if (error || files.empty()) {
        std::fprintf(stderr, "%s: no seed files in %s\n", argv[0], folder.c_str());
        return 2;
    }
    std::sort(files.begin(), files.end());

    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onCrash);

    std::vector<std::vector<std::uint8_t>> seeds;
    for (const auto &path : files) {
        seeds.push_back(readFile(path));
        run(("seed " + path.filename().string()).c_str(), seeds.back());
    }

    Random rng{0x5EEDF00Dull};
    for (long i = 0; i < generated; ++i) {
        std::vector<std::uint8_t> input = (i % 2 == 0) ? randomInput(rng, longest) : mutatedSeed(rng, seeds, longest);
        run(("generated input " + std::to_string(i)).c_str(), input);
    }
    std::printf("%zu seeds and %ld generated inputs passed\n", seeds.size(), generated);
    return 0;
}
