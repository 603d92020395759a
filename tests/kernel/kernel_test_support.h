// kernel_test_support.h: scratch folders, file helpers and the test engine's
// record, for the kernel's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace kerneltest {

namespace fs = std::filesystem;

// A fresh folder, removed with all it holds when the test ends.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zk-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The bytes a hex text stands for; what is not hex comes back as it is, so
// that a missing value shows in a failure instead of throwing.
inline std::string FromHex(const std::string &hex) {
    if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
        return hex;
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// What the test engine's "record" command wrote, texts decoded.
struct EngineRecord {
    std::map<std::string, std::string> values;
    std::string get(const std::string &key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string("<missing>") : it->second;
    }
    int argc() const { return std::atoi(get("argc").c_str()); }
    std::string arg(int i) const { return FromHex(get("arg" + std::to_string(i))); }
    std::string cwd() const { return FromHex(get("cwd")); }
    std::string exe() const { return FromHex(get("exe")); }
};

inline EngineRecord ReadRecord(const std::string &path) {
    EngineRecord record;
    std::istringstream lines(ReadBytes(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t blank = line.find(' ');
        record.values[line.substr(0, blank)] =
            blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return record;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool hadOld_ = false;
};

}  // namespace kerneltest
