// The PC layer: everything the system needs of an IBM PC and DOS.
//
// This is the one interface with two implementations: platform/dos/ drives the
// real machine in real mode, platform/emu/ answers from the emulated PC that
// the Linux programs carry. Everything above it is portable and goes through
// these calls for every firmware interrupt, every access to memory outside the
// program (video memory, the BIOS data area), every port and interrupt switch.
#pragma once

#include <cstddef>
#include <cstdint>

// On DOS the PC layer is 8086 assembly (platform/dos/*.S), which knows its
// routines by these plain names rather than by their C++ (mangled) ones.
#if defined(PC_TARGET_DOS)
#define PC_LAYER_NAME(name) __asm__(#name)
#else
#define PC_LAYER_NAME(name)
#endif

// Storage for a buffer that is always written before it is read: on DOS it
// lies past BSS (see platform/dos/com.ld), which the start-up code clears a
// word at a time, so that the program starts sooner. Ordinary storage on
// Linux.
#if defined(PC_TARGET_DOS)
#define PC_NOT_CLEARED __attribute__((section(".noclear")))
#else
#define PC_NOT_CLEARED
#endif

// Register image for a firmware interrupt, used as both input and output.
// Layout (seven 16-bit words at offsets 0, 2, ... 12) is relied on by the
// real-mode code: checked below the record.
struct RegisterBlock {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
    uint16_t carry;  // 1 when the firmware returned with the carry flag set

    // Byte halves of the first four words: writing one half keeps the other.
    [[nodiscard]] constexpr uint8_t al() const { return low(ax); }
    [[nodiscard]] constexpr uint8_t ah() const { return high(ax); }
    [[nodiscard]] constexpr uint8_t bl() const { return low(bx); }
    [[nodiscard]] constexpr uint8_t bh() const { return high(bx); }
    [[nodiscard]] constexpr uint8_t cl() const { return low(cx); }
    [[nodiscard]] constexpr uint8_t ch() const { return high(cx); }
    [[nodiscard]] constexpr uint8_t dl() const { return low(dx); }
    [[nodiscard]] constexpr uint8_t dh() const { return high(dx); }
    constexpr void set_al(uint8_t v) { set_low(ax, v); }
    constexpr void set_ah(uint8_t v) { set_high(ax, v); }
    constexpr void set_bl(uint8_t v) { set_low(bx, v); }
    constexpr void set_bh(uint8_t v) { set_high(bx, v); }
    constexpr void set_cl(uint8_t v) { set_low(cx, v); }
    constexpr void set_ch(uint8_t v) { set_high(cx, v); }
    constexpr void set_dl(uint8_t v) { set_low(dx, v); }
    constexpr void set_dh(uint8_t v) { set_high(dx, v); }

  private:
    static constexpr uint8_t low(uint16_t w) { return static_cast<uint8_t>(w & 0xFFU); }
    static constexpr uint8_t high(uint16_t w) { return static_cast<uint8_t>(w >> 8U); }
    static constexpr void set_low(uint16_t& w, uint8_t v) { w = static_cast<uint16_t>((w & 0xFF00U) | v); }
    static constexpr void set_high(uint16_t& w, uint8_t v) {
        // Shifted as an unsigned: a uint8_t alone would become an int, and
        // 80h << 8 does not fit a 16-bit one.
        w = static_cast<uint16_t>((w & 0x00FFU) | (static_cast<unsigned>(v) << 8U));
    }
};

// The layout the real-mode code addresses by offset (pc_firmware_interrupt
// in platform/dos/pc_dos_calls.S, pc_raise_critical in platform/dos/isr.S).
static_assert(sizeof(RegisterBlock) == 14, "seven 16-bit words");
static_assert(offsetof(RegisterBlock, ax) == 0 && offsetof(RegisterBlock, bx) == 2 &&
                  offsetof(RegisterBlock, cx) == 4 && offsetof(RegisterBlock, dx) == 6 &&
                  offsetof(RegisterBlock, si) == 8 && offsetof(RegisterBlock, di) == 10 &&
                  offsetof(RegisterBlock, carry) == 12,
              "AX, BX, CX, DX, SI, DI, carry at offsets 0 to 12");

// Copies count bytes from src_segment:src_offset to dst_segment:dst_offset,
// one byte at a time upwards. Both addresses are real-mode addresses; the
// emulated PC wraps them inside its 1 MiB as an 8086 does.
void far_copy(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
              uint16_t count) PC_LAYER_NAME(pc_far_copy);

namespace pc {

// Text video memory: at B000h on a monochrome adapter (video mode 7), at
// B800h on every colour one.
inline constexpr uint16_t mono_text_segment = 0xB000;
inline constexpr uint16_t colour_text_segment = 0xB800;
constexpr uint16_t text_segment(bool mono) { return mono ? mono_text_segment : colour_text_segment; }

// Flags register bits returned by firmware_interrupt.
inline constexpr uint16_t carry_flag = 0x0001;
inline constexpr uint16_t zero_flag = 0x0040;

// Raises INT number with AX, BX, CX, DX, SI and DI loaded from in (segment
// registers are not loaded), then stores the six registers and the carry flag
// into out. in and out may be the same block. Returns the flags register as
// the interrupt left it (for the zero flag of DOS function 06h).
uint16_t firmware_interrupt(uint8_t number, const RegisterBlock& in, RegisterBlock& out)
    PC_LAYER_NAME(pc_firmware_interrupt);

// Memory outside the program, by real-mode segment:offset. A word is read or
// written in one access, so an interrupt never sees half of it; its offset
// must not be FFFFh (the 8086 wraps the second byte round to offset 0, a 386
// stops with a fault).
uint8_t peek_byte(uint16_t segment, uint16_t offset) PC_LAYER_NAME(pc_peek_byte);
uint16_t peek_word(uint16_t segment, uint16_t offset) PC_LAYER_NAME(pc_peek_word);
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) PC_LAYER_NAME(pc_poke_byte);
void poke_word(uint16_t segment, uint16_t offset, uint16_t value) PC_LAYER_NAME(pc_poke_word);

// Block copies between the program's own data and memory outside it, a
// word at a time (the odd byte last): a block that starts at an odd offset
// must not run past the end of its segment (a 386 stops with a fault on the
// word at FFFFh).
void copy_from_far(void* destination, uint16_t segment, uint16_t offset, uint16_t count)
    PC_LAYER_NAME(pc_copy_from_far);
void copy_to_far(uint16_t segment, uint16_t offset, const void* source, uint16_t count)
    PC_LAYER_NAME(pc_copy_to_far);

// Video memory a row at a time, each in one string instruction rather than
// one call a cell. fill_far writes count copies of the word value from
// segment:offset upwards; put_text_far writes count characters of text as
// cells (character, then attribute). offset is even, and the words stay
// inside the segment.
void fill_far(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) PC_LAYER_NAME(pc_fill_far);
void put_text_far(uint16_t segment, uint16_t offset, const char* text, uint16_t count, uint8_t attribute)
    PC_LAYER_NAME(pc_put_text_far);

// I/O ports.
uint8_t port_in(uint16_t port) PC_LAYER_NAME(pc_port_in);
void port_out(uint16_t port, uint8_t value) PC_LAYER_NAME(pc_port_out);

// The processor's interrupt flag.
void disable_interrupts() PC_LAYER_NAME(pc_disable_interrupts);
void enable_interrupts() PC_LAYER_NAME(pc_enable_interrupts);

// A real-mode far address, laid out as in the vector table.
struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

// Interrupt vectors, through DOS (functions 35h and 25h).
FarPointer get_interrupt_vector(uint8_t number) PC_LAYER_NAME(pc_get_interrupt_vector);
void set_interrupt_vector(uint8_t number, FarPointer vector) PC_LAYER_NAME(pc_set_interrupt_vector);

// Installs routine as the handler of vector number (DOS function 25h). The
// vector points to an entry the PC layer supplies: it saves every register,
// sets the program's data segment, calls routine, restores the registers
// and returns from the interrupt. The routine runs on the interrupted stack
// when that is the program's own (the program was running, or another
// routine that enabled interrupts), and on a private stack when the
// interrupt came while DOS or the firmware ran on a stack of its own. The
// routine starts with interrupts disabled, as the processor enters it, and
// may enable them; an interrupt it lets in then nests on the same stack.
//
// There are interrupt_routine_slots entries, one per routine for the whole
// run: installing a routine again (on any vector) reuses its entry, and an
// entry is never given back. When every entry belongs to another routine
// the call is refused: it returns false and leaves the vector as it was
// (no routine installed before is displaced). True when the vector now
// points to the routine's entry.
using InterruptRoutine = void (*)();
inline constexpr uint8_t interrupt_routine_slots = 4;
[[nodiscard]] bool set_interrupt_routine(uint8_t number, InterruptRoutine routine)
    PC_LAYER_NAME(pc_set_interrupt_routine);

// The DOS critical-error hook. set_critical_error_handler points vector 24h
// (DOS function 25h) to an entry that saves the registers and calls handler
// with the AX word DOS hands over (AL = drive, 0 = A:), the DI word (low byte
// = critical-error code, 2 = drive not ready) and the device header at BP:SI.
// A result of handler goes back to DOS as the action code (0 ignore, 1 retry,
// 2 abort, 3 fail).
using CriticalErrorHandler = int16_t (*)(uint16_t device_word, uint16_t error_word, FarPointer device_header);
void set_critical_error_handler(CriticalErrorHandler handler) PC_LAYER_NAME(pc_set_critical_error_handler);

// The fail return, called from inside the handler instead of returning: asks
// DOS for its version (function 30h, which lets DOS leave its critical-error
// state), discards DOS's frame and resumes the program behind the INT 21h
// that failed. Functions 38h and above come back with carry set and AX = code;
// functions 0Fh-13h, 16h, 17h, 1Ch, 23h, 29h, 2Bh, 2Dh, 33h and 36h with
// AL = FFh; the other older functions with their registers unchanged.
[[noreturn]] void critical_error_fail(int16_t code) PC_LAYER_NAME(pc_critical_error_fail);

// For tests of the hook on a DOS that never raises a critical error: enters
// vector 24h exactly as DOS does in the middle of INT 21h function call.ah
// (DOS's frame with the call's registers below the INT 24h frame; AX, DI and
// BP:SI as given). out receives the registers as the program sees them when
// the call resumes; returns the flags.
uint16_t raise_critical_error(const RegisterBlock& call, uint16_t device_word, uint16_t error_word,
                              FarPointer device_header, RegisterBlock& out)
    PC_LAYER_NAME(pc_raise_critical_error);

// Writes count bytes to a DOS file handle (1 is standard output) as they are:
// no line-end translation. Returns the count written.
uint16_t dos_write(uint16_t handle, const char* bytes, uint16_t count) PC_LAYER_NAME(pc_dos_write);
// Writes a zero-terminated text to standard output (handle 1) as it stands,
// the length counted up to the zero (at most 65,535 bytes).
void dos_write_text(const char* text) PC_LAYER_NAME(pc_dos_write_text);

// Segment of the program segment prefix: the command tail (length byte, then
// the text, then 0Dh) lies at offset 80h.
uint16_t psp_segment() PC_LAYER_NAME(pc_psp_segment);

// The longest command tail a program can find there. DOS gives at most 126
// characters (the tail's 127 bytes end with the 0Dh). The emulated PC has no
// program image after the prefix and lets a longer command line through, up
// to what the length byte can count.
#if defined(PC_TARGET_DOS)
inline constexpr uint8_t longest_command_tail = 126;
#else
inline constexpr uint8_t longest_command_tail = 254;
#endif

// Who reads a program's answer. On DOS a batch file, which tests the
// errorlevel: false. On Linux, for a program that says so in PC_PROGRAM
// (host::Answers::shell), a shell script, which takes status 0 for yes and
// reads what it needs from standard output: true, unless the program was
// run with --dos-results to answer as on DOS.
#if defined(PC_TARGET_DOS)
inline bool shell_answers() { return false; }
#else
bool shell_answers();
#endif

// Ends the program through DOS with an exit status (errorlevel).
[[noreturn]] void exit_program(uint8_t status) PC_LAYER_NAME(pc_exit_program);

}  // namespace pc

// A program's entry. Each program's entry file says PC_PROGRAM(function,
// name, help): on DOS the start-up code calls the function, puts the
// hardware cursor where the text screen services have it (scr_place_cursor
// in platform/screen.h) and ends the program with its result; on Linux a
// host main sets up the emulated PC from the command line, then does the
// same. help, which may be left out, is the program's own part of the Linux
// --help text: its usage line, what it does, its arguments. After it, a
// program may name where the Linux terminal shows its screen
// (host::TerminalScreen, normal when left out), then give its own
// --version text (this project's name, version and copyright when left
// out), then name whom it answers there (host::Answers, dos when left out;
// see pc::shell_answers). The DOS build leaves them all out.
using ProgramEntry = int (*)();
#if defined(PC_TARGET_DOS)
#include "platform/screen.h"  // scr_place_cursor
#define PC_PROGRAM(entry, name, ...)  \
    extern "C" int program_main() {   \
        const int status = (entry)(); \
        scr_place_cursor();           \
        return status;                \
    }
#else
namespace host {
// normal: the screen is drawn on the terminal's normal screen and its last
// frame stays there, as on DOS. alternate: on the terminal's alternate screen,
// which gives the terminal back as it was at the end, as the dialog programs
// of shell scripts do.
enum class TerminalScreen : unsigned char { normal, alternate };
// dos: the exit status and standard output are the DOS program's. shell: the
// program answers a shell script (pc::shell_answers), and takes the option
// --dos-results.
enum class Answers : unsigned char { dos, shell };
int run_program(int argc, char** argv, ProgramEntry entry, const char* name, const char* help = nullptr,
                TerminalScreen screen = TerminalScreen::normal, const char* version = nullptr,
                Answers answers = Answers::dos);
}  // namespace host
#define PC_PROGRAM(entry, name, ...)                                                     \
    int main(int argc, char** argv) {                                                    \
        return host::run_program(argc, argv, (entry), (name)__VA_OPT__(, ) __VA_ARGS__); \
    }
#endif
