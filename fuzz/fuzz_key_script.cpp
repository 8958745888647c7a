// The key-script parser. Two kinds of input, chosen by the first byte:
// - any script: it parses to at most as many bytes as it has characters, a
//   script without braces is its own bytes, and a refusal is one line;
// - key bytes and a way to write each: the script written from them parses
//   back to exactly those bytes.
#include "fuzz/support.h"
#include "platform/host/options.h"

#include <cstdio>
#include <string>

namespace {

struct Named {
    const char* name;
    uint8_t code;
};
constexpr Named plain_keys[] = {{"Enter", 13}, {"Esc", 27}, {"Tab", 9}, {"Backspace", 8}};
constexpr Named extended_keys[] = {{"Up", 72},     {"Down", 80},   {"Left", 75}, {"Right", 77},
                                   {"Home", 71},   {"End", 79},    {"PgUp", 73}, {"PgDn", 81},
                                   {"Insert", 82}, {"Delete", 83}, {"F1", 59},   {"F10", 68}};
constexpr char alt_letters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
constexpr uint8_t alt_codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                 33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};

void any_script(const std::string& script) {
    std::string error;
    const auto keys = host::parse_key_script(script, error);
    if (!keys) {
        fuzz::check(!error.empty(), "refused without a message");
        fuzz::check(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos,
                    [&] { return "message of more than one line: " + fuzz::hex(error); });
        return;
    }
    fuzz::check(keys->size() <= script.size(), "more key bytes than script characters");
    if (script.find('{') == std::string::npos) fuzz::check(*keys == script, "a plain script changed");
}

// Writes one key (or an extended pair) from the input; returns its bytes.
std::string write_key(FuzzedDataProvider& in, std::string& script) {
    const auto byte = in.ConsumeIntegral<uint8_t>();
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {  // {0xNN} in either case
            char b[8];
            std::snprintf(b, sizeof b, in.ConsumeBool() ? "{0x%02x}" : "{0X%02X}", byte);
            script += b;
            return std::string(1, static_cast<char>(byte));
        }
        case 1: {
            const Named& k = plain_keys[byte % 4];
            script += std::string("{") + k.name + "}";
            return std::string(1, static_cast<char>(k.code));
        }
        case 2: {
            const Named& k = extended_keys[byte % 12];
            script += std::string("{") + k.name + "}";
            return std::string{'\0', static_cast<char>(k.code)};
        }
        case 3: {
            const size_t i = byte % 26;
            const char letter = in.ConsumeBool() ? alt_letters[i] : static_cast<char>(alt_letters[i] + 32);
            script += std::string("{Alt+") + letter + "}";
            return std::string{'\0', static_cast<char>(alt_codes[i])};
        }
        default:  // the byte itself; a brace is doubled
            script += byte == '{' ? std::string("{{") : std::string(1, static_cast<char>(byte));
            return std::string(1, static_cast<char>(byte));
    }
}

void written_keys(FuzzedDataProvider& in) {
    std::string script;
    std::string expected;
    while (in.remaining_bytes() > 0) expected += write_key(in, script);
    std::string error;
    const auto keys = host::parse_key_script(script, error);
    fuzz::check(keys.has_value(),
                [&] { return "refused a well-formed script: " + error + " in " + fuzz::hex(script); });
    fuzz::check(*keys == expected, [&] {
        return "script " + fuzz::hex(script) + " gave " + fuzz::hex(*keys) + ", not " + fuzz::hex(expected);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1U) == 0) {
        any_script(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        FuzzedDataProvider in(data + 1, size - 1);
        written_keys(in);
    }
    return 0;
}
