#include "fixture.h"
#include "platform/helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// format_text through its va_list form, where the compiler does not check the
// format: some formats below are wrong on purpose.
std::string f(const char* format, ...) {
    char b[80];
    va_list args;
    va_start(args, format);
    format_text_v(b, sizeof b, format, args);
    va_end(args);
    return b;
}

}  // namespace

TEST(FormatText, Conversions) {
    struct Case {
        std::string expected;
        std::string got;
    };
    const std::vector<Case> cases{
        {"Last track on drive No 1 is .. 614", f("Last track on drive No %x is .. %u", 1U, 614U)},
        {"Parked at track 1024", f("Parked at track %d", 1024)},
        {"-32768 0 65535 ffff 0", f("%d %d %u %x %x", -32768, 0, 65535U, 0xFFFFU, 0U)},
        {"-2147483648", f("%d", static_cast<int>(0x80000000U))},
        {"100% a%q", f("100%% a%q")},
        {"end", f("end%")},
        // l before d, u and x: a long (64 bits on Linux); elsewhere shown.
        {"-2147483648 4294967295 89abcdef 1",
         f("%ld %lu %lx %u", -2147483647L - 1, 4294967295UL, 0x89ABCDEFUL, 1U)},
        {"18446744073709551615 -9223372036854775808", f("%lu %ld", ~0UL, -9223372036854775807L - 1)},
        {"%lq %ls %l%", f("%lq %ls %l%%")},
        {"%l", f("%l")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatText, ThirtyTwoBitValuesThroughTheirMacros) {
    // The conversions of int32_t and uint32_t on this target, checked by the
    // compiler; the %u after them must still find its own argument.
    char b[80];
    format_text(b, sizeof b, "%" FORMAT_D32 " %" FORMAT_U32 " %" FORMAT_X32 " %u", INT32_MIN, UINT32_MAX,
                uint32_t{0x12345678}, 7U);
    EXPECT_STREQ(b, "-2147483648 4294967295 12345678 7");
}

TEST(FormatText, CountsTextsOf32768CharactersAndMore) {
    const std::string text(40000, 'x');
    std::vector<char> buf(65535);
    EXPECT_EQ(format_text(buf.data(), 40001, "%s", text.c_str()), 40000U);
    EXPECT_EQ(std::string(buf.data()), text);
    // Cut to the largest buffer a 16-bit size gives.
    EXPECT_EQ(format_text(buf.data(), 65535, "%s%s", text.c_str(), text.c_str()), 65534U);
    EXPECT_EQ(buf[65534], '\0');
}

TEST(FormatText, NeverWritesPastItsBuffer) {
    // A poisoned buffer with a guard zone after the size handed over.
    for (uint16_t size = 0; size <= 12; ++size) {
        SCOPED_TRACE(size);
        std::array<char, 32> buf;
        buf.fill('\x55');
        const uint16_t n = format_text(buf.data(), size, "abc %u %d %x", 123456789U, -42, 0xABCDU);
        for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], '\x55') << "byte " << i << " written";
        if (size == 0) {
            EXPECT_EQ(n, 0);
            continue;
        }
        EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
        EXPECT_EQ(n, size - 1 < 22 ? size - 1U : 22U);
        EXPECT_EQ(std::string(buf.data()),
                  std::string("abc 123456789 -42 abcd").substr(0, static_cast<size_t>(n)));
    }
    EXPECT_EQ(format_text(nullptr, 10, "x"), 0U);
}

TEST(ToUpper, OnlyLettersAToZ) {
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<uint8_t>(c);
        const uint8_t expected = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : u;
        ASSERT_EQ(to_upper(u), expected) << c;
    }
}

class ConsoleTest : public MachineTest {};

TEST_F(ConsoleTest, ConsolePutGoesThroughFunction06) {
    console_put(7);
    console_put('A');
    ASSERT_EQ(m().calls.size(), 2U);
    EXPECT_EQ(m().calls[0].number, 0x21);
    EXPECT_EQ(m().calls[0].in.ax & 0xFF00, 0x0600);
    EXPECT_EQ(m().calls[0].in.dl(), 7);
    EXPECT_EQ(m().beeps, 1);
    EXPECT_EQ(m().standard_output, std::string("\aA"));
}

TEST_F(ConsoleTest, TextModeLineEnds) {
    print_text("a\nb\n\n%u\n", 5U);
    write_text(nullptr);  // no text: nothing is read or written
    print_text(nullptr);
    write_text("");
    EXPECT_EQ(m().standard_output, "a\r\nb\r\n\r\n5\r\n");
}

TEST_F(ConsoleTest, FarCopyMovesBytesBetweenSegments) {
    for (uint16_t i = 0; i < 16; ++i)
        m().write8(emu::Machine::linear(0x2000, i), static_cast<uint8_t>(i + 1));
    far_copy(0x2000, 0, 0x3000, 8, 16);
    for (uint16_t i = 0; i < 16; ++i)
        EXPECT_EQ(m().read8(emu::Machine::linear(0x3000, static_cast<uint16_t>(8 + i))), i + 1);
    EXPECT_EQ(m().read8(emu::Machine::linear(0x3000, 7)), 0);
    EXPECT_EQ(m().read8(emu::Machine::linear(0x3000, 24)), 0);
}

TEST_F(ConsoleTest, ConsoleOnScreenWritesAtTheCursorAsTheTeletype) {
    m().console_on_screen = true;
    print_text("ab\ncd");
    console_put(7);
    EXPECT_EQ(m().text_at(1, 1, 2), "ab");
    EXPECT_EQ(m().text_at(2, 1, 2), "cd");
    EXPECT_EQ(m().cursor_row(), 2);
    EXPECT_EQ(m().cursor_column(), 3);
    EXPECT_EQ(m().beeps, 1);
    EXPECT_TRUE(m().standard_output.empty());
    // At the bottom row a line end scrolls the page.
    for (int i = 0; i < 24; ++i) print_text("\n");
    EXPECT_EQ(m().text_at(1, 1, 2), "cd");
    EXPECT_EQ(m().cursor_row(), 25);
}

namespace {
// A source whose keys have run out, as in a headless run.
class NoMoreKeys final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override { return std::nullopt; }
    std::optional<uint8_t> poll_key() override { return std::nullopt; }
    [[nodiscard]] bool exhausted() const override { return true; }
};

int16_t poll_once() {
    RegisterBlock r{};
    r.set_ah(0x06);
    r.set_dl(0xFF);
    const uint16_t flags = pc::firmware_interrupt(0x21, r, r);
    return (flags & pc::zero_flag) != 0 ? -1 : r.al();
}
}  // namespace

TEST_F(ConsoleTest, PollingForKeysThatCannotComeEndsLikeAKeyWait) {
    NoMoreKeys source;
    m().key_source = &source;
    m().idle_poll_limit = 0.05;
    m().type("a");
    EXPECT_EQ(poll_once(), 'a');
    long polls = 0;
    EXPECT_THROW(
        for (;;) {
            ASSERT_EQ(poll_once(), -1);
            ++polls;
        },
        emu::KeysExhausted);
    EXPECT_GT(polls, 1);
}

TEST_F(ConsoleTest, PollingGoesOnWhileKeysCanStillCome) {
    m().idle_poll_limit = 0.0;
    // No source at all (keys typed by the test): polls just report nothing.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(poll_once(), -1);
}
