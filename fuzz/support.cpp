#include "fuzz/support.h"

#include "platform/screen.h"
#include "tests/program_state.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace fuzz {
namespace {

constexpr uint32_t video_begin = 0xB0000;  // B000:0000
constexpr uint32_t video_end = 0xC0000;    // B800:7FFF + 1

// BIOS data area bytes in which the firmware keeps its own state.
struct Range {
    uint32_t begin;
    uint32_t end;
};
constexpr Range firmware_state[] = {
    {0x449, 0x44C},  // video mode, columns
    {0x450, 0x465},  // cursor positions of 8 pages, cursor shape, active page, CRTC base
    {0x46C, 0x471},  // tick count and midnight flag
};

bool firmware_byte(uint32_t address) {
    for (const Range& r : firmware_state)
        if (address >= r.begin && address < r.end) return true;
    return false;
}

struct Outcomes {
    std::map<std::string, long> counts;
    ~Outcomes() {
        if (std::getenv("FUZZ_OUTCOMES") == nullptr) return;
        for (const auto& [name, count] : counts)
            std::fprintf(stderr, "outcome %s: %ld\n", name.c_str(), count);
    }
};

}  // namespace

void outcome(const char* name) {
    static Outcomes outcomes;
    ++outcomes.counts[name];
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

namespace {

// The one machine of the process, and its memory as the current Pc started:
// start_pages tells the pages of start_image that may be other than zero.
emu::Machine& reset_machine(emu::Config config) {
    static emu::Machine machine;
    machine.reset(std::move(config));
    return machine;
}
std::vector<uint8_t> start_image(emu::Machine::memory_size, 0);
std::array<bool, emu::Machine::page_count> start_pages{};

}  // namespace

Pc::Pc(emu::Config config) : machine_(reset_machine(std::move(config))), attached_(machine_) {
    machine_.set_clock_fixed(12 * 3600.0);
    keep_as_start();
    reset_program_state();
}

// The machine goes back to its default state at the end as well: it frees
// what the input made it hold, so that every input leaves as many heap
// blocks behind as it found (libFuzzer takes a difference for a leak and
// runs the input again to look for it).
Pc::~Pc() { machine_.reset(); }

void Pc::keep_as_start() {
    const emu::ZeroPageBytes& now = std::as_const(machine_).memory();
    for (uint32_t page = 0; page < emu::Machine::page_count; ++page) {
        const bool written = machine_.page_written(page);
        if (!written && !start_pages[page]) continue;  // zero in both
        std::memcpy(&start_image[page * emu::Machine::page_size], &now[page * emu::Machine::page_size],
                    emu::Machine::page_size);
        start_pages[page] = written;
    }
}

// Pages the machine has not written since its reset are zero, as they were
// at the start.
void Pc::check_memory() {
    const std::bitset<256>& vector_set = machine_.vectors_set;
    const emu::ZeroPageBytes& now = std::as_const(machine_).memory();
    constexpr uint32_t page = emu::Machine::page_size;
    for (uint32_t p = 0; p < emu::Machine::page_count; ++p) {
        const uint32_t begin = p * page;
        if (begin >= video_begin && begin < video_end) continue;
        if (!machine_.page_written(p) || std::memcmp(&now[begin], &start_image[begin], page) == 0) continue;
        for (uint32_t a = begin; a < begin + page; ++a) {
            if (now[a] == start_image[a]) continue;
            if (a < 0x400 && vector_set[a / 4]) continue;
            if (firmware_byte(a)) continue;
            char where[96];
            std::snprintf(where, sizeof where,
                          "memory at %05X changed from %02X to %02X, outside video memory",
                          static_cast<unsigned>(a), start_image[a], now[a]);
            fail(where);
        }
    }
}

void Pc::check_cursor() {
    const int row = machine_.cursor_row();
    const int column = machine_.cursor_column();
    if (row < 1 || row > 25 || column < 1 || column > 80)
        fail("cursor off the screen at row " + std::to_string(row) + ", column " + std::to_string(column));
}

emu::Config machine_config(FuzzedDataProvider& in) {
    emu::Config config;
    constexpr emu::Display kinds[] = {emu::Display::vga, emu::Display::ega, emu::Display::cga,
                                      emu::Display::mda, emu::Display::hercules};
    config.display = kinds[in.ConsumeIntegralInRange<size_t>(0, 4)];
    config.cursor_row = in.ConsumeIntegralInRange(1, 25);
    config.cursor_column = in.ConsumeIntegralInRange(1, 80);
    return config;
}

GuardedBuffer::GuardedBuffer(size_t size, uint8_t poison)
    : size_(size), bytes_(size + guard_size, guard_byte) {
    std::memset(bytes_.data(), poison, size);
}

void GuardedBuffer::check_guard(const std::string& what) const {
    for (size_t i = 0; i < guard_size; ++i) {
        if (bytes_[size_ + i] != guard_byte)
            fail(what + ": wrote byte " + std::to_string(size_ + i) + " of a " + std::to_string(size_) +
                 "-byte buffer");
    }
}

void type_keys(emu::Machine& m, const std::string& keys) {
    m.keys.clear();
    m.type(keys);
}

std::string key_stream(FuzzedDataProvider& in, const std::string& ending) {
    const bool end = in.ConsumeIntegralInRange(0, 3) != 3;  // also when the input has run out
    return in.ConsumeRemainingBytesAsString() + (end ? ending : std::string());
}

int16_t small_int16(FuzzedDataProvider& in, int16_t low, int16_t high) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return in.ConsumeIntegral<int16_t>();
        case 1: return static_cast<int16_t>(in.ConsumeBool() ? -1 : 0);
        default: return static_cast<int16_t>(in.ConsumeIntegralInRange<int32_t>(low - 2, high + 2));
    }
}

int32_t any_int32(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeIntegral<int32_t>();
        default: return in.ConsumeIntegralInRange<int32_t>(-2, 17);
    }
}

std::string hex(const std::string& bytes, size_t limit) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(bytes[i]));
        out += b;
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

}  // namespace fuzz
