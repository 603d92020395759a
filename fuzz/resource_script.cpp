// The resource-script compiler over any script: it may refuse the script,
// but only with a message, and what it compiles it can write out.
//
// The input is the script, then, after a NUL, the bytes of every other file
// the script names (an #include or an ICON), so that icon files are tried
// too.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "rc_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::size_t split = bytes.find('\0');
    std::string script(bytes.substr(0, split));
    std::string other = split == std::string_view::npos ? std::string() : std::string(bytes.substr(split + 1));

    zelvane_rc::Options options;
    options.readFile = [&](const std::string &path, std::string &contents) {
        contents = path == "fuzz.rc" ? script : other;
        return true;
    };
    zelvane_rc::Result result;
    if (!zelvane_rc::CompileScript("fuzz.rc", options, result)) {
        FUZZ_CHECK(!result.error.empty() && result.resources.empty());
        return 0;
    }
    FUZZ_CHECK(result.error.empty());
    std::string cpp = zelvane_rc::EmitCpp(result.resources, "fuzz.rc");
    FUZZ_CHECK(cpp.find("kModuleResourceCount") != std::string::npos);
    return 0;
}
