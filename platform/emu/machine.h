// The emulated PC of the Linux programs: a PC at the level of its firmware
// and DOS calls, not an instruction emulator. It keeps a 1 MiB memory image
// (text video memory at B8000h and B0000h, the BIOS data area at 400h) and
// answers INT 10h, 13h and 21h as the real firmware and DOS do. Everything a
// program does to it is observable: memory, DAC and palette, firmware call
// log, port log, keys consumed, beeps, head positions.
//
// The class's state is declared here; its work is in one file a job:
// machine.cpp (memory, timer, ports, the dispatch of a firmware call),
// int10_video.cpp, int13_disk.cpp, int21_dos.cpp (one interrupt's services
// each), interrupts.cpp (vectors, installed routines, hardware interrupts,
// critical errors).
#pragma once

#include "platform/emu/pic.h"
#include "platform/emu/uart.h"
#include "platform/emu/zero_pages.h"
#include "platform/pc.h"

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace emu {

enum class Display : uint8_t { vga, ega, cga, mda, hercules };

struct Disk {
    uint16_t cylinders = 0;  // 1 to 65535
    uint16_t heads = 0;      // 1 to 256
    uint8_t sectors = 0;     // 1 to 63
};

// How the fixed-disk firmware answers INT 13h (see the table in docs/linux.md):
// strict, the default: a controller that refuses a seek beyond the landing
// cylinder; dosbox, seabios, bochs: as those firmwares were measured; xtbios:
// a free XT BIOS with an XT-IDE option ROM (the MAME test peers).
enum class Firmware : uint8_t { strict, dosbox, seabios, bochs, xtbios };

struct Config {
    std::vector<Disk> disks{{615, 4, 17}, {820, 6, 26}};
    std::optional<uint8_t> disk_error;  // every INT 13h call fails with this AH
    Display display = Display::vga;
    int cursor_row = 1;  // 1-based text cursor at start
    int cursor_column = 1;
    Firmware firmware = Firmware::strict;
};

// One firmware interrupt as the program raised it and as it came back.
struct CallRecord {
    uint8_t number = 0;
    RegisterBlock in{};
    RegisterBlock out{};
    uint16_t flags = 0;
};

struct PortAccess {
    uint16_t port = 0;
    uint8_t value = 0;
    bool write = false;
};

// Thrown through the program when it ends (INT 21h function 4Ch).
struct ProgramExit {
    uint8_t status = 0;
};

// Thrown when the program waits for a key and no key will ever come.
struct KeysExhausted {};

// Where keys come from once the machine's own queue is empty.
class KeySource {
  public:
    KeySource() = default;
    KeySource(const KeySource&) = delete;
    KeySource& operator=(const KeySource&) = delete;
    virtual ~KeySource() = default;
    // Blocks until a key byte is there; nullopt when no key will come.
    virtual std::optional<uint8_t> wait_key() = 0;
    // Returns a key byte if one is there now, without waiting.
    virtual std::optional<uint8_t> poll_key() = 0;
    // True when no key will ever come (a headless run whose keys ran out).
    [[nodiscard]] virtual bool exhausted() const { return false; }
    // A descriptor that turns readable when a key may have come, for a wait
    // with nothing to do (Machine::idle_wait); -1 when there is none.
    [[nodiscard]] virtual int descriptor() const { return -1; }
};

class Machine {
  public:
    static constexpr uint32_t memory_size = 0x100000;
    static constexpr uint16_t colour_segment = pc::colour_text_segment;
    static constexpr uint16_t mono_segment = pc::mono_text_segment;
    static constexpr uint16_t psp = 0x1000;  // where the program is "loaded"

    explicit Machine(Config config = {});

    [[nodiscard]] const Config& config() const { return config_; }

    // --- reuse (machine_reset.cpp) ---
    // Puts the machine back as a new Machine(config) would be, every member
    // and every byte of memory, reusing the memory image: only the pages
    // written since it was made (or last reset) are cleared, so that many
    // short runs (fuzz inputs) need not each allocate and clear 1 MiB.
    void reset(Config config = {});
    // Memory in pages of page_size bytes; page_written(n) is true when page n
    // may differ from the zeroed image since the machine was made or reset
    // (what the firmware and DOS set up at start included). Writes through
    // the non-const memory() count as writes to every page.
    static constexpr uint32_t page_size = 0x1000;
    static constexpr uint32_t page_count = memory_size / page_size;
    [[nodiscard]] bool page_written(uint32_t page) const { return written_[page] != 0; }

    // --- memory (addresses wrap at 1 MiB as on an 8086) ---
    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((static_cast<uint32_t>(segment) << 4U) + offset) & (memory_size - 1U);
    }
    uint8_t read8(uint32_t address);
    void write8(uint32_t address, uint8_t value);
    uint16_t read16(uint32_t address);
    void write16(uint32_t address, uint16_t value);
    ZeroPageBytes& memory() {
        written_.fill(1);
        return memory_;
    }
    [[nodiscard]] const ZeroPageBytes& memory() const { return memory_; }
    // Block copies as a string move makes them: offsets wrap inside their
    // segment, bytes move from the lowest offset up, and reading the tick
    // count brings it up to date.
    // Inline, so that a block that lies in one stretch of the image and
    // keeps clear of the tick count is one memcpy.
    void read_block(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
        const uint32_t start = linear(segment, offset);
        if (contiguous(start, offset, count) && !touches_ticks(start, count))
            std::memcpy(to, memory_.data() + start, count);
        else
            read_bytes(segment, offset, to, count);
    }
    void write_block(uint16_t segment, uint16_t offset, const uint8_t* from, uint16_t count) {
        ++events_;
        const uint32_t start = linear(segment, offset);
        if (contiguous(start, offset, count)) {
            mark_written(start, count);
            std::memcpy(memory_.data() + start, from, count);
        } else
            write_bytes(segment, offset, from, count);
    }
    void move_block(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment, uint16_t to_offset,
                    uint16_t count);

    // The visible text page of the display's segment: 4000 bytes.
    [[nodiscard]] uint16_t text_segment() const;
    [[nodiscard]] std::vector<uint8_t> screen_dump() const;
    // The visible page's cells, character then attribute, row by row.
    [[nodiscard]] const uint8_t* text_page() const { return memory_.data() + linear(text_segment(), 0); }
    // Cell (row, column), 1-based, of the visible page.
    [[nodiscard]] uint8_t char_at(int row, int column) const;
    [[nodiscard]] uint8_t attr_at(int row, int column) const;
    // Row text (characters only) from column, count characters.
    [[nodiscard]] std::string text_at(int row, int column, int count) const;

    // --- firmware and DOS ---
    // A software interrupt, through the vector table: a routine the program
    // installed there is entered; any other vector reaches the emulated
    // BIOS or DOS.
    uint16_t interrupt(uint8_t number, const RegisterBlock& in, RegisterBlock& out);
    std::vector<CallRecord> calls;  // every interrupt raised, while recording
    // Calls the emulated PC has no answer for: the first ones, always kept
    // (a test that meets one fails); unimplemented_calls counts them all.
    static constexpr size_t unimplemented_kept = 64;
    std::vector<CallRecord> unimplemented;
    long unimplemented_calls = 0;
    std::function<void(const CallRecord&)> on_call;  // e.g. the trace writer
    [[nodiscard]] std::vector<CallRecord> calls_to(uint8_t number) const;
    // A call as the program made it: into calls while recording, to on_call.
    void log_call(const CallRecord& record);
    // The vectors the program set through DOS function 25h, always kept.
    std::bitset<256> vectors_set;

    // --- records of what the program did ---
    // calls, port_log, interrupts_taken and each UART's sent bytes grow with
    // every call, port access, interrupt and byte, so they are kept only
    // while recording is on (the unit tests, a fuzz target that looks at
    // them): a run of the programs keeps none and its memory stays flat
    // however long the program polls. Off at start.
    void set_recording(bool on);
    [[nodiscard]] bool recording() const { return recording_; }

    // DOS's handles open at start: 0-2 the console, 3 AUX, 4 PRN. The
    // emulated DOS opens no files, so these are all there are.
    static constexpr uint16_t open_handles = 5;
    [[nodiscard]] static bool handle_open(uint16_t handle) { return handle < open_handles; }
    uint16_t dos_write(uint16_t handle, const char* bytes, uint16_t count);
    // DS and ES of the program's DOS calls, which the register block does not
    // carry: DS:DX of functions 25h and 40h, ES:BX of the reply of 35h.
    uint16_t ds = psp;
    uint16_t es = psp;

    // --- video state (BIOS state lives in the BIOS data area) ---
    [[nodiscard]] uint8_t video_mode() const;
    [[nodiscard]] uint16_t cursor_shape() const;  // as AH=03h reports it
    [[nodiscard]] int cursor_row() const;         // 1-based
    [[nodiscard]] int cursor_column() const;      // 1-based
    [[nodiscard]] bool cursor_hidden() const;
    std::array<uint32_t, 256> dac{};         // 0x00RRGGBB, 6 bits each
    std::array<uint8_t, 17> palette{};       // attribute palette registers, 16 = overscan
    [[nodiscard]] bool has_palette() const;  // EGA or VGA
    [[nodiscard]] bool is_vga() const { return config_.display == Display::vga; }
    [[nodiscard]] bool is_mono() const;

    // --- disks ---
    struct DiskState {
        Disk geometry;
        uint16_t head_cylinder = 0;  // where the heads are now
        uint8_t head = 0;
        int seeks = 0;
    };
    std::vector<DiskState> disks;

    // --- console and keyboard ---
    std::deque<uint8_t> keys;         // typed and not yet read
    KeySource* key_source = nullptr;  // asked when keys is empty
    int keys_read = 0;                // bytes delivered to the program
    int beeps = 0;                    // console output of character 7
    // A program that only polls for keys once no key can come, with no
    // interrupt in between, is waiting for a key that never comes: after
    // this many seconds it is ended as a key wait would be (KeysExhausted).
    double idle_poll_limit = 5.0;
    void note_activity() {
        idle_polling_ = false;
        ++events_;
    }
    // A program that polls for a key and finds none, with nothing done
    // since its last poll that found none (no interrupt taken, key read,
    // byte received, memory or port written, output or other firmware
    // call), spins waiting for something to happen. The host, when it sets
    // this, blocks there until input may have come (a key, a byte on a
    // serial link), for at most limit: up to the next timer tick, so that a
    // program that waits for the tick count sees it when it comes.
    // descriptors: those that turn readable when a key or a byte the
    // program can take comes in (KeySource::descriptor,
    // SerialLink::readiness).
    std::function<void(std::chrono::nanoseconds limit, const std::vector<int>& descriptors)> idle_wait;
    [[nodiscard]] std::chrono::nanoseconds time_to_next_tick();
    bool break_checking = true;   // DOS Ctrl-Break flag
    std::string standard_output;  // bytes written to handle 1 (and 2 if no sink)
    // Every DOS write goes here when set, instead of into the string (and
    // also when the console is on the screen).
    std::function<void(uint16_t handle, const char*, size_t)> output_sink;
    std::function<void()> on_key_wait;  // the presenter refreshes here
    // When set, standard output and error are the console: bytes go onto the
    // screen at the cursor as the BIOS teletype writes them (CR, LF, BS, BEL),
    // as DOS does when they are not redirected.
    bool console_on_screen = false;
    // The same for standard error alone: DOS leaves it on the console when
    // standard output is redirected.
    bool error_on_screen = false;
    // The program answers a shell script rather than a batch file
    // (pc::shell_answers); its beeps stay off standard output.
    bool shell_answers = false;
    // Set once the program calls the video firmware or writes video memory:
    // it uses the screen, not only DOS standard output.
    bool video_used = false;
    void teletype(uint8_t ch);
    void type(const std::string& bytes) { keys.insert(keys.end(), bytes.begin(), bytes.end()); }

    // --- ports ---
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    std::vector<PortAccess> port_log;  // while recording
    bool interrupts_enabled = true;

    // --- BIOS timer: 0040:006Ch, from clock() seconds since midnight ---
    std::function<double()> clock;                        // default: host local time
    void set_clock_fixed(double seconds_since_midnight);  // for tests: a clock that stands still

    // --- interrupt controller, serial ports, vectors (interrupts.cpp) ---
    Pic pic;
    std::array<Uart, 2> uarts{Uart{uart::com1_base, 4},
                              Uart{uart::com2_base, 3}};  // COM1 (IRQ4), COM2 (IRQ3)
    Uart& com(int number) { return uarts[static_cast<size_t>(number - 1)]; }
    // A byte arrives on the line of COM1 or COM2 now, with the line errors
    // it met (Uart::receive); its interrupt is taken at once if the machine
    // would take it.
    void receive_serial(int com_number, uint8_t byte, uint8_t errors = 0);
    // An instruction boundary: pulls bytes from connected serial links (while
    // the port holds DTR up) and
    // takes the interrupts that are due. The PC layer calls it on each call.
    void service_interrupts() {
        if (boundary_pending()) serve_boundary();
    }
    void serve_boundary();  // what service_interrupts does when there is work
    // Inline, as it comes at every call of the PC layer: mostly there is
    // nothing to do at a boundary.
    [[nodiscard]] bool boundary_pending() const {
        return on_service || uarts[0].link != nullptr || uarts[1].link != nullptr ||
               (interrupts_enabled && pic.any_request());
    }
    std::vector<uint8_t> interrupts_taken;  // vector numbers, in order, while recording
    int deepest_routine_nesting = 0;        // program routines running at once, at most
    // Ctrl-Break on the keyboard: the BIOS raises INT 1Bh; with DOS's own
    // handler there, DOS raises INT 23h. A routine the program installed at
    // either vector is entered, and the program goes on: true. false when
    // neither is hooked: DOS's own INT 23h handler would end the program.
    bool ctrl_break();
    std::function<void()> on_service;  // tests: runs at every boundary

    // The vector table at 0000:0000.
    [[nodiscard]] pc::FarPointer vector(uint8_t number) const;
    void set_vector(uint8_t number, pc::FarPointer address);
    // An entry for a program routine: the address the vector gets. The
    // routine's own entry when it has one; else a new one, of at most
    // pc::interrupt_routine_slots, as on DOS: none when all are taken.
    std::optional<pc::FarPointer> routine_entry(pc::InterruptRoutine routine);
    static constexpr pc::FarPointer bios_iret{0xFF53, 0xF000};     // vectors without a handler
    static constexpr pc::FarPointer bios_irq{0xFEA5, 0xF000};      // IRQ 0-7 at boot: end of interrupt
    static constexpr pc::FarPointer dos_critical{0x0100, 0x00C9};  // DOS's own INT 24h handler

    // --- DOS critical errors (interrupts.cpp) ---
    // Disk calls on drive A: meet a DOS critical error with this code
    // (2 = drive not ready), handed to the INT 24h handler.
    std::optional<uint8_t> critical_error_code;
    // The handler that the INT 24h entry of the PC layer (critical_entry(),
    // which the program puts into vector 24h) calls; it may end the failing
    // DOS call through the fail return.
    void set_critical_handler(pc::CriticalErrorHandler handler);
    [[nodiscard]] pc::FarPointer critical_entry() const;
    // DOS meets a critical error in the middle of call (the registers the
    // program loaded for INT 21h): INT 24h with AX = device_word,
    // DI = error_word, BP:SI = device_header. Returns the flags the program
    // sees when the call returns and leaves its registers in r.
    uint16_t critical_error(RegisterBlock& r, uint16_t device_word, uint16_t error_word,
                            pc::FarPointer device_header);
    [[noreturn]] void critical_fail_return(int16_t code);
    int critical_errors = 0;                    // INT 24h raised
    int calls_refused_in_critical_handler = 0;  // DOS calls a handler must not make

  private:
    // The tick count and midnight flag at 0040:006Ch to 0040:0070h, which
    // a read brings up to date.
    static constexpr uint32_t tick_area = 0x46C, tick_area_end = 0x471;
    // The block neither wraps at the end of its segment nor at 1 MiB.
    static bool contiguous(uint32_t start, uint16_t offset, uint16_t count) {
        return offset + uint32_t{count} <= 0x10000U && start + count <= memory_size;
    }
    static bool touches_ticks(uint32_t start, uint16_t count) {
        return start < tick_area_end && start + count > tick_area;
    }
    // Pages start to start + count - 1 (inside the 1 MiB) are written.
    void mark_written(uint32_t start, uint32_t count) {
        if (count == 0) return;
        for (uint32_t page = start / page_size; page <= (start + count - 1) / page_size; ++page)
            written_[page] = 1;
    }
    Machine(Config config, ZeroPageBytes zeroed_memory);
    [[gnu::noinline]] void read_bytes(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count);
    [[gnu::noinline]] void write_bytes(uint16_t segment, uint16_t offset, const uint8_t* from,
                                       uint16_t count);
    void int10(RegisterBlock& r, uint16_t& flags);
    void int13(RegisterBlock& r, uint16_t& flags);
    void int21(RegisterBlock& r, uint16_t& flags);
    void set_video_mode(uint8_t mode);
    void reset_palette();
    void update_ticks();
    std::optional<uint8_t> next_key(bool wait);
    void console_output(uint8_t ch);
    void update_irq_lines();
    void take_interrupts();
    void poll_links();
    void link_readiness(std::chrono::nanoseconds& limit, std::vector<int>& descriptors) const;
    void run_vector(uint8_t number);
    bool enter_routine(uint8_t number);
    void not_implemented() { unimplemented_call_ = true; }
    std::optional<uint8_t> poll_key_or_wait();
    bool critical_disk_call(RegisterBlock& r, uint16_t& flags);
    void scroll_up(const RegisterBlock& r);
    uint8_t dos_critical_prompt(uint16_t device_word, uint16_t error_word);

    Config config_;
    ZeroPageBytes memory_;
    std::array<uint8_t, page_count> written_{};  // page_written
    uint32_t last_ticks_ = 0;
    bool ticks_started_ = false;
    bool idle_polling_ = false;
    bool recording_ = false;
    uint64_t events_ = 0;                // things done, for the idle wait
    uint64_t events_at_empty_poll_ = 0;  // events_ at the last poll that found no key
    std::chrono::steady_clock::time_point idle_since_{};
    bool polling_links_ = false;  // inside service_interrupts' link loop
    // The routines entered through routine_entry addresses, in the order of
    // their entries (8 bytes apart), at most pc::interrupt_routine_slots.
    std::vector<pc::InterruptRoutine> routines_;
    [[nodiscard]] pc::InterruptRoutine routine_at(pc::FarPointer entry) const;
    int routine_depth_ = 0;  // program routines running now
    pc::CriticalErrorHandler critical_handler_ = nullptr;
    int critical_depth_ = 0;
    bool unimplemented_call_ = false;
};

// The machine that the PC layer of the Linux build talks to.
namespace detail {
extern Machine* current_machine;
[[noreturn]] void no_machine_attached();
}  // namespace detail

// Inline, as every call of the PC layer asks for it. Without a machine
// attached the program stops with a message instead of going through null.
inline Machine& machine() {
    if (detail::current_machine == nullptr) detail::no_machine_attached();
    return *detail::current_machine;
}
void attach(Machine* m);

// Makes a machine current for the lifetime of the guard (tests, host).
class Attach {
  public:
    explicit Attach(Machine& m) : previous_(current_or_null()) { attach(&m); }
    Attach(const Attach&) = delete;
    Attach& operator=(const Attach&) = delete;
    ~Attach() { attach(previous_); }

  private:
    static Machine* current_or_null();
    Machine* previous_;
};

}  // namespace emu
