// The machine option parser: any argument vector either gives options within
// the machine's limits or a one-line error that names the option.
#include "fuzz/support.h"
#include "platform/host/options.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by zero bytes, as in the kernel's argv block.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    std::string error;
    const auto options = host::parse_options(args, error);
    if (!options) {
        fuzz::check(!error.empty(), "refused without a message");
        fuzz::check(error.compare(0, 2, "--") == 0,
                    [&] { return "message does not start with the option: " + error; });
        fuzz::check(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
                    [&] { return "message of more than one line: " + fuzz::hex(error); });
        return 0;
    }
    const emu::Config& c = options->machine;
    for (const emu::Disk& d : c.disks) {
        fuzz::check(d.cylinders >= 1 && d.heads >= 1 && d.heads <= 256 && d.sectors >= 1 && d.sectors <= 63,
                    "disk geometry out of range");
    }
    fuzz::check(c.cursor_row >= 1 && c.cursor_row <= 25 && c.cursor_column >= 1 && c.cursor_column <= 80,
                "cursor option out of range");
    fuzz::check(options->keys_given || options->keys.empty(), "keys without --keys");
    // Every argument is an option, the value of one, or the program's own.
    fuzz::check(options->arguments.size() <= args.size(), "more program arguments than given");

    // What the options give is a machine that can be built and booted.
    fuzz::Pc pc(c);
    pc.check_cursor();
    return 0;
}
