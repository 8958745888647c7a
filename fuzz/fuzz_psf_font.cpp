// The console font reader: any file's bytes either give a font or a one-line
// reason, and nothing is read outside them.
#include "fuzz/support.h"
#include "platform/host/psf_font.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that a read past the end is a finding.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto font = host::parse_cp437_font(bytes, error);
    if (!font) {
        fuzz::check(!error.empty(), "refused without a reason");
        fuzz::check(error.find('\n') == std::string::npos,
                    [&] { return "reason of more than one line: " + fuzz::hex(error); });
        fuzz::outcome("refused");
        return 0;
    }
    fuzz::outcome("read");
    return 0;
}
