// format_text with any format, any arguments and any buffer size (0 to
// 65535): the text stored is the formatted text cut to size - 1 characters
// and ended by a zero, the count returned is what was stored, and nothing is
// written past the buffer (a guard zone follows it) or at all when the size
// is 0 or the buffer is missing.
#include "fuzz/support.h"
#include "platform/helpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t max_arguments = 5;

struct Argument {
    char kind;  // 'i' int, 'u' unsigned, 'l' long, 'L' unsigned long, 's' string
    int i = 0;
    unsigned u = 0;
    long l = 0;
    unsigned long ul = 0;
    const char* s = nullptr;
};

// Calls format_text with the arguments as their own types. The formats are
// made up by the fuzzer, so the compiler cannot check them against the
// arguments: that is what this target does at run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class... Passed>
uint16_t call(char* buffer, uint16_t size, const char* format, const std::vector<Argument>& args, size_t next,
              Passed... passed) {
    if constexpr (sizeof...(Passed) == max_arguments) {
        return format_text(buffer, size, format, passed...);
    } else {
        if (next == args.size()) return format_text(buffer, size, format, passed...);
        const Argument& a = args[next];
        switch (a.kind) {
            case 'i': return call(buffer, size, format, args, next + 1, passed..., a.i);
            case 'u': return call(buffer, size, format, args, next + 1, passed..., a.u);
            case 'l': return call(buffer, size, format, args, next + 1, passed..., a.l);
            case 'L': return call(buffer, size, format, args, next + 1, passed..., a.ul);
            default: return call(buffer, size, format, args, next + 1, passed..., a.s);
        }
    }
}
#pragma GCC diagnostic pop

std::string hex_digits(unsigned long v) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789abcdef"[v % 16]);
        v /= 16;
    } while (v != 0);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint16_t buffer_size =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(0, 300) : in.ConsumeIntegral<uint16_t>();
    const bool no_buffer = in.ConsumeIntegralInRange(0, 31) == 0;
    const bool no_format = in.ConsumeIntegralInRange(0, 31) == 0;
    std::vector<std::string> strings;
    for (int k = 0; k < 3; ++k) strings.push_back(in.ConsumeRandomLengthString(300));
    std::string format = in.ConsumeRandomLengthString(1000);
    format.resize(std::strlen(format.c_str()));

    // The arguments the format asks for, in order, and the text it should give.
    std::vector<Argument> args;
    std::string expected;
    for (size_t p = 0; !no_format && p < format.size(); ++p) {
        if (format[p] != '%') {
            expected += format[p];
            continue;
        }
        if (p + 1 == format.size()) break;  // a lone % at the end is dropped
        const char c = format[++p];
        // l is a length only before d, u and x; otherwise an unknown conversion.
        const bool long_value = c == 'l' && p + 1 < format.size() &&
                                (format[p + 1] == 'd' || format[p + 1] == 'u' || format[p + 1] == 'x');
        const char conversion = long_value ? format[p + 1] : c;
        if ((conversion == 'd' || conversion == 'u' || conversion == 'x' || conversion == 'c' ||
             conversion == 's') &&
            args.size() == max_arguments) {
            format.resize(p - 1);  // no more arguments to give: the format ends here
            break;
        }
        if (long_value) {
            ++p;
            Argument a{conversion == 'd' ? 'l' : 'L'};
            if (conversion == 'd') {
                a.l = in.ConsumeIntegral<long>();
                expected += std::to_string(a.l);
            } else {
                a.ul = in.ConsumeIntegral<unsigned long>();
                expected += conversion == 'u' ? std::to_string(a.ul) : hex_digits(a.ul);
            }
            args.push_back(a);
            continue;
        }
        Argument a{c == 's' ? 's' : (c == 'u' || c == 'x') ? 'u' : 'i'};
        switch (c) {
            case 'd':
                a.i = in.ConsumeIntegral<int>();
                expected += std::to_string(a.i);
                break;
            case 'c':
                a.i = in.ConsumeIntegral<int>();
                expected += static_cast<char>(a.i);
                break;
            case 'u':
                a.u = in.ConsumeIntegral<unsigned>();
                expected += std::to_string(a.u);
                break;
            case 'x':
                a.u = in.ConsumeIntegral<unsigned>();
                expected += hex_digits(a.u);
                break;
            case 's': {
                const size_t which = in.ConsumeIntegralInRange<size_t>(0, 3);
                a.s = which < 3 ? strings[which].c_str() : nullptr;
                if (a.s != nullptr) expected += a.s;
                break;
            }
            case '%': expected += '%'; continue;
            default:
                expected += '%';
                expected += c;
                continue;
        }
        args.push_back(a);
    }

    fuzz::GuardedBuffer buffer(buffer_size);
    char* target = no_buffer ? nullptr : buffer.data();
    const uint16_t stored = call(target, buffer_size, no_format ? nullptr : format.c_str(), args, 0);
    buffer.check_guard("format_text");

    const size_t room = buffer_size == 0 ? 0 : buffer_size - 1U;
    const size_t want = (no_buffer || buffer_size == 0) ? 0 : std::min(expected.size(), room);
    fuzz::check(stored == want, [&] {
        return "returned " + std::to_string(stored) + ", stored should be " + std::to_string(want);
    });
    if (no_buffer || buffer_size == 0) {
        for (size_t k = 0; k < buffer_size; ++k)
            fuzz::check(static_cast<uint8_t>(buffer.data()[k]) == 0xCC,
                        "wrote into a buffer it was not given");
        return 0;
    }
    fuzz::check(std::memcmp(buffer.data(), expected.data(), want) == 0,
                "stored text differs from the formatted text");
    fuzz::check(buffer.data()[want] == '\0', "no terminating zero after the text");
    return 0;
}
