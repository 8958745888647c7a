#include "platform/emu/machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace emu {
namespace {

// BIOS data area offsets (segment 0040h).
constexpr uint32_t bda = 0x400;
constexpr uint32_t bda_equipment = bda + 0x10;
constexpr uint32_t bda_video_mode = bda + 0x49;
constexpr uint32_t bda_columns = bda + 0x4A;
constexpr uint32_t bda_cursor_pos = bda + 0x50;  // 8 pages, column then row
constexpr uint32_t bda_cursor_shape = bda + 0x60;
constexpr uint32_t bda_active_page = bda + 0x62;
constexpr uint32_t bda_crtc_base = bda + 0x63;
constexpr uint32_t bda_ticks = bda + 0x6C;
constexpr uint32_t bda_midnight = bda + 0x70;
constexpr uint32_t bda_disk_count = bda + 0x75;
constexpr uint32_t bda_rows = bda + 0x84;  // rows - 1, kept by EGA and VGA BIOSes
static_assert(bda_ticks == 0x46C && bda_midnight + 1 == 0x471, "the tick area the reads update");

constexpr uint32_t ticks_per_day = 0x1800B0;  // the count runs 0 to 1800AFh
constexpr double ticks_per_second = 1193180.0 / 65536.0;

// Attribute palette registers after a colour text mode set.
constexpr std::array<uint8_t, 16> boot_palette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The 64 colours of the EGA's rgbRGB palette value, as 6-bit R, G, B.
uint32_t ega_colour(uint8_t v) {
    auto level = [v](int primary, int secondary) {
        return static_cast<uint32_t>(((v >> primary) & 1U) * 0x2A + ((v >> secondary) & 1U) * 0x15);
    };
    return (level(2, 5) << 16U) | (level(1, 4) << 8U) | level(0, 3);
}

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

uint8_t Machine::video_mode() const { return memory_[bda_video_mode]; }
uint16_t Machine::cursor_shape() const {
    return static_cast<uint16_t>(memory_[bda_cursor_shape] | (memory_[bda_cursor_shape + 1] << 8U));
}
int Machine::cursor_row() const { return memory_[bda_cursor_pos + 1] + 1; }
int Machine::cursor_column() const { return memory_[bda_cursor_pos] + 1; }
bool Machine::cursor_hidden() const { return (cursor_shape() & 0x2000U) != 0; }

void Machine::reset_palette() {
    dac.fill(0);
    palette.fill(0);
    if (config_.display == Display::vga) {
        // The default DAC's first 64 entries are the 64 EGA colours, so that
        // the boot palette registers show the same colours as on an EGA.
        for (uint8_t i = 0; i < 64; ++i) dac[i] = ega_colour(i);
    }
    if (has_palette()) {
        for (size_t i = 0; i < boot_palette.size(); ++i) palette[i] = boot_palette[i];
    }
}

void Machine::set_video_mode(uint8_t mode) {
    const bool keep_memory = (mode & 0x80U) != 0;
    mode &= 0x7FU;
    if (is_mono())
        mode = 7;  // a monochrome adapter knows only mode 7
    else if (mode == 7 && !has_palette() && config_.firmware != Firmware::xtbios)
        return;  // a CGA BIOS leaves a call for mode 7 alone (as measured; the XT BIOS sets it)
    // EGA and VGA show mode 7 as monochrome text at B000h.
    write8(bda_video_mode, mode);
    write16(bda_columns, 80);
    write8(bda_active_page, 0);
    write16(bda_crtc_base, static_cast<uint16_t>(mode == 7 ? 0x3B4 : 0x3D4));
    // DOSBox and the XT BIOS keep it on every machine kind.
    if (has_palette() || config_.firmware == Firmware::dosbox || config_.firmware == Firmware::xtbios)
        write8(bda_rows, 24);
    for (uint32_t i = 0; i < 16; ++i) write8(bda_cursor_pos + i, 0);
    // The BIOS records lines 6 to 7 as the cursor shape for every mode, the
    // monochrome one included (whose CRT controller it programs with 0B0Ch
    // from its parameter table); function 03h reports what it recorded. The
    // XT BIOS records 0B0Ch for mode 7.
    write16(bda_cursor_shape,
            static_cast<uint16_t>(mode == 7 && config_.firmware == Firmware::xtbios ? 0x0B0C : 0x0607));
    if (!keep_memory) {
        // Blanks in light grey on black, as one copy (the machine is set up
        // for every fuzz input).
        static const std::array<uint8_t, 0x4000> blank_page = [] {
            std::array<uint8_t, 0x4000> page{};
            for (size_t i = 0; i < page.size(); i += 2) {
                page[i] = 0x20;
                page[i + 1] = 0x07;
            }
            return page;
        }();
        std::memcpy(memory_.data() + linear(text_segment(), 0), blank_page.data(), blank_page.size());
    }
    reset_palette();
}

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

void Machine::int10(RegisterBlock& r, uint16_t& flags) {
    (void)flags;
    const uint8_t page = r.bh();
    switch (r.ah()) {
        case 0x00:  // set video mode
            set_video_mode(r.al());
            // The video BIOSes of QEMU and Bochs answer with AL = 30h
            // (measured for the text modes).
            if (config_.firmware == Firmware::seabios || config_.firmware == Firmware::bochs) r.set_al(0x30);
            break;
        case 0x01:  // set cursor shape
            write16(bda_cursor_shape, r.cx);
            break;
        case 0x02:  // set cursor position (stored as given, even off the screen)
            write8(bda_cursor_pos + 2U * (page & 7U), r.dl());
            write8(bda_cursor_pos + 2U * (page & 7U) + 1, r.dh());
            break;
        case 0x03:  // read cursor position and shape
            r.cx = cursor_shape();
            r.set_dl(memory_[bda_cursor_pos + 2U * (page & 7U)]);
            r.set_dh(memory_[bda_cursor_pos + 2U * (page & 7U) + 1]);
            break;
        case 0x06:  // scroll the window CH,CL - DH,DL up by AL rows (0: clear it), new rows in BH
            scroll_up(r);
            break;
        case 0x0E:  // teletype output of AL
            teletype(r.al());
            break;
        case 0x0F:  // read video mode
            r.set_al(video_mode());
            r.set_ah(80);
            r.set_bh(memory_[bda_active_page]);
            break;
        case 0x10:  // palette: EGA and VGA only; a CGA or MDA BIOS ignores it
            if (!has_palette()) break;
            switch (r.al()) {
                case 0x00:  // set one palette register
                    if (r.bl() < 16) palette[r.bl()] = r.bh() & 0x3FU;
                    break;
                case 0x07:  // read one palette register (VGA)
                    if (is_vga() && r.bl() < 17) r.set_bh(palette[r.bl()]);
                    break;
                case 0x10:  // set one DAC register (VGA)
                    if (is_vga())
                        dac[r.bx & 0xFFU] =
                            ((r.dh() & 0x3FU) << 16U) | ((r.ch() & 0x3FU) << 8U) | (r.cl() & 0x3FU);
                    break;
                case 0x15:  // read one DAC register (VGA)
                    if (is_vga()) {
                        const uint32_t v = dac[r.bx & 0xFFU];
                        r.set_dh(static_cast<uint8_t>(v >> 16U));
                        r.set_ch(static_cast<uint8_t>(v >> 8U));
                        r.set_cl(static_cast<uint8_t>(v));
                    }
                    break;
                default: not_implemented(); break;
            }
            break;
        case 0x12:  // alternate select; BL=10h: EGA information
            if (r.bl() != 0x10) {
                not_implemented();
            } else if (has_palette()) {
                r.bx = 0x0003;  // colour monitor, 256 KiB
                r.cx = 0x0009;  // feature bits 0, switches 1001b
            }
            break;
        case 0x1A:  // display combination (VGA only)
            if (r.al() != 0x00) {
                not_implemented();
            } else if (is_vga()) {
                r.set_al(0x1A);
                r.bx = 0x0008;  // VGA with analog colour display, no second display
            }
            break;
        default: not_implemented(); break;
    }
}

namespace {

// The profiles of BIOSes measured on their own code (not DOSBox's).
bool real_bios(Firmware f) { return f == Firmware::seabios || f == Firmware::bochs || f == Firmware::xtbios; }

// The geometry a firmware reports for a disk: the real firmwares translate a
// disk of more than 1024 cylinders by doubling the heads (halving the
// cylinders) until the cylinders fit or the heads would pass 256.
Disk logical_geometry(const Disk& d, Firmware firmware) {
    Disk g = d;
    if (!real_bios(firmware)) return g;
    while (g.cylinders > 1024 && g.heads <= 128) {
        g.cylinders = static_cast<uint16_t>(g.cylinders / 2U);
        g.heads = static_cast<uint16_t>(g.heads * 2U);
    }
    return g;
}

// The highest cylinder a parameters reply gives, before it is cut to the
// 10 bits of CX.
uint16_t reported_highest(const Disk& g, Firmware firmware) {
    const uint16_t cylinders = g.cylinders > 1024 ? 1024 : g.cylinders;
    switch (firmware) {
        case Firmware::dosbox: return static_cast<uint16_t>((g.cylinders - 1U) & 0x3FFU);  // modulo 1024
        case Firmware::seabios:
        case Firmware::xtbios: return static_cast<uint16_t>(cylinders - 2U);  // keeps the last one back
        case Firmware::bochs:
        case Firmware::strict: break;
    }
    return static_cast<uint16_t>(cylinders - 1U);
}

}  // namespace

void Machine::scroll_up(const RegisterBlock& r) {
    const int bottom = r.dh() > 24 ? 24 : r.dh();
    const int right = r.dl() > 79 ? 79 : r.dl();
    const int top = r.ch();
    const int left = r.cl();
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int lines = (r.al() == 0 || r.al() > height) ? height : r.al();
    const uint32_t base = linear(text_segment(), 0);
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const uint32_t cell = base + 2U * static_cast<uint32_t>(row * 80 + col);
            if (row + lines <= bottom) {
                const uint32_t from = cell + 160U * static_cast<uint32_t>(lines);
                memory_[cell] = memory_[from];
                memory_[cell + 1] = memory_[from + 1];
            } else {
                memory_[cell] = ' ';
                memory_[cell + 1] = r.bh();
            }
        }
    }
}

void Machine::int13(RegisterBlock& r, uint16_t& flags) {
    const Firmware firmware = config_.firmware;
    const bool real = real_bios(firmware);
    const uint8_t drive = r.dl();
    const bool fixed = (drive & 0x80U) != 0;
    const size_t index = drive & 0x7FU;
    DiskState* disk = (fixed && index < disks.size()) ? &disks[index] : nullptr;
    auto fail = [&](uint8_t status) {
        r.set_ah(status);
        flags |= pc::carry_flag;
    };
    // What a function the firmware does not have answers.
    const uint8_t unknown_function = firmware == Firmware::dosbox ? 0xFF : 0x01;
    switch (r.ah()) {
        case 0x08: {  // read drive parameters
            if (disk == nullptr) {
                // Every other register as it was: the real firmwares say
                // invalid parameter, the others drive parameter activity failed.
                fail(real ? 0x01 : 0x07);
                break;
            }
            const Disk g = logical_geometry(disk->geometry, firmware);
            const uint16_t highest = reported_highest(g, firmware);
            // The XT-IDE option ROM leaves AL as it was.
            if (firmware == Firmware::xtbios)
                r.set_ah(0);
            else
                r.ax = 0;
            if (!real) r.set_bl(0);
            r.set_ch(static_cast<uint8_t>(highest & 0xFFU));
            r.set_cl(static_cast<uint8_t>(((highest >> 2U) & 0xC0U) | (g.sectors & 0x3FU)));
            r.set_dh(static_cast<uint8_t>(g.heads - 1U));
            // DOSBox counts the disks mounted; the others give the count
            // the BIOS keeps at 0040:0075.
            r.set_dl(firmware == Firmware::dosbox
                         ? static_cast<uint8_t>(disks.size() > 255 ? 255 : disks.size())
                         : memory_[bda_disk_count]);
            break;
        }
        case 0x0C: {  // seek
            if (firmware == Firmware::dosbox) {
                fail(unknown_function);  // not implemented
                break;
            }
            if (disk == nullptr) {
                fail(0x01);
                break;
            }
            if (real) {
                r.set_ah(0);  // answered without a range check, nothing moves
                break;
            }
            const auto cylinder = static_cast<uint16_t>(r.ch() | ((r.cl() & 0xC0U) << 2U));
            // The drive reaches its last cylinder and the one beyond it that
            // parameters calls do not report (the landing cylinder).
            if (cylinder > disk->geometry.cylinders || r.dh() >= disk->geometry.heads) {
                fail(0x40);  // seek failed
                break;
            }
            disk->head_cylinder = cylinder;
            disk->head = r.dh();
            ++disk->seeks;
            r.set_ah(0);
            break;
        }
        case 0x15:  // disk type: the real firmwares give (cylinders - 1) x heads x sectors
            if (!real) {
                not_implemented();
                fail(unknown_function);
            } else if (disk == nullptr) {
                fail(0x01);
            } else {
                const Disk g = logical_geometry(disk->geometry, firmware);
                const uint32_t cylinders = g.cylinders > 1024 ? 1024 : g.cylinders;
                const uint32_t sectors = (cylinders - 1U) * g.heads * g.sectors;
                r.set_ah(0x03);  // a fixed disk
                r.cx = static_cast<uint16_t>(sectors >> 16U);
                r.dx = static_cast<uint16_t>(sectors & 0xFFFFU);
            }
            break;
        default:
            not_implemented();
            fail(unknown_function);
            break;
    }
    if (config_.disk_error) {
        r.set_ah(*config_.disk_error);
        flags |= pc::carry_flag;
    }
}

std::optional<uint8_t> Machine::next_key(bool wait) {
    if (keys.empty() && key_source != nullptr) {
        if (wait && on_key_wait) on_key_wait();
        std::optional<uint8_t> k = wait ? key_source->wait_key() : key_source->poll_key();
        if (k) keys.push_back(*k);
    }
    if (keys.empty()) {
        if (wait) throw KeysExhausted{};
        if (key_source != nullptr && key_source->exhausted()) {
            const auto now = std::chrono::steady_clock::now();
            if (!idle_polling_) {
                idle_polling_ = true;
                idle_since_ = now;
            } else if (std::chrono::duration<double>(now - idle_since_).count() > idle_poll_limit) {
                throw KeysExhausted{};
            }
        }
        return std::nullopt;
    }
    note_activity();
    const uint8_t k = keys.front();
    keys.pop_front();
    ++keys_read;
    return k;
}

// Function 06h's poll. One that finds no key, with nothing done since the
// last one that found none, lets the host wait (idle_wait) until input may
// have come, up to the next timer tick or the next byte a serial link has
// due, and looks again.
std::optional<uint8_t> Machine::poll_key_or_wait() {
    std::optional<uint8_t> k = next_key(false);
    if (!k && idle_wait && events_ == events_at_empty_poll_) {
        std::chrono::nanoseconds limit = time_to_next_tick();
        std::vector<int> descriptors;
        if (key_source != nullptr) {
            if (const int fd = key_source->descriptor(); fd >= 0) descriptors.push_back(fd);
        }
        link_readiness(limit, descriptors);
        idle_wait(limit, descriptors);
        k = next_key(false);
    }
    if (!k) events_at_empty_poll_ = events_;
    return k;
}

void Machine::console_output(uint8_t ch) {
    // A beep answers no script: it rings the terminal (the presenter counts
    // it) and stays out of the answer a script reads.
    if (ch == 7 && shell_answers) {
        ++beeps;
        return;
    }
    if (ch == 7 && !console_on_screen) ++beeps;  // the teletype counts its own
    const char c = static_cast<char>(ch);
    dos_write(1, &c, 1);
}

void Machine::teletype(uint8_t ch) {
    int row = memory_[bda_cursor_pos + 1];
    int col = memory_[bda_cursor_pos];
    const uint32_t base = linear(text_segment(), 0);
    switch (ch) {
        case 7: ++beeps; return;
        case 8:
            if (col > 0) --col;
            break;
        case 10: ++row; break;
        case 13: col = 0; break;
        default:
            if (row < 25 && col < 80) memory_[base + 2U * static_cast<uint32_t>(row * 80 + col)] = ch;
            if (++col >= 80) {
                col = 0;
                ++row;
            }
            break;
    }
    if (row >= 25) {
        // Scroll the whole page up; the new row takes the attribute of the
        // cell at the cursor (bottom row, its new column), as the BIOS of the
        // fixed-disk era and Bochs's video BIOS do. Those of DOSBox and QEMU
        // were measured filling it with 07h.
        const bool plain = config_.firmware == Firmware::dosbox || config_.firmware == Firmware::seabios;
        const uint8_t attribute =
            plain ? uint8_t{0x07} : memory_[base + 2U * static_cast<uint32_t>(24 * 80 + col) + 1U];
        scroll_up(RegisterBlock{0x0601, static_cast<uint16_t>(attribute << 8U), 0x0000, 0x184F, 0, 0, 0});
        row = 24;
    }
    memory_[bda_cursor_pos] = static_cast<uint8_t>(col);
    memory_[bda_cursor_pos + 1] = static_cast<uint8_t>(row);
}

uint16_t Machine::dos_write(uint16_t handle, const char* bytes, uint16_t count) {
    ++events_;
    const bool console = handle == 1 || handle == 2;
    const bool on_screen = console && (console_on_screen || (handle == 2 && error_on_screen));
    if (on_screen)
        for (uint16_t i = 0; i < count; ++i) teletype(static_cast<uint8_t>(bytes[i]));
    if (output_sink)
        output_sink(handle, bytes, count);
    else if (console && !on_screen)
        standard_output.append(bytes, count);
    return count;
}

void Machine::int21(RegisterBlock& r, uint16_t& flags) {
    if (critical_disk_call(r, flags)) return;
    switch (r.ah()) {
        case 0x02:  // character output
            console_output(r.dl());
            r.set_al(r.dl());
            break;
        case 0x06:  // direct console I/O: DL=FFh polls, anything else is output
            if (r.dl() == 0xFF) {
                const std::optional<uint8_t> k = poll_key_or_wait();
                if (k) {
                    r.set_al(*k);
                } else {
                    r.set_al(0);
                    flags |= pc::zero_flag;
                }
            } else {
                console_output(r.dl());
                r.set_al(r.dl());
            }
            break;
        case 0x07:  // console input without echo, no Ctrl-C check
        case 0x08:  // console input without echo
            r.set_al(*next_key(true));
            break;
        case 0x25:  // set vector AL to DS:DX
            set_vector(r.al(), pc::FarPointer{r.dx, ds});
            vectors_set.set(r.al());
            break;
        case 0x35: {  // get vector AL: ES:BX
            const pc::FarPointer v = vector(r.al());
            r.bx = v.offset;
            es = v.segment;
            break;
        }
        case 0x40: {  // write CX bytes at DS:DX to handle BX
            if (!handle_open(r.bx)) {
                r.ax = 0x0006;  // invalid handle
                flags |= pc::carry_flag;
                break;
            }
            std::string bytes(r.cx, '\0');
            for (uint16_t i = 0; i < r.cx; ++i)
                bytes[i] = static_cast<char>(read8(linear(ds, static_cast<uint16_t>(r.dx + i))));
            r.ax = dos_write(r.bx, bytes.data(), r.cx);
            break;
        }
        case 0x30:  // DOS version: 5.0
            r.ax = 0x0005;
            r.bx = 0xFF00;
            r.cx = 0x0000;
            break;
        case 0x33:  // Ctrl-Break checking
            if (r.al() == 0x00) {
                r.set_dl(break_checking ? 1 : 0);
            } else if (r.al() == 0x01) {
                break_checking = r.dl() != 0;
            } else {
                r.set_al(0xFF);
            }
            break;
        case 0x4C:  // end of program
            throw ProgramExit{r.al()};
        default:  // an unknown function: DOS answers AL=0
            not_implemented();
            r.set_al(0);
            break;
    }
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
