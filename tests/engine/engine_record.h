// engine_record.h: what the test engine's "record" command wrote, read back
// by the tests that run the engine. One line a value, "key value"; texts
// that may hold any byte (arguments, folders, the environment) in hex.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test_engine {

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

struct EngineRecord {
    std::map<std::string, std::string> values;
    std::string get(const std::string &key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string("<missing>") : it->second;
    }
    std::string text(const std::string &key) const { return FromHex(get(key)); }
    int argc() const { return std::atoi(get("argc").c_str()); }
    std::string arg(int i) const { return text("arg" + std::to_string(i)); }
    std::string cwd() const { return text("cwd"); }
    std::string exe() const { return text("exe"); }
};

inline EngineRecord ReadRecord(const std::string &path) {
    EngineRecord record;
    std::ifstream in(path, std::ios::binary);
    std::stringstream lines;
    lines << in.rdbuf();
    for (std::string line; std::getline(lines, line);) {
        std::size_t blank = line.find(' ');
        record.values[line.substr(0, blank)] =
            blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return record;
}

}  // namespace test_engine
