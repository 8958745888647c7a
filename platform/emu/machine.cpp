#include "platform/emu/machine.h"

#include "platform/emu/bios_data_area.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace emu {
namespace {

// The video firmware calls that only report (cursor, character, mode,
// display combination, EGA information, palette and DAC reads).
bool video_query(const RegisterBlock& r) {
    const auto ah = static_cast<uint8_t>(r.ax >> 8U);
    const auto al = static_cast<uint8_t>(r.ax & 0xFFU);
    switch (ah) {
        case 0x03:
        case 0x08:
        case 0x0F:
        case 0x12:
        case 0x1A: return true;
        case 0x10: return al == 0x07 || al == 0x08 || al == 0x09 || al == 0x15 || al == 0x17 || al == 0x1A;
        default: return false;
    }
}

// Local time of day. The local time is worked out (localtime_r) once a
// minute, which keeps a change of the clock or of summer time within a
// minute; in between, the seconds since that moment's midnight follow from
// the system clock alone.
double host_seconds_since_midnight() {
    using namespace std::chrono;
    static system_clock::time_point midnight{};
    static system_clock::time_point recheck{};
    const system_clock::time_point now = system_clock::now();
    if (now >= recheck || now < midnight) {
        const std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        const auto into_day = hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
        const system_clock::time_point whole_second = system_clock::from_time_t(t);
        midnight = whole_second - into_day;
        recheck = whole_second + seconds(60 - local.tm_sec);
    }
    return duration<double>(now - midnight).count();
}

}  // namespace

Machine* detail::current_machine = nullptr;

void detail::no_machine_attached() {
    std::fputs(
        "emu::machine(): no emulated PC is attached (attach one with emu::Attach before the PC layer is "
        "used)\n",
        stderr);
    std::abort();
}

void attach(Machine* m) { detail::current_machine = m; }
Machine* Attach::current_or_null() { return detail::current_machine; }

Machine::Machine(Config config) : Machine(std::move(config), ZeroPageBytes(memory_size)) {}

Machine::Machine(Config config, ZeroPageBytes zeroed_memory)
    : config_(std::move(config)), memory_(std::move(zeroed_memory)) {
    // The firmware writes the vector table, the BIOS data area and text
    // video memory directly, not through write8: those pages count as
    // written from the start.
    mark_written(0, page_size);
    mark_written(0xB0000, 0x10000);
    for (const Disk& d : config_.disks) disks.push_back(DiskState{d, 0, 0, 0});
    clock = host_seconds_since_midnight;

    // Equipment word: bits 4-5 give the initial video mode (10b colour 80x25,
    // 11b monochrome); one diskette drive (bit 0, bits 6-7 = 0).
    write16(bda_equipment, static_cast<uint16_t>(is_mono() ? 0x0031 : 0x0021));
    // DOSBox keeps 2 there whatever is mounted.
    write8(bda_disk_count, config_.firmware == Firmware::dosbox
                               ? 2
                               : static_cast<uint8_t>(disks.size() > 255 ? 255 : disks.size()));
    set_video_mode(is_mono() ? 7 : 3);
    // QEMU's and Bochs's BIOSes leave the diskette controller's line (IRQ 6)
    // unmasked; the XT BIOS too, and IRQ 2 masked (an XT has no second
    // controller there).
    if (config_.firmware == Firmware::seabios || config_.firmware == Firmware::bochs) pic.write(0x21, 0xB8);
    if (config_.firmware == Firmware::xtbios) pic.write(0x21, 0xBC);
    // DOSBox's DOS starts with Ctrl-Break checking off, a DOS kernel booted
    // without BREAK= in its configuration with it on.
    break_checking = config_.firmware != Firmware::dosbox;

    const int row = config_.cursor_row < 1 ? 1 : (config_.cursor_row > 25 ? 25 : config_.cursor_row);
    const int col = config_.cursor_column < 1 ? 1 : (config_.cursor_column > 80 ? 80 : config_.cursor_column);
    write8(bda_cursor_pos, static_cast<uint8_t>(col - 1));
    write8(bda_cursor_pos + 1, static_cast<uint8_t>(row - 1));

    // Vector table: the BIOS's handlers; DOS's own critical-error handler.
    for (int n = 0; n < 256; ++n) {
        const bool irq = n >= 0x08 && n <= 0x0F;
        set_vector(static_cast<uint8_t>(n), irq ? bios_irq : bios_iret);
    }
    set_vector(0x24, dos_critical);

    // Program segment prefix: INT 20h at offset 0, an empty command tail.
    write16(linear(psp, 0), 0x20CD);
    write8(linear(psp, 0x80), 0);
    write8(linear(psp, 0x81), 0x0D);
    video_used = false;  // the mode set above was the firmware's, not the program's
}

bool Machine::is_mono() const {
    return config_.display == Display::mda || config_.display == Display::hercules;
}
bool Machine::has_palette() const {
    return config_.display == Display::vga || config_.display == Display::ega;
}
uint16_t Machine::text_segment() const { return pc::text_segment(video_mode() == 7); }

// --- memory ---

uint8_t Machine::read8(uint32_t address) {
    address &= memory_size - 1U;
    if (address >= tick_area && address < tick_area_end) update_ticks();
    return memory_[address];
}
void Machine::write8(uint32_t address, uint8_t value) {
    ++events_;
    address &= memory_size - 1U;
    if (address >= 0xB0000U && address < 0xC0000U)
        video_used = true;  // its pages count as written from the start
    else
        written_[address / page_size] = 1;
    memory_[address] = value;
}
// A word read is one access: the tick count is brought up to date once, so
// its two bytes come from the same count.
uint16_t Machine::read16(uint32_t address) {
    address &= memory_size - 1U;
    const uint32_t next = (address + 1U) & (memory_size - 1U);
    if ((address >= bda_ticks && address <= bda_midnight) || (next >= bda_ticks && next <= bda_midnight))
        update_ticks();
    return static_cast<uint16_t>(memory_[address] | (memory_[next] << 8U));
}
void Machine::write16(uint32_t address, uint16_t value) {
    write8(address, static_cast<uint8_t>(value & 0xFFU));
    write8(address + 1, static_cast<uint8_t>(value >> 8U));
}

void Machine::move_block(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment, uint16_t to_offset,
                         uint16_t count) {
    ++events_;
    const uint32_t from = linear(from_segment, from_offset);
    const uint32_t to = linear(to_segment, to_offset);
    // A move upwards onto its own source repeats bytes, as the byte-wise
    // string move does; memmove would not, so that one goes byte by byte.
    if (contiguous(from, from_offset, count) && contiguous(to, to_offset, count) &&
        !touches_ticks(from, count) && (to <= from || to >= from + count)) {
        mark_written(to, count);
        std::memmove(memory_.data() + to, memory_.data() + from, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t b = read8(linear(from_segment, static_cast<uint16_t>(from_offset + i)));
        write8(linear(to_segment, static_cast<uint16_t>(to_offset + i)), b);
    }
}

// The byte-wise paths of the block copies, apart so that the common one
// stays short.
void Machine::read_bytes(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) to[i] = read8(linear(segment, static_cast<uint16_t>(offset + i)));
}
void Machine::write_bytes(uint16_t segment, uint16_t offset, const uint8_t* from, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) write8(linear(segment, static_cast<uint16_t>(offset + i)), from[i]);
}

std::vector<uint8_t> Machine::screen_dump() const {
    const uint32_t base = linear(text_segment(), 0);
    return {memory_.begin() + base, memory_.begin() + base + 4000};
}
uint8_t Machine::char_at(int row, int column) const {
    return memory_[linear(text_segment(), static_cast<uint16_t>(2 * (80 * (row - 1) + column - 1)))];
}
uint8_t Machine::attr_at(int row, int column) const {
    return memory_[linear(text_segment(), static_cast<uint16_t>(2 * (80 * (row - 1) + column - 1) + 1))];
}
std::string Machine::text_at(int row, int column, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(char_at(row, column + i)));
    return s;
}

// --- timer ---

void Machine::set_clock_fixed(double seconds_since_midnight) {
    clock = [seconds_since_midnight] { return seconds_since_midnight; };
    ticks_started_ = false;
}

std::chrono::nanoseconds Machine::time_to_next_tick() {
    const double s = clock();
    const double next = (std::floor(s * ticks_per_second) + 1.0) / ticks_per_second;
    const double wait = std::clamp(next - s, 0.0, 1.0 / ticks_per_second);
    return std::chrono::nanoseconds(static_cast<int64_t>(wait * 1e9));
}

// The BIOS count follows the clock; when the clock passes midnight the count
// restarts at 0 and the midnight flag is set, as a real BIOS does.
void Machine::update_ticks() {
    double s = clock();
    if (s < 0) s = 0;
    auto t = static_cast<uint32_t>(s * ticks_per_second);
    if (t >= ticks_per_day) t = ticks_per_day - 1;
    if (ticks_started_ && t < last_ticks_) memory_[bda_midnight] = 1;
    ticks_started_ = true;
    last_ticks_ = t;
    for (uint32_t i = 0; i < 4; ++i) memory_[bda_ticks + i] = static_cast<uint8_t>(t >> (8U * i));
}

// --- video ---

// --- interrupts ---

std::vector<CallRecord> Machine::calls_to(uint8_t number) const {
    std::vector<CallRecord> out;
    for (const CallRecord& c : calls)
        if (c.number == number) out.push_back(c);
    return out;
}

void Machine::set_recording(bool on) {
    recording_ = on;
    for (Uart& u : uarts) u.record_sent = on;
}

void Machine::log_call(const CallRecord& record) {
    if (recording_) calls.push_back(record);
    if (on_call) on_call(record);
}

uint16_t Machine::interrupt(uint8_t number, const RegisterBlock& in, RegisterBlock& out) {
    if (number == 0x10 && !video_query(in)) video_used = true;
    // The key poll is what a waiting program repeats; anything else is
    // something done.
    if (number != 0x21 || in.ax >> 8U != 0x06 || (in.dx & 0xFFU) != 0xFF) ++events_;
    RegisterBlock r = in;
    uint16_t flags = 0x0202;  // interrupts on, reserved bit 1
    // Record the call before it runs, so that a program that ends inside it
    // (function 4Ch) still shows the call, before the calls made inside it;
    // the reply is filled in after.
    CallRecord record{number, in, {}, 0};
    const size_t index = calls.size();
    if (recording_) calls.push_back(record);
    auto finish = [&] {
        r.carry = (flags & pc::carry_flag) ? 1 : 0;
        record.out = r;
        record.flags = flags;
        if (recording_ && index < calls.size()) calls[index] = record;
        if (on_call) on_call(record);
        out = r;
    };
    unimplemented_call_ = false;
    try {
        if (routines_.empty() || !enter_routine(number)) {  // mostly nothing is installed
            switch (number) {
                case 0x10: int10(r, flags); break;
                case 0x13: int13(r, flags); break;
                case 0x21: int21(r, flags); break;
                default: not_implemented(); break;  // answered by an IRET that changes nothing
            }
        }
    } catch (const ProgramExit&) {
        finish();
        throw;
    }
    finish();
    if (unimplemented_call_) {
        ++unimplemented_calls;
        if (unimplemented.size() < unimplemented_kept) unimplemented.push_back(record);
    }
    return flags;
}

// --- ports ---

uint8_t Machine::port_in(uint16_t port) {
    uint8_t value = 0xFF;  // an open bus
    if (port == pic::command || port == pic::mask) {
        value = pic.read(port);
    } else {
        for (Uart& u : uarts) {
            if (u.owns(port)) {
                value = u.read(port);
                update_irq_lines();
            }
        }
    }
    if (recording_) port_log.push_back({port, value, false});
    return value;
}
void Machine::port_out(uint16_t port, uint8_t value) {
    ++events_;
    if (recording_) port_log.push_back({port, value, true});
    if (port == pic::command || port == pic::mask) pic.write(port, value);
    for (Uart& u : uarts) {
        if (u.owns(port)) {
            u.write(port, value);
            update_irq_lines();
        }
    }
}

}  // namespace emu
